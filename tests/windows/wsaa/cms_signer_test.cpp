// The CryptoAPI signer under Wine, checked with openssl on the Linux side.
#include "win/wsaa/cms_signer.h"

#include <gtest/gtest.h>

#include "base/error.h"
#include "host.h"
#include "wsaa/base64.h"
#include "wsaa/messages.h"
#include "wsaa/ticket_documents.h"

namespace {

using corvel::win::CryptoApiSigner;
using namespace wsaatest;

// Turns a failed signing into its text. "no error" equals none of the expected texts, so a signing
// that succeeds by mistake fails its case.
std::string failureOf(const std::string& cert, const std::string& key) {
  try {
    CryptoApiSigner().sign(cert, key, "x");
  } catch (const corvel::Error& e) {
    return e.what();
  }
  return "no error";
}

// The four key files go with the one certificate, so each form must lead to a signature that this
// certificate verifies.
TEST(CmsSigner, EveryKeyFormGivesAMessageOpensslVerifies) {
  const std::string content = corvel::wsaa::buildLoginTicketRequest("wslsp", 77, 1772471109250);
  // Kept on disk so that the shell script can compare the content openssl extracts with what was
  // signed.
  writeFile(scratchFolder() + "content.xml", content);
  const std::string cert = fixturePath("cert.pem");
  for (const char* key : {"key-pkcs1.pem", "key-pkcs8.pem", "key-pkcs8.der", "key-pkcs1.der"}) {
    SCOPED_TRACE(key);
    const std::string cms = CryptoApiSigner().sign(cert, fixturePath(key), content);
    // The Base64 text must be one line, without the breaks that PEM-style encoders insert.
    EXPECT_EQ(cms.find_first_of("\r\n"), std::string::npos);
    const std::optional<std::string> der = corvel::wsaa::base64Decode(cms);
    ASSERT_TRUE(der);
    writeFile(scratchFolder() + "cms.der", *der);

    // The certificate itself is passed as the trust anchor, and "-purpose any" lifts the check of
    // its intended use. "-binary" keeps openssl from translating line ends, which cmp would
    // report. Because of "&&", the status is zero only if the signature verifies and the content
    // is identical.
    const ShellResult verify =
        shell("openssl cms -verify -inform DER -in cms.der -binary -CAfile '" CORVEL_TEST_DATA_DIR
              "/wsaa/cert.pem' -purpose any -out verified.xml && cmp verified.xml content.xml");
    EXPECT_EQ(verify.status, 0) << verify.output;

    const ShellResult print = shell("openssl cms -cmsout -print -inform DER -in cms.der");
    ASSERT_EQ(print.status, 0) << print.output;
    const std::string& p = print.output;
    EXPECT_NE(p.find("contentType: pkcs7-signedData"), std::string::npos);
    // Matches openssl's printout literally, spaces and indentation included, so a different print
    // layout would fail here with the signature still valid.
    EXPECT_NE(
        p.find("d.signedData: \n    version: 1\n    digestAlgorithms:\n        algorithm: sha256 "),
        std::string::npos)
        << p;
    EXPECT_NE(p.find("eContentType: pkcs7-data"), std::string::npos);
    size_t certificates = 0;
    // Each search starts one character after the last hit, so the loop counts all occurrences and
    // ends at npos.
    for (size_t at = p.find("d.certificate:"); at != std::string::npos;
         at = p.find("d.certificate:", at + 1)) {
      ++certificates;
    }
    EXPECT_EQ(certificates, 1u);
    EXPECT_NE(p.find("crls:\n      <ABSENT>"), std::string::npos);
    EXPECT_NE(p.find("signerInfos:\n        version: 1\n        d.issuerAndSerialNumber:"),
              std::string::npos)
        << p;
    EXPECT_NE(p.find("        digestAlgorithm: \n          algorithm: sha256 "), std::string::npos);
    // Without signed attributes, CMS signs the digest of the content directly.
    EXPECT_NE(p.find("signedAttrs:\n          <ABSENT>"), std::string::npos);
    EXPECT_NE(p.find("unsignedAttrs:\n          <ABSENT>"), std::string::npos);
    // Searching again just after the first "signerInfos:" must find nothing, so the message has a
    // single such block.
    EXPECT_EQ(p.find("signerInfos:", p.find("signerInfos:") + 1), std::string::npos);
  }
}

TEST(CmsSigner, BadFilesGiveTheirTexts) {
  const std::string cert = fixturePath("cert.pem");
  const std::string missing = scratchFolder() + "missing.pem";
  // An expected text ending in ". " is only a prefix, to be followed by the system's own wording;
  // any other text must match completely.
  struct Case {
    const char* name;
    std::string cert, key, text;
  } cases[] = {
      {"no certificate file", missing, fixturePath("key-pkcs1.pem"),
       "Cannot open file \"" + missing + "\". "},
      {"no key file", cert, missing, "Cannot open file \"" + missing + "\". "},
      {"certificate file holding a key", fixturePath("key-pkcs1.pem"), fixturePath("key-pkcs1.pem"),
       corvel::format(corvel::wsaa::messages::kNoCertificate, {fixturePath("key-pkcs1.pem")})},
      {"key of another pair", cert, fixturePath("other-key-pkcs1.pem"),
       corvel::wsaa::messages::kIncompatibleKey},
      {"encrypted PKCS #8", cert, fixturePath("key-encrypted-pkcs8.pem"), "Invalid passphrase"},
      {"encrypted PKCS #1", cert, fixturePath("key-encrypted-legacy.pem"), "Invalid passphrase"},
      {"EC key", cert, fixturePath("key-ec-pkcs8.pem"), "Unsupported algorithm: 1.2.840.10045.2.1"},
      {"certificate as key", cert, cert, "Invalid PEM data"},
  };
  for (const Case& c : cases) {
    const std::string text = failureOf(c.cert, c.key);
    // The system's wording varies, so these cases check the prefix, that something follows it, and
    // that it does not end in a line break.
    if (c.text.ends_with(". ")) {
      EXPECT_TRUE(text.starts_with(c.text)) << c.name << ": " << text;
      EXPECT_GT(text.size(), c.text.size()) << c.name << ": the system's text is missing";
      EXPECT_FALSE(text.ends_with("\n")) << c.name;
    } else {
      EXPECT_EQ(text, c.text) << c.name;
    }
  }
}

}  // namespace
