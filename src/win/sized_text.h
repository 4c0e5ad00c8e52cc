// Texts that a Windows call writes into the caller's buffer after telling the
// size it needs (GetFullPathNameW, GetLongPathNameW, GetShortPathNameW).
#pragma once

#include <optional>
#include <string>

namespace corvel::win {

// Asks `call(buffer, size)` for the size with no buffer, then calls it again
// with a buffer of that size. `call` returns the length it wrote, the size it
// needs (terminator included) when the buffer is too small, or 0 when it
// fails. Null when either call fails (GetLastError() tells why) or the text
// outgrew the buffer between the two.
template <class Call>
std::optional<std::wstring> sizedText(Call&& call) {
  const auto size = call(nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring text(size, L'\0');
  const auto length = call(text.data(), size);
  if (length == 0 || length >= size) return std::nullopt;
  text.resize(length);
  return text;
}

}  // namespace corvel::win
