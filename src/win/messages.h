// The WinINet transport's own texts (UTF-8); the SOAP client adds the URL and
// the SOAPAction to each.
#pragma once

#include "soap/messages.h"

namespace corvel::win::messages {

inline constexpr char kUnsupportedUrl[] = "URL no soportada: %s";
inline constexpr char kBodyTooLarge[] = "Cuerpo de la solicitud demasiado grande";

// A reply past the reader's document limit could never be read: the limit in
// MiB and in bytes.
inline constexpr char kReplyTooLarge[] =
    "La respuesta del servicio supera el l\xC3\xADmite de %s MiB (%s bytes) de un documento";

// The request may or may not have been acted on: the caller has to find out.
inline constexpr char kNoAnswer[] = "La conexi\xC3\xB3n se cerr\xC3\xB3 sin respuesta del servicio";
// A body shorter than its Content-Length; worded as the SOAP client's text
// for a body that stops before its document ends.
using soap::messages::kCutShort;

}  // namespace corvel::win::messages
