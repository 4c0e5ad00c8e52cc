// Certificate and private key files as the login reads them: any bytes give a
// key, a certificate or one of the reader's texts, never a crash.
#include <cstdint>
#include <string_view>

#include "base/error.h"
#include "wsaa/key_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  using namespace corvel::wsaa;
  try {
    const SecretBytes key = rsaPrivateKeyFromFile(bytes);
    privateKeyPublicPart(key.view());
  } catch (const corvel::Error&) {
  }
  const std::string certificate = certificateFromPem(bytes);
  certificatePublicKey(certificate);
  certificatePublicKey(bytes);
  return 0;
}
