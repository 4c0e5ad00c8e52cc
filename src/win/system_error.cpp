/*
 * Fetches the texts of error codes with FormatMessageW as UTF-8, without trailing line breaks and
 * spaces; a code with no text gives an empty string, which systemErrorText replaces with a message
 * carrying the number.
 */
#include "win/system_error.h"

#include <windows.h>

#include <string_view>

#include "base/utf.h"

namespace corvel::win {

std::string messageTableText(unsigned long code, void* module) {
  wchar_t* text = nullptr;
  DWORD flags =
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  if (module) flags |= FORMAT_MESSAGE_FROM_HMODULE;
  const DWORD length =
      FormatMessageW(flags, module, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // On failure length is 0 and text stays null, so the message comes out empty.
  std::wstring message(text ? text : L"", length);
  LocalFree(text);
  while (!message.empty() &&
         (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
    message.pop_back();
  return toUtf8(
      std::u16string_view(reinterpret_cast<const char16_t*>(message.data()), message.size()));
}

std::string systemErrorText(unsigned long code) {
  std::string text = messageTableText(code, nullptr);
  return text.empty() ? "Error del sistema " + std::to_string(code) : text;
}

}  // namespace corvel::win
