/*
 * Extracts certificates and RSA keys from file bytes. PEM text is cut into blocks and
 * Base64-decoded, then the DER structure is walked down to the wanted fields; key files without a
 * BEGIN marker go straight to the DER step. Private keys end up as PKCS #1 whichever wrapping they
 * came in. Public halves from a certificate and from a private key are brought to the same form,
 * so they can be compared with each other.
 */
#include "wsaa/key_files.h"

#include <optional>

#include "base/error.h"
#include "wsaa/base64.h"
#include "wsaa/der.h"
#include "wsaa/messages.h"

namespace corvel::wsaa {
namespace {

// The label and body are views into the file text and must not outlive it.
struct PemBlock {
  std::string_view label;
  bool encrypted = false;  // an RFC 1421 "Proc-Type: 4,ENCRYPTED" header
  std::string_view body;   // Base64, headers removed
};

constexpr std::string_view kBegin = "-----BEGIN ";
constexpr std::string_view kEnd = "-----END ";
constexpr std::string_view kDashes = "-----";

// Removes and returns the first line of `s`, without its line end.
std::string_view takeLine(std::string_view& s) {
  // With no newline left, eol is npos and substr returns the whole rest.
  const size_t eol = s.find('\n');
  std::string_view line = s.substr(0, eol);
  s = eol == std::string_view::npos ? std::string_view{} : s.substr(eol + 1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

// The next PEM block at or after `pos`, advancing `pos` past it; std::nullopt
// when no complete block follows.
std::optional<PemBlock> nextPem(std::string_view text, size_t& pos) {
  while (true) {
    const size_t begin = text.find(kBegin, pos);
    if (begin == std::string_view::npos) return std::nullopt;
    const size_t labelAt = begin + kBegin.size();
    const size_t labelEnd = text.find(kDashes, labelAt);
    if (labelEnd == std::string_view::npos) return std::nullopt;
    PemBlock block;
    block.label = text.substr(labelAt, labelEnd - labelAt);
    // A label cannot span lines, so this marker is skipped and the search resumes just after it.
    if (block.label.find_first_of("\r\n") != std::string_view::npos) {
      pos = labelAt;
      continue;
    }
    // The END line must repeat the label, so one of another type does not close the block.
    const std::string end = std::string(kEnd) + std::string(block.label) + std::string(kDashes);
    const size_t bodyAt = labelEnd + kDashes.size();
    const size_t endAt = text.find(end, bodyAt);
    // An unclosed block ends the search, even if complete blocks follow it.
    if (endAt == std::string_view::npos) return std::nullopt;
    pos = endAt + end.size();

    std::string_view body = text.substr(bodyAt, endAt - bodyAt);
    takeLine(body);  // the rest of the BEGIN line
    // RFC 1421 headers ("Name: value") come first and end at an empty line.
    std::string_view peek = body;
    // Base64 has no colon, so one in the first line means headers. The test runs on a copy,
    // leaving the body whole when there are none.
    if (takeLine(peek).find(':') != std::string_view::npos) {
      while (!body.empty()) {
        const std::string_view line = takeLine(body);
        if (line.empty()) break;
        if (line.starts_with("Proc-Type:") && line.find("ENCRYPTED") != std::string_view::npos) {
          block.encrypted = true;
        }
      }
    }
    block.body = body;
    return block;
  }
}

// Checks the shape of a two-prime PKCS #1 RSAPrivateKey: version 0 and eight integers.
bool isRsaPrivateKey(std::string_view bytes) {
  der::Reader outer(bytes);
  const std::optional<std::string_view> seq = outer.read(der::kSequence);
  // Bytes after the outer sequence disqualify the key.
  if (!seq || !outer.done()) return false;
  der::Reader fields(*seq);
  const std::optional<std::string_view> version = fields.read(der::kInteger);
  // Multi-prime keys carry version 1 and are turned away here.
  if (!version || *version != std::string_view("\0", 1)) return false;
  for (int i = 0; i < 8; ++i) {
    const std::optional<std::string_view> v = fields.read(der::kInteger);
    if (!v || v->empty()) return false;
  }
  return fields.done();
}

// The RSAPrivateKey inside a PKCS #8 PrivateKeyInfo, std::nullopt when the bytes
// are not one. Throws "Unsupported algorithm" for a key of another algorithm.
std::optional<std::string_view> unwrapPkcs8(std::string_view bytes) {
  // A PKCS #1 key also starts with a sequence and an integer, but its second element is another
  // integer. Reading the algorithm sequence then fails, and the std::nullopt tells the caller to
  // try PKCS #1.
  der::Reader outer(bytes);
  const std::optional<std::string_view> seq = outer.read(der::kSequence);
  if (!seq || !outer.done()) return std::nullopt;
  der::Reader info(*seq);
  const std::optional<std::string_view> version = info.read(der::kInteger);
  const std::optional<std::string_view> algorithm = info.read(der::kSequence);
  if (!version || !algorithm) return std::nullopt;
  const std::optional<std::string_view> key = info.read(der::kOctetString);
  if (!key) return std::nullopt;
  der::Reader alg(*algorithm);
  const std::optional<std::string_view> oid = alg.read(der::kOid);
  if (!oid) return std::nullopt;
  if (*oid != der::kRsaEncryptionOid) {
    throw Error(format(messages::kUnsupportedAlgorithm, {der::oidText(*oid)}));
  }
  // A view into the input. Optional attributes may follow the key, so the end of the sequence is
  // not checked.
  return key;
}

// The key of DER bytes holding PKCS #8 or PKCS #1.
SecretBytes rsaKeyFromDer(std::string_view bytes) {
  // Once the wrapper is recognised, a malformed inner key is an error and the bytes are not tried
  // as PKCS #1.
  if (std::optional<std::string_view> inner = unwrapPkcs8(bytes)) {
    if (isRsaPrivateKey(*inner)) return SecretBytes(*inner);
  } else if (isRsaPrivateKey(bytes)) {
    return SecretBytes(bytes);
  }
  throw Error(messages::kInvalidPem);
}

// DER puts a zero byte before a positive integer whose top bit is set, so 00 80 becomes 80. The
// last byte is kept, leaving zero as one zero byte.
std::string normalInteger(std::string_view v) {
  while (v.size() > 1 && v.front() == '\0') v.remove_prefix(1);
  return std::string(v);
}

}  // namespace

void wipeBytes(void* data, size_t size) noexcept {
  // Writes through a volatile pointer may not be dropped, whereas a plain memset before release
  // could be optimised away.
  volatile auto* p = static_cast<volatile unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) p[i] = 0;
}

SecretBytes::SecretBytes(std::string_view bytes) : bytes_(bytes) {}

SecretBytes::SecretBytes(std::string&& bytes) noexcept : bytes_(std::move(bytes)) {}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept : bytes_(std::move(other.bytes_)) {
  other.wipe();
}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
  // Without this test, assigning an object to itself would wipe its own bytes.
  if (this != &other) {
    wipe();
    bytes_ = std::move(other.bytes_);
    other.wipe();
  }
  return *this;
}

SecretBytes::~SecretBytes() {
  wipe();
}

char* SecretBytes::resize(size_t size) {
  // Zeroes the old bytes first, since assign may move to a new buffer and free the old one.
  // Earlier content is not kept.
  wipe();
  bytes_.assign(size, '\0');
  return bytes_.data();
}

void SecretBytes::wipe() noexcept {
  // Must come before clear(), after which the size is 0 and nothing would be overwritten.
  wipeBytes(bytes_.data(), bytes_.size());
  bytes_.clear();
}

std::string certificateFromPem(std::string_view file) {
  size_t pos = 0;
  while (std::optional<PemBlock> block = nextPem(file, pos)) {
    if (block->label != "CERTIFICATE") continue;
    std::optional<std::string> der = base64Decode(block->body);
    // A block that does not decode is passed over and the next certificate is tried.
    if (der && !der->empty()) return std::move(*der);
  }
  return {};
}

// Steps through the certificate by position: past the optional version and five fixed fields to
// the public key info, whose bit string holds the modulus and exponent. Signature and validity are
// not examined.
std::optional<RsaPublicKey> certificatePublicKey(std::string_view certificateDer) {
  const std::nullopt_t unreadable = std::nullopt;
  der::Reader outer(certificateDer);
  const std::optional<std::string_view> certificate = outer.read(der::kSequence);
  if (!certificate) return unreadable;
  der::Reader cert(*certificate);
  const std::optional<std::string_view> tbsBytes = cert.read(der::kSequence);
  if (!tbsBytes) return unreadable;
  der::Reader tbs(*tbsBytes);
  // Version 1 certificates leave this field out, so it is skipped only when present.
  if (tbs.next(0xA0) && !tbs.skip()) return unreadable;  // [0] version
  // serialNumber, signature, issuer, validity, subject
  for (int i = 0; i < 5; ++i) {
    if (!tbs.skip()) return unreadable;
  }
  const std::optional<std::string_view> spkiBytes = tbs.read(der::kSequence);
  if (!spkiBytes) return unreadable;
  der::Reader spki(*spkiBytes);
  const std::optional<std::string_view> algorithm = spki.read(der::kSequence);
  const std::optional<std::string_view> bits = spki.read(der::kBitString);
  // A bit string starts with its number of unused bits, which must be 0 for a key made of whole
  // bytes. The key itself starts one byte later.
  if (!algorithm || !bits || bits->empty() || (*bits)[0] != '\0') return unreadable;
  der::Reader alg(*algorithm);
  const std::optional<std::string_view> oid = alg.read(der::kOid);
  if (!oid || *oid != der::kRsaEncryptionOid) return unreadable;
  der::Reader keyOuter(bits->substr(1));
  const std::optional<std::string_view> keyBytes = keyOuter.read(der::kSequence);
  if (!keyBytes) return unreadable;
  der::Reader key(*keyBytes);
  const std::optional<std::string_view> n = key.read(der::kInteger);
  const std::optional<std::string_view> e = key.read(der::kInteger);
  if (!n || !e) return unreadable;
  return RsaPublicKey{normalInteger(*n), normalInteger(*e)};
}

SecretBytes rsaPrivateKeyFromFile(std::string_view file) {
  if (file.find(kBegin) == std::string_view::npos) return rsaKeyFromDer(file);
  size_t pos = 0;
  while (std::optional<PemBlock> block = nextPem(file, pos)) {
    const bool pkcs1 = block->label == "RSA PRIVATE KEY";
    const bool pkcs8 = block->label == "PRIVATE KEY";
    // Checked before decoding, so an encrypted key is reported as a passphrase fault and not as
    // bad PEM data.
    if (block->label == "ENCRYPTED PRIVATE KEY" || ((pkcs1 || pkcs8) && block->encrypted)) {
      throw Error(messages::kInvalidPassphrase);
    }
    // Other blocks, such as a certificate in the same file, are skipped.
    if (!pkcs1 && !pkcs8) continue;
    std::optional<std::string> decoded = base64Decode(block->body);
    // The first private key block decides the outcome; later ones are not tried.
    if (!decoded) throw Error(messages::kInvalidPem);
    // Holds the decoded bytes only for this scope. rsaKeyFromDer copies out the key before they
    // are wiped.
    SecretBytes der(std::move(*decoded));
    return rsaKeyFromDer(der.view());
  }
  throw Error(messages::kInvalidPem);
}

// Relies on the PKCS #1 order of version, modulus, exponent and leaves the private fields after
// them unread.
RsaPublicKey privateKeyPublicPart(std::string_view rsaPrivateKeyDer) {
  der::Reader outer(rsaPrivateKeyDer);
  const std::optional<std::string_view> seq = outer.read(der::kSequence);
  if (!seq) throw Error(messages::kInvalidPem);
  der::Reader fields(*seq);
  const std::optional<std::string_view> version = fields.read(der::kInteger);
  const std::optional<std::string_view> n = fields.read(der::kInteger);
  const std::optional<std::string_view> e = fields.read(der::kInteger);
  if (!version || !n || !e) throw Error(messages::kInvalidPem);
  return {normalInteger(*n), normalInteger(*e)};
}

}  // namespace corvel::wsaa
