/*
 * Converts text between UTF-16 and the system's ANSI code page through the Windows API. Both
 * directions work alike: after the length check, one call measures the result and a second fills a
 * buffer of that size.
 */
#include "com/ansi_code_page.h"

#include <windows.h>

#include <climits>

#include "base/error.h"

namespace corvel::com {
namespace {

// The Windows calls take int lengths. A larger size could turn negative in the cast, and -1 would
// mean null-terminated input.
int checkedLength(size_t size) {
  if (size > INT_MAX) throw Error("Texto demasiado largo");
  return static_cast<int>(size);
}

}  // namespace

std::u16string AnsiCodePage::decode(std::string_view bytes) const {
  // The API treats a zero length as an error, so empty input returns early.
  if (bytes.empty()) return {};
  const int length = checkedLength(bytes.size());
  const int wide = MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, nullptr, 0);
  std::u16string text(static_cast<size_t>(wide), u'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, reinterpret_cast<wchar_t*>(text.data()),
                      wide);
  return text;
}

std::string AnsiCodePage::encode(std::u16string_view text) const {
  if (text.empty()) return {};
  const int length = checkedLength(text.size());
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int size = WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide, length, bytes.data(), size, nullptr, nullptr);
  return bytes;
}

}  // namespace corvel::com
