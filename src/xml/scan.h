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
