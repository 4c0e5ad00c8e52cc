// The CMS signature of the login ticket request with CryptoAPI: SignedData,
// content attached, SHA-256, the signer's certificate only, one SignerInfo by
// issuer and serial number, no signed or unsigned attributes.
#pragma once

#include "wsaa/platform.h"

namespace corvel::win {

class CryptoApiSigner final : public wsaa::TicketSigner {
 public:
  // Reads both files, checks that the key belongs to the certificate, signs
  // and returns the message in Base64 on one line. Key bytes are wiped
  // before returning.
  std::string sign(const std::string& certificatePath, const std::string& keyPath,
                   std::string_view content) override;
};

}  // namespace corvel::win
