/*
 * Converts between bytes and Base64 text by packing 24 bits at a time into an integer, as three
 * bytes on one side and four characters on the other. The encoder and the decode table both derive
 * from kAlphabet, so they cannot disagree.
 */
#include "wsaa/base64.h"

#include <array>
#include <cstdint>

namespace corvel::wsaa {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Entries of -1 mark characters outside the alphabet. The table covers all 256 byte values, so a
// lookup by unsigned char stays in range.
constexpr std::array<int8_t, 256> makeDecodeTable() {
  std::array<int8_t, 256> t{};
  for (auto& v : t) v = -1;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  return t;
}
constexpr auto kDecode = makeDecodeTable();

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

}  // namespace

std::string base64Encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Going through unsigned char stops bytes from 0x80 up from being sign-extended into the
  // neighbouring bits.
  auto byte = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[k])); };
  for (; i + 3 <= bytes.size(); i += 3) {
    // "Man" packs to 0x4D616E, whose 6-bit parts 19, 22, 5 and 46 give "TWFu".
    const uint32_t v = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back(kAlphabet[v & 63]);
  }
  const size_t rest = bytes.size() - i;
  if (rest) {
    // A single "M" packs to 0x4D0000 and gives "TQ==".
    const uint32_t v = byte(i) << 16 | (rest == 2 ? byte(i + 1) << 8 : 0);
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  uint32_t acc = 0;
  int count = 0;    // characters of the current group
  int padding = 0;  // '=' seen so far
  size_t i = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (isSpace(c)) continue;
    if (c == '=') {
      // One character carries only 6 bits, less than a byte, so padding cannot start before the
      // third place.
      if (count < 2) return std::nullopt;
      ++padding;
      // Padding shifts in zeros, so a full group has its bytes in the same positions as an
      // unpadded one.
      acc <<= 6;
      if (++count == 4) {
        ++i;
        break;
      }
      continue;
    }
    if (padding) return std::nullopt;
    const int8_t v = kDecode[static_cast<unsigned char>(c)];
    if (v < 0) return std::nullopt;
    acc = acc << 6 | static_cast<uint32_t>(v);
    if (++count == 4) {
      out.push_back(static_cast<char>(acc >> 16));
      out.push_back(static_cast<char>(acc >> 8));
      out.push_back(static_cast<char>(acc));
      acc = 0;
      count = 0;
    }
  }
  if (padding) {
    // Refuses incomplete padding such as "TQ=".
    if (count != 4) return std::nullopt;
    // Only whitespace may follow the padding.
    for (char c : text.substr(i)) {
      if (!isSpace(c)) return std::nullopt;
    }
    // "TQ==" leaves 0x4D0000 and yields one byte; with a single "=" the second byte is valid too.
    out.push_back(static_cast<char>(acc >> 16));
    if (padding == 1) out.push_back(static_cast<char>(acc >> 8));
  } else if (count != 0) {
    return std::nullopt;
  }
  return out;
}

}  // namespace corvel::wsaa
