// The library's own messages at the COM boundary (UTF-8).
#pragma once

namespace corvel::com::messages {

inline constexpr char kNotAvailable[] = "Operación no disponible en esta versión";
inline constexpr char kWrapsNothing[] =
    "El objeto no contiene datos: los objetos de Corvel se obtienen de Corvel.wslsp";
inline constexpr char kNullOut[] = "Falta el lugar donde devolver el resultado";
inline constexpr char kOutOfMemory[] = "Memoria insuficiente";
inline constexpr char kInternal[] = "Error interno de Corvel";

}  // namespace corvel::com::messages
