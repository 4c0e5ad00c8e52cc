/*
 * Checks the path from key and certificate files to comparable RSA keys. Fixture files are read as
 * raw bytes, rsaPrivateKeyFromFile brings the accepted forms to one representation, and the public
 * parts of certificate and key are then compared. The Base64 and DER layers beneath are tested
 * directly with damaged input.
 */
#include "wsaa/key_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/error.h"
#include "wsaa/base64.h"
#include "wsaa/der.h"

namespace corvel::wsaa {
namespace {

// Binary mode keeps DER bytes and line ends unchanged. A file that cannot be opened is reported as
// a failure, but the test goes on with an empty string.
std::string fixture(const std::string& name) {
  std::ifstream in(CORVEL_TEST_DATA_DIR "/wsaa/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Returns the message of the Error thrown for this file, or "no error", which matches none of the
// expected texts. Other exception types are not caught.
std::string errorOf(std::string_view file) {
  try {
    rsaPrivateKeyFromFile(file);
  } catch (const Error& e) {
    return e.what();
  }
  return "no error";
}

TEST(Base64, RoundTripsAndRefusesDamage) {
  for (std::string_view s : {"", "a", "ab", "abc", "abcd", "\xff\x00\x10"}) {
    EXPECT_EQ(base64Decode(base64Encode(s)), std::string(s));
  }
  // Sixteen bytes are five groups and one byte over, hence the two "=".
  EXPECT_EQ(base64Encode("any carnal pleas"), "YW55IGNhcm5hbCBwbGVhcw==");
  EXPECT_EQ(base64Decode("YW55\r\nIGNh cm5h\tbA=="), "any carnal");
  for (const char* bad : {"YW5", "YW5!", "Y===", "YW==YW==", "YQ==x", "=YWE"}) {
    EXPECT_EQ(base64Decode(bad), std::nullopt) << bad;
  }
  // 3000 bytes become 4000 characters on a single line; no breaks are inserted.
  EXPECT_EQ(base64Encode(std::string(3000, 'x')).find_first_of("\r\n"), std::string::npos);
}

TEST(KeyFiles, EveryAcceptedFormGivesTheSameKey) {
  const SecretBytes reference = rsaPrivateKeyFromFile(fixture("key-pkcs1.der"));
  // Without this check, empty results for all the forms would compare equal and pass.
  ASSERT_FALSE(reference.view().empty());
  for (const char* name : {"key-pkcs1.pem", "key-pkcs8.pem", "key-pkcs8.der"}) {
    EXPECT_EQ(rsaPrivateKeyFromFile(fixture(name)).view(), reference.view()) << name;
  }
  // Text around the block and CR LF line ends change nothing.
  std::string pem = fixture("key-pkcs8.pem");
  std::string crlf = "Bag Attributes\n";
  for (char c : pem) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(rsaPrivateKeyFromFile(crlf).view(), reference.view());
}

TEST(KeyFiles, ReportsUnusableKeysWithTheComponentsTexts) {
  const std::string pkcs1 = fixture("key-pkcs1.pem");
  std::string damaged = pkcs1;
  damaged[100] = '*';
  std::string truncated = pkcs1;
  // Takes characters out of the middle and keeps what follows, unlike the "no END line" row, which
  // drops the tail.
  truncated.erase(200, 300);
  struct Case {
    std::string name, file, text;
  } cases[] = {
      {"encrypted PKCS #8", fixture("key-encrypted-pkcs8.pem"), "Invalid passphrase"},
      {"encrypted PKCS #1", fixture("key-encrypted-legacy.pem"), "Invalid passphrase"},
      {"EC key", fixture("key-ec-pkcs8.pem"), "Unsupported algorithm: 1.2.840.10045.2.1"},
      {"bad Base64", damaged, "Invalid PEM data"},
      {"cut body", truncated, "Invalid PEM data"},
      {"certificate instead of key", fixture("cert.pem"), "Invalid PEM data"},
      {"no END line", pkcs1.substr(0, 400), "Invalid PEM data"},
      {"empty file", "", "Invalid PEM data"},
      {"text", "not a key", "Invalid PEM data"},
  };
  for (const Case& c : cases) EXPECT_EQ(errorOf(c.file), c.text) << c.name;
}

TEST(KeyFiles, CertificateAndKeyPublicPartsMatchOnlyForOnePair) {
  const std::string cert = certificateFromPem(fixture("cert.pem"));
  ASSERT_FALSE(cert.empty());
  const std::optional<RsaPublicKey> certKey = certificatePublicKey(cert);
  ASSERT_TRUE(certKey);
  // The exponent 65537 is the bytes 01 00 01. The explicit length is needed because the literal
  // contains a zero byte.
  EXPECT_EQ(certKey->exponent, std::string("\x01\x00\x01", 3));
  // 256 bytes is a 2048-bit modulus without the zero byte DER puts in front of a number whose top
  // bit is set.
  EXPECT_EQ(certKey->modulus.size(), 256u);
  EXPECT_EQ(*certKey, privateKeyPublicPart(rsaPrivateKeyFromFile(fixture("key-pkcs8.pem")).view()));
  EXPECT_NE(*certKey,
            privateKeyPublicPart(rsaPrivateKeyFromFile(fixture("other-key-pkcs1.pem")).view()));
}

TEST(KeyFiles, CertificateFilesWithoutACertificate) {
  for (const std::string& file :
       {std::string(), fixture("key-pkcs1.pem"),
        std::string("-----BEGIN CERTIFICATE-----\n!!\n-----END CERTIFICATE-----\n")}) {
    // A missing or undecodable certificate gives an empty string here, not an exception.
    EXPECT_EQ(certificateFromPem(file), "");
  }
  EXPECT_EQ(certificatePublicKey("\x30\x03\x02\x01\x00"), std::nullopt);
  EXPECT_EQ(certificatePublicKey(""), std::nullopt);
}

TEST(Der, RefusesLengthsBeyondTheInput) {
  // The header claims five content bytes but only two follow.
  der::Reader tooLong(std::string_view("\x30\x05\x02\x01", 4));
  EXPECT_EQ(tooLong.read(der::kSequence), std::nullopt);
  // 0x80 is the indefinite length of BER, which DER does not allow.
  der::Reader indefinite(std::string_view("\x30\x80\x00\x00", 4));
  EXPECT_EQ(indefinite.read(der::kSequence), std::nullopt);
  // 0x84 announces four length bytes, here 4294967295. Adding that to a position could wrap in 32
  // bits, so the bound must hold without such a sum.
  der::Reader hugeLength(std::string_view("\x30\x84\xff\xff\xff\xff", 6));
  EXPECT_FALSE(hugeLength.skip());
  // 0x2A is 42 = 40 * 1 + 2, giving "1.2". Later numbers use seven bits a byte: 86 48 is 6 * 128 +
  // 72 = 840, and CE 3D is 78 * 128 + 61 = 10045.
  EXPECT_EQ(der::oidText(std::string_view("\x2A\x86\x48\xCE\x3D\x02\x01", 7)), "1.2.840.10045.2.1");
}

}  // namespace
}  // namespace corvel::wsaa
