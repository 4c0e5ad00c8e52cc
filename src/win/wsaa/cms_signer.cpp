/*
 * Signs a text with an RSA key and its certificate and returns the CMS signed message, with
 * content and certificate embedded, as Base64. Both files are read and matched before CryptoAPI
 * gets the key, so a wrong pair is reported rather than signed with. The key then goes from DER to
 * a key blob to a temporary provider, from which the message encoder uses it. Failed steps throw
 * Error.
 */
#include "win/wsaa/cms_signer.h"

#include <windows.h>
// needs windows.h first
#include <wincrypt.h>

#include <memory>

#include "base/error.h"
#include "win/system_error.h"
#include "win/wsaa/system.h"
#include "wsaa/base64.h"
#include "wsaa/key_files.h"
#include "wsaa/messages.h"

namespace corvel::win {
namespace {

constexpr DWORD kEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;

struct CertFree {
  void operator()(const CERT_CONTEXT* c) const { CertFreeCertificateContext(c); }
};
// Locals are released in reverse order of declaration, so in sign the message closes before the
// key is destroyed, and the key before its provider.
struct ProviderRelease {
  HCRYPTPROV h = 0;
  ~ProviderRelease() {
    if (h) CryptReleaseContext(h, 0);
  }
};
struct KeyDestroy {
  HCRYPTKEY h = 0;
  ~KeyDestroy() {
    if (h) CryptDestroyKey(h);
  }
};
struct MessageClose {
  HCRYPTMSG h = nullptr;
  ~MessageClose() {
    if (h) CryptMsgClose(h);
  }
};

// Reads the thread's last error, so it has to run right after the failed call, before another API
// call can overwrite it.
[[noreturn]] void signingFailed() {
  throw Error(format(wsaa::messages::kSigningFailed, {systemErrorText(GetLastError())}));
}

// The key as a CryptoAPI PRIVATEKEYBLOB, in wiped storage.
wsaa::SecretBytes privateKeyBlob(std::string_view rsaPrivateKeyDer) {
  const auto* der = reinterpret_cast<const BYTE*>(rsaPrivateKeyDer.data());
  const auto derSize = static_cast<DWORD>(rsaPrivateKeyDer.size());
  DWORD size = 0;
  if (!CryptDecodeObjectEx(kEncoding, PKCS_RSA_PRIVATE_KEY, der, derSize, 0, nullptr, nullptr,
                           &size)) {
    throw Error(wsaa::messages::kInvalidPem);
  }
  wsaa::SecretBytes blob;
  char* out = blob.resize(size);
  if (!CryptDecodeObjectEx(kEncoding, PKCS_RSA_PRIVATE_KEY, der, derSize, 0, nullptr, out, &size)) {
    throw Error(wsaa::messages::kInvalidPem);
  }
  return blob;
}

}  // namespace

std::string CryptoApiSigner::sign(const std::string& certificatePath, const std::string& keyPath,
                                  std::string_view content) {
  const std::string certificateDer =
      wsaa::certificateFromPem(readWholeFile(certificatePath).view());
  std::unique_ptr<const CERT_CONTEXT, CertFree> certificate(
      certificateDer.empty() ? nullptr
                             : CertCreateCertificateContext(
                                   kEncoding, reinterpret_cast<const BYTE*>(certificateDer.data()),
                                   static_cast<DWORD>(certificateDer.size())));
  if (!certificate) throw Error(format(wsaa::messages::kNoCertificate, {certificatePath}));

  const wsaa::SecretBytes key = wsaa::rsaPrivateKeyFromFile(readWholeFile(keyPath).view());
  const std::optional<wsaa::RsaPublicKey> certificateKey =
      wsaa::certificatePublicKey(certificateDer);
  // A key that does not belong to the certificate would yield a signature the embedded certificate
  // cannot verify. A certificate whose public key cannot be read is refused here too.
  if (!certificateKey || *certificateKey != wsaa::privateKeyPublicPart(key.view())) {
    throw Error(wsaa::messages::kIncompatibleKey);
  }

  ProviderRelease provider;
  // CRYPT_VERIFYCONTEXT asks for a temporary key container, so the imported key is not stored on
  // disk and goes away with the provider.
  if (!CryptAcquireContextW(&provider.h, nullptr, MS_ENH_RSA_AES_PROV_W, PROV_RSA_AES,
                            CRYPT_VERIFYCONTEXT | CRYPT_SILENT)) {
    signingFailed();
  }
  KeyDestroy imported;
  {
    // The inner scope ends the blob's life once the import is over, ahead of the signing.
    const wsaa::SecretBytes blob = privateKeyBlob(key.view());
    if (!CryptImportKey(provider.h, reinterpret_cast<const BYTE*>(blob.view().data()),
                        static_cast<DWORD>(blob.view().size()), 0, 0, &imported.h)) {
      signingFailed();
    }
  }

  CMSG_SIGNER_ENCODE_INFO signer{};
  signer.cbSize = sizeof signer;
  signer.pCertInfo = certificate->pCertInfo;
  signer.hCryptProv = provider.h;
  // The encoder finds the key by provider and slot, not by handle; the blob decoded from an RSA
  // private key is imported into the key exchange slot.
  signer.dwKeySpec = AT_KEYEXCHANGE;
  signer.HashAlgorithm.pszObjId = const_cast<char*>(szOID_NIST_sha256);
  CERT_BLOB certificateBlob{certificate->cbCertEncoded, certificate->pbCertEncoded};
  CMSG_SIGNED_ENCODE_INFO info{};
  info.cbSize = sizeof info;
  info.cSigners = 1;
  info.rgSigners = &signer;
  info.cCertEncoded = 1;
  info.rgCertEncoded = &certificateBlob;

  MessageClose message;
  message.h = CryptMsgOpenToEncode(kEncoding, 0, CMSG_SIGNED, &info, nullptr, nullptr);
  if (!message.h || !CryptMsgUpdate(message.h, reinterpret_cast<const BYTE*>(content.data()),
                                    static_cast<DWORD>(content.size()), TRUE)) {
    signingFailed();
  }
  DWORD size = 0;
  if (!CryptMsgGetParam(message.h, CMSG_CONTENT_PARAM, 0, nullptr, &size)) signingFailed();
  std::string encoded(size, '\0');
  if (!CryptMsgGetParam(message.h, CMSG_CONTENT_PARAM, 0, encoded.data(), &size)) signingFailed();
  // The size asked for first can exceed what was written.
  encoded.resize(size);
  if (encoded.empty())
    throw Error(format(wsaa::messages::kSigningFailed, {"mensaje vac\xC3\xAD"
                                                        "o"}));
  return wsaa::base64Encode(encoded);
}

}  // namespace corvel::win
