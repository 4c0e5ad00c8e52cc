// What the reply wrappers need of Windows: the notice box, writing the PDF
// file, and the computer's local time offset.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace corvel::com {

// Shows the UTF-8 `text` in a modal message box (OK only, no icon, centred on
// the screen).
void showNotice(std::string_view text);

// What showNotice does; tests linked with the library put a recorder here, as
// nobody is at a screen to close a box.
using NoticeHandler = void (*)(std::wstring_view text);
extern NoticeHandler gNoticeHandler;

// Creates or replaces the file `name` (relative names against the current
// folder) with exactly `bytes`, in one write, sharing it with nobody meanwhile.
// Throws corvel::Error naming the file and the system's reason.
void writeWholeFile(std::u16string_view name, std::span<const uint8_t> bytes);

// Offset of local time from UTC in minutes at a UTC instant (seconds since 1970).
int localOffsetMinutes(int64_t utcSeconds);

}  // namespace corvel::com
