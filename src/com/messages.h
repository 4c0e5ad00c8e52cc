// The library's own messages at the COM boundary (UTF-8).
#pragma once

namespace corvel::com::messages {

// Thrown by ObjectCore::notBuilt unless a class overrides it.
inline constexpr char kNotAvailable[] = "Operación no disponible en esta versión";
// OverNothing throws this in place of kNotAvailable.
inline constexpr char kWrapsNothing[] =
    "El objeto no contiene datos: los objetos de Corvel se obtienen de Corvel.wslsp";
inline constexpr char kNoElement[] =
    "El objeto no contiene datos: la posición de la lista está vacía o la respuesta no trae este "
    "elemento";
inline constexpr char kNoValue[] =
    "El dato no tiene valor: no fue asignado o no vino en la respuesta";
// clearOut pairs this text with E_POINTER.
inline constexpr char kNullOut[] = "Falta el lugar donde devolver el resultado";

// Saving a reply's PDF.
inline constexpr char kPdfInexistente[] = "PDF Inexistente.";
// Both formats take two strings, the file name first and the reason second; keep that order when
// rewording.
inline constexpr char kCannotCreateFile[] = "No se puede crear el archivo \"%s\": %s";
inline constexpr char kCannotWriteFile[] = "No se pudo escribir el archivo \"%s\": %s";

}  // namespace corvel::com::messages
