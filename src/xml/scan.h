// Searches over long runs of text, sixteen bytes at a time where the
// processor has SSE2 (every x86-64 does). Private to src/xml.
#pragma once

#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvel::xml::detail {

// Offset of the first of the bytes '<', '&', '\r' or ']' at or after `from`,
// the bytes that end a run of character data; text.size() when there is none.
inline size_t findTextStop(std::string_view text, size_t from) {
  const char* s = text.data();
  const size_t n = text.size();
  size_t i = from;
#if defined(__SSE2__)
  const __m128i lt = _mm_set1_epi8('<'), amp = _mm_set1_epi8('&');
  const __m128i cr = _mm_set1_epi8('\r'), bracket = _mm_set1_epi8(']');
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_cmpeq_epi8(v, amp)),
                                     _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, bracket)));
    if (const int bits = _mm_movemask_epi8(hit)) return i + static_cast<size_t>(__builtin_ctz(bits));
  }
#endif
  for (; i < n; ++i) {
    const char c = s[i];
    if (c == '<' || c == '&' || c == '\r' || c == ']') return i;
  }
  return n;
}

// Offset of the first byte at or after `from` that is not an ASCII name
// character (a letter, a digit, '_', ':', '.' or '-'); text.size() when there is none.
inline size_t skipAsciiNameChars(std::string_view text, size_t from) {
  const char* s = text.data();
  const size_t n = text.size();
  size_t i = from;
#if defined(__SSE2__)
  // Bytes from 0x80 up compare as negative, so they fall in no range.
  const __m128i fold = _mm_set1_epi8(0x20), beforeA = _mm_set1_epi8('a' - 1), afterZ = _mm_set1_epi8('z' + 1);
  const __m128i beforeDash = _mm_set1_epi8('-' - 1), afterColon = _mm_set1_epi8(':' + 1);
  const __m128i slash = _mm_set1_epi8('/'), underscore = _mm_set1_epi8('_');
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i lower = _mm_or_si128(v, fold);  // A-Z onto a-z, and nothing else there
    const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(lower, beforeA), _mm_cmpgt_epi8(afterZ, lower));
    const __m128i dashToColon = _mm_and_si128(_mm_cmpgt_epi8(v, beforeDash), _mm_cmpgt_epi8(afterColon, v));
    const __m128i punct = _mm_or_si128(_mm_andnot_si128(_mm_cmpeq_epi8(v, slash), dashToColon),
                                       _mm_cmpeq_epi8(v, underscore));
    const int inName = _mm_movemask_epi8(_mm_or_si128(letter, punct));
    if (inName != 0xFFFF) return i + static_cast<size_t>(__builtin_ctz(~inName));
  }
#endif
  for (; i < n; ++i) {
    const char c = s[i];
    const char lower = static_cast<char>(c | 0x20);
    if (!((lower >= 'a' && lower <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == ':' || c == '.' || c == '-'))
      return i;
  }
  return n;
}

// Offset of the first byte at or after `from` outside 0x20..0x7F (a control
// character or part of a multi-byte sequence); text.size() when there is none.
inline size_t skipPrintableAscii(std::string_view text, size_t from) {
  const char* s = text.data();
  const size_t n = text.size();
  size_t i = from;
#if defined(__SSE2__)
  // Signed bytes: those from 0x80 up are negative, so one comparison finds both kinds.
  const __m128i space = _mm_set1_epi8(0x20);
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    if (const int bits = _mm_movemask_epi8(_mm_cmplt_epi8(v, space)))
      return i + static_cast<size_t>(__builtin_ctz(bits));
  }
#endif
  for (; i < n; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x20 || b >= 0x80) return i;
  }
  return n;
}

}  // namespace corvel::xml::detail
