// Base64 of the reply's and the request's byte members (the PDF): table
// driven, and on processors with AVX2 thirty-two characters at a time.
#include <cstdint>

#include "soap/value_text.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define CORVEL_BASE64_AVX2 1
#endif

namespace corvel::soap {

namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct Base64Table {
  int8_t value[256];
  constexpr Base64Table() : value() {
    for (int i = 0; i < 256; ++i) value[i] = -1;
    for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kBase64Alphabet[i])] = static_cast<int8_t>(i);
    value[static_cast<unsigned char>('=')] = -2;
    for (char c : {' ', '\t', '\n', '\r'}) value[static_cast<unsigned char>(c)] = -3;
  }
};
constexpr Base64Table kBase64;

// The six bits of each character already in place for its position in a
// quad, so that a quad is four lookups and three ORs; anything but a data
// character sets bits above the 24 a quad fills.
struct Base64QuadTable {
  static constexpr uint32_t kNotData = 0xFF000000;
  uint32_t at[4][256];
  constexpr Base64QuadTable() : at() {
    for (int k = 0; k < 4; ++k) {
      for (int c = 0; c < 256; ++c) {
        const int v = kBase64.value[c];
        at[k][c] = v < 0 ? kNotData : static_cast<uint32_t>(v) << (18 - 6 * k);
      }
    }
  }
};
constexpr Base64QuadTable kBase64Quad;

#if CORVEL_BASE64_AVX2
// Decodes blocks of 32 data characters into 24 bytes each, up to the first
// block that holds anything else (white space, padding, junk), which is left
// to the caller; returns the characters decoded. Writes up to 32 bytes per
// block, so `out` needs 8 bytes of room past the bytes decoded.
#define CORVEL_AVX2 __attribute__((target("avx2")))

// Bytes from lo to hi; those from 0x80 up compare as negative, so they fall in no range.
CORVEL_AVX2 inline __m256i inRange(__m256i c, char lo, char hi) {
  return _mm256_and_si256(_mm256_cmpgt_epi8(c, _mm256_set1_epi8(static_cast<char>(lo - 1))),
                          _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(hi + 1)), c));
}

CORVEL_AVX2 size_t decodeBlocksAvx2(const unsigned char* s, size_t n, uint8_t* out) {
  const __m256i pack = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,  //
                                        2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
  size_t done = 0;
  for (; done + 32 <= n; done += 32, out += 24) {
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + done));
    const __m256i upper = inRange(c, 'A', 'Z'), lower = inRange(c, 'a', 'z'), digit = inRange(c, '0', '9');
    const __m256i plus = _mm256_cmpeq_epi8(c, _mm256_set1_epi8('+'));
    const __m256i slash = _mm256_cmpeq_epi8(c, _mm256_set1_epi8('/'));
    const __m256i valid = _mm256_or_si256(_mm256_or_si256(upper, lower), _mm256_or_si256(digit, _mm256_or_si256(plus, slash)));
    if (_mm256_movemask_epi8(valid) != -1) break;
    // Each character's offset to its six-bit value.
    __m256i shift = _mm256_and_si256(upper, _mm256_set1_epi8(-'A'));
    shift = _mm256_or_si256(shift, _mm256_and_si256(lower, _mm256_set1_epi8(26 - 'a')));
    shift = _mm256_or_si256(shift, _mm256_and_si256(digit, _mm256_set1_epi8(52 - '0')));
    shift = _mm256_or_si256(shift, _mm256_and_si256(plus, _mm256_set1_epi8(62 - '+')));
    shift = _mm256_or_si256(shift, _mm256_and_si256(slash, _mm256_set1_epi8(63 - '/')));
    const __m256i sextets = _mm256_add_epi8(c, shift);
    // Pairs of sextets into twelve bits, pairs of those into the 24 bits of a quad.
    const __m256i pairs = _mm256_maddubs_epi16(sextets, _mm256_set1_epi32(0x01400140));
    const __m256i quads = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
    // The three bytes of each quad, most significant first, packed together.
    const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(quads, pack), lanes);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bytes);
  }
  return done;
}

bool hasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

}  // namespace

void appendBase64(std::string& out, std::span<const uint8_t> bytes) {
  size_t start = out.size();
  out.resize(start + (bytes.size() + 2) / 3 * 4);
  char* p = out.data() + start;
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
    *p++ = kBase64Alphabet[v >> 18];
    *p++ = kBase64Alphabet[(v >> 12) & 63];
    *p++ = kBase64Alphabet[(v >> 6) & 63];
    *p++ = kBase64Alphabet[v & 63];
  }
  if (size_t rest = bytes.size() - i) {
    uint32_t v = uint32_t(bytes[i]) << 16 | (rest == 2 ? uint32_t(bytes[i + 1]) << 8 : 0);
    *p++ = kBase64Alphabet[v >> 18];
    *p++ = kBase64Alphabet[(v >> 12) & 63];
    *p++ = rest == 2 ? kBase64Alphabet[(v >> 6) & 63] : '=';
    *p++ = '=';
  }
}

bool decodeBase64(std::string_view text, std::vector<uint8_t>& out) {
  // Room for the widest write past the last byte decoded.
  out.resize(text.size() / 4 * 3 + 8);
  uint8_t* p = out.data();
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = s + text.size();
  uint32_t quad = 0;
  int have = 0, padding = 0;
  bool done = false;  // the padded last quad was read
  while (s < end) {
    // Fast path: whole quads of data characters; anything else is taken
    // one character at a time below.
    if (have == 0 && !padding) {
#if CORVEL_BASE64_AVX2
      if (hasAvx2()) {
        const size_t decoded = decodeBlocksAvx2(s, static_cast<size_t>(end - s), p);
        s += decoded;
        p += decoded / 4 * 3;
      }
#endif
      while (end - s >= 4) {
        const uint32_t v = kBase64Quad.at[0][s[0]] | kBase64Quad.at[1][s[1]] | kBase64Quad.at[2][s[2]] |
                           kBase64Quad.at[3][s[3]];
        if (v & Base64QuadTable::kNotData) break;
        p[0] = static_cast<uint8_t>(v >> 16);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v);
        p += 3;
        s += 4;
      }
      if (s == end) break;
    }
    int v = kBase64.value[*s++];
    if (v == -3) continue;
    if (v == -1) return false;
    if (v == -2) {
      // Padding only completes the last quad: "xx==" or "xxx=".
      if (done || have < 2) return false;
      if (have + ++padding == 4) {
        if (padding == 2) *p++ = static_cast<uint8_t>(quad >> 4);
        else *p++ = static_cast<uint8_t>(quad >> 10), *p++ = static_cast<uint8_t>(quad >> 2);
        have = 0;
        done = true;
      }
      continue;
    }
    if (padding) return false;  // data after padding
    quad = quad << 6 | static_cast<uint32_t>(v);
    if (++have == 4) {
      p[0] = static_cast<uint8_t>(quad >> 16);
      p[1] = static_cast<uint8_t>(quad >> 8);
      p[2] = static_cast<uint8_t>(quad);
      p += 3;
      have = 0;
      quad = 0;
    }
  }
  out.resize(static_cast<size_t>(p - out.data()));
  return have == 0;
}

}  // namespace corvel::soap
