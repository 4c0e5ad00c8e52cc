// The login's own texts, as the caller sees them in ErrorDesc (UTF-8).
#pragma once

namespace corvel::wsaa::messages {

inline constexpr char kIncompatibleKey[] =
    "El certificado y la clave son incompatibles.\n"
    "Asegurese que el archivo de clave sea el mismo con el que gener\xC3\xB3 el pedido.";

// Appended, after a line feed, to the fault string of "ns1:cms.cert.untrusted":
// certificate path, its environment, the URL as passed, the URL's environment.
inline constexpr char kUntrustedCertificate[] =
    "El certificado %s es de entorno de %s y la URL %s es de entorno de %s";
inline constexpr char kProductionEnvironment[] = "producci\xC3\xB3n";
inline constexpr char kTestingEnvironment[] = "testing";

inline constexpr char kNoToken[] =
    "La respuesta de WSAA no contiene el token del ticket de acceso.";
inline constexpr char kNoSign[] = "La respuesta de WSAA no contiene el sign del ticket de acceso.";

inline constexpr char kNoCertificate[] =
    "El archivo \"%s\" no contiene un certificado X.509 en formato PEM.";
inline constexpr char kNulInFileName[] =
    "El nombre de archivo \"%s\" contiene un car\xC3\xA1"
    "cter nulo.";
inline constexpr char kSigningFailed[] = "No se pudo firmar el pedido de ticket de acceso: %s";

// Texts of the key and file readers, as the platform components word them.
inline constexpr char kCannotOpenFile[] = "Cannot open file \"%s\". %s";
inline constexpr char kInvalidPem[] = "Invalid PEM data";
inline constexpr char kInvalidPassphrase[] = "Invalid passphrase";
inline constexpr char kUnsupportedAlgorithm[] = "Unsupported algorithm: %s";
inline constexpr char kUnableToWrite[] = "Unable to write to %s";
inline constexpr char kNotAFloat[] = "'%s' is not a valid floating point value";

}  // namespace corvel::wsaa::messages
