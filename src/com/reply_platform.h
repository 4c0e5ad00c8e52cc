// What the reply wrappers need of Windows: the notice box, writing the PDF
// file, and the computer's local time offset.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace corvel::com {

// Shows the UTF-8 `text` in a modal message box (OK only, no icon, centred on
// the screen) when a user sits at the interactive, visible window station.
// Anywhere else (a service, a scheduled task, a server without a desktop) a
// box would block the host's thread with nobody to close it, so this throws
// corvel::Error with `text` instead; so it does when the box cannot be shown.
void showNoticeOrFail(std::string_view text);

// What showNoticeOrFail asks of the system; tests linked with the library put
// recorders here, as nobody is at a screen to close a box. The notice is true
// when the box showed and the user closed it.
using NoticeHandler = bool (*)(std::wstring_view text);
extern NoticeHandler gNoticeHandler;
// True when the process runs on the interactive window station and it is visible.
using DesktopQuery = bool (*)();
extern DesktopQuery gOnVisibleDesktop;

// Creates or replaces the file `name` (relative names against the current
// folder) with exactly `bytes`. They go, in one write, to a new file in the
// same folder that nobody else may open meanwhile, and that file takes the
// place of `name` only once every byte is written: a failure leaves `name` as
// it was and nothing else behind. Throws corvel::Error naming the file and
// the system's reason.
void writeWholeFile(std::u16string_view name, std::span<const uint8_t> bytes);

// The one write of writeWholeFile to the open file; tests put failing ones here.
using FileWriter = bool (*)(void* file, const uint8_t* data, uint32_t size, uint32_t* written);
extern FileWriter gFileWriter;

// Offset of local time from UTC in minutes at a UTC instant (seconds since 1970).
int localOffsetMinutes(int64_t utcSeconds);

}  // namespace corvel::com
