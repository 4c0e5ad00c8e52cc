// A bounds-checked reader of DER (definite lengths only), enough for the key
// and certificate structures the login reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvel::wsaa::der {

inline constexpr uint8_t kInteger = 0x02;
inline constexpr uint8_t kBitString = 0x03;
inline constexpr uint8_t kOctetString = 0x04;
inline constexpr uint8_t kOid = 0x06;
inline constexpr uint8_t kSequence = 0x30;

// The encoded rsaEncryption algorithm identifier, 1.2.840.113549.1.1.1.
inline constexpr std::string_view kRsaEncryptionOid{"\x2A\x86\x48\x86\xF7\x0D\x01\x01\x01", 9};

// Reads elements one after another from a span of bytes.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {}

  // The content of the next element if its tag is `tag` (consuming it), else
  // std::nullopt (consuming nothing). Malformed lengths also give std::nullopt.
  std::optional<std::string_view> read(uint8_t tag);
  // Whether the next element has this tag.
  bool next(uint8_t tag) const { return !rest_.empty() && static_cast<uint8_t>(rest_[0]) == tag; }
  // Skips the next element whatever its tag; false when it is malformed.
  bool skip();
  bool done() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

// The dotted text of an encoded object identifier ("1.2.840.10045.2.1").
std::string oidText(std::string_view encoded);

}  // namespace corvel::wsaa::der
