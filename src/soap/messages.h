// The reasons a SOAP call fails for want of a whole reply (UTF-8), which the
// transport and the client raise alike; the client adds the URL and the
// SOAPAction to each.
#pragma once

namespace corvel::soap::messages {

// The bytes of the body that arrived, and those its Content-Length declared.
inline constexpr char kCutShort[] =
    "La respuesta del servicio se cort\xC3\xB3: llegaron %s de los %s bytes declarados";
// A reply without a declared length whose document stops before its end: the
// bytes of the body that arrived.
inline constexpr char kCutBeforeItsEnd[] =
    "La respuesta del servicio se cort\xC3\xB3: llegaron %s bytes y el documento no termin\xC3\xB3";

}  // namespace corvel::soap::messages
