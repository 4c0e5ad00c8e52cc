// Reading the taxpayer's certificate and RSA private key files (PEM), with
// the texts the caller sees for each fault. Key bytes live only in
// SecretBytes, which wipes them when released.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvel::wsaa {

// Owned bytes that are overwritten with zeros when released. Not copyable.
class SecretBytes {
 public:
  SecretBytes() = default;
  explicit SecretBytes(std::string_view bytes);
  // Takes over the buffer of `bytes`.
  explicit SecretBytes(std::string&& bytes) noexcept;
  SecretBytes(SecretBytes&& other) noexcept;
  SecretBytes& operator=(SecretBytes&& other) noexcept;
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;
  ~SecretBytes();

  // The bytes, valid while this object lives unchanged.
  std::string_view view() const { return bytes_; }
  // Writable storage of `size` bytes, for readers that fill it in place.
  char* resize(size_t size);

 private:
  void wipe() noexcept;
  std::string bytes_;
};

// Overwrites the bytes with zeros in a way the compiler keeps.
void wipeBytes(void* data, size_t size) noexcept;

// The public half of an RSA key, big-endian, without leading zero bytes.
struct RsaPublicKey {
  std::string modulus;
  std::string exponent;
  bool operator==(const RsaPublicKey&) const = default;
};

// The DER certificate of the first "CERTIFICATE" block of a PEM file; ""
// when the file holds none that decodes.
std::string certificateFromPem(std::string_view file);

// The RSA public key of a DER certificate; std::nullopt when its key is not
// RSA or the certificate cannot be read.
std::optional<RsaPublicKey> certificatePublicKey(std::string_view certificateDer);

// The key of a private key file as a PKCS #1 RSAPrivateKey in DER: PEM
// ("RSA PRIVATE KEY" or PKCS #8 "PRIVATE KEY"), or the same in DER. Throws
// corvel::Error "Invalid PEM data", "Invalid passphrase" (an encrypted key) or
// "Unsupported algorithm: <OID>" (a PKCS #8 key of another algorithm).
SecretBytes rsaPrivateKeyFromFile(std::string_view file);

// The public half of a PKCS #1 RSAPrivateKey.
RsaPublicKey privateKeyPublicPart(std::string_view rsaPrivateKeyDer);

}  // namespace corvel::wsaa
