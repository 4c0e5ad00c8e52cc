#include "com/reply_platform.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "base/error.h"
#include "base/utf.h"
#include "com/messages.h"
#include "win/sized_text.h"
#include "win/system_error.h"

namespace corvel::com {
namespace {

bool messageBoxNotice(std::wstring_view text) {
  std::wstring z(text);
  return MessageBoxW(nullptr, z.c_str(), L"Corvel", MB_OK | MB_TASKMODAL) == IDOK;
}

// Only "WinSta0" is interactive, and only while it is visible: services and
// tasks that run without a desktop user get stations of their own or an
// invisible one.
bool onInteractiveVisibleStation() {
  HWINSTA station = GetProcessWindowStation();  // not to be closed
  USEROBJECTFLAGS flags{};
  if (!station || !GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr) ||
      !(flags.dwFlags & WSF_VISIBLE))
    return false;
  wchar_t name[32] = {};
  return GetUserObjectInformationW(station, UOI_NAME, name, sizeof name - sizeof(wchar_t),
                                   nullptr) &&
         _wcsicmp(name, L"WinSta0") == 0;
}

bool writeOnce(void* file, const uint8_t* data, uint32_t size, uint32_t* written) {
  DWORD done = 0;
  const BOOL ok = WriteFile(file, data, size, &done, nullptr);
  *written = done;
  return ok != 0;
}

[[noreturn]] void fileError(const char* pattern, std::u16string_view name, DWORD code) {
  throw Error(format(pattern, {toUtf8(name), win::systemErrorText(code)}));
}

// A new file beside the target, open for writing and shared with nobody; it
// is deleted unless kept().
class FileBeside {
 public:
  // Throws the error of creating `target` when the folder takes no new file.
  explicit FileBeside(std::u16string_view target) {
    const std::wstring name(target.begin(), target.end());
    const std::optional<std::wstring> full = win::sizedText([&](wchar_t* buffer, DWORD size) {
      return GetFullPathNameW(name.c_str(), size, buffer, nullptr);
    });
    if (!full) fileError(messages::kCannotCreateFile, target, GetLastError());
    const std::wstring folder = full->substr(0, full->find_last_of(L"\\/") + 1);
    // A name of its own: the process, the time and an attempt number.
    const std::wstring stem = folder + L"~corvel-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(static_cast<uint32_t>(GetTickCount64())) + L"-";
    for (unsigned attempt = 0;; ++attempt) {
      path_ = stem + std::to_wstring(attempt) + L".tmp";
      h_ = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
      if (h_ != INVALID_HANDLE_VALUE) return;
      const DWORD code = GetLastError();
      if ((code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) || attempt == 99)
        fileError(messages::kCannotCreateFile, target, code);
    }
  }
  ~FileBeside() {
    close();
    if (!kept_) DeleteFileW(path_.c_str());
  }
  FileBeside(const FileBeside&) = delete;
  FileBeside& operator=(const FileBeside&) = delete;
  HANDLE get() const { return h_; }
  const std::wstring& path() const { return path_; }
  // Closes now; false when the system refuses (data not written).
  bool close() {
    return h_ == INVALID_HANDLE_VALUE || CloseHandle(std::exchange(h_, INVALID_HANDLE_VALUE)) != 0;
  }
  void keep() { kept_ = true; }

 private:
  std::wstring path_;
  HANDLE h_ = INVALID_HANDLE_VALUE;
  bool kept_ = false;
};

constexpr int64_t kUnixEpochAsFileTime = 116444736000000000;  // 100 ns units since 1601
constexpr int64_t kTicksPerSecond = 10000000;

bool toSystemTime(int64_t unixSeconds, SYSTEMTIME& out) {
  // The bounds, -11644473600 and 910692730085, keep the multiplication and addition below within
  // int64_t. The lowest gives 0 ticks, and second 0 gives 116444736000000000.
  constexpr int64_t kFirst = -kUnixEpochAsFileTime / kTicksPerSecond;
  constexpr int64_t kLast = (INT64_MAX - kUnixEpochAsFileTime) / kTicksPerSecond;
  if (unixSeconds < kFirst || unixSeconds > kLast) return false;
  int64_t ticks = unixSeconds * kTicksPerSecond + kUnixEpochAsFileTime;
  FILETIME ft{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  return FileTimeToSystemTime(&ft, &out) != 0;
}

bool toTicks(const SYSTEMTIME& st, int64_t& ticks) {
  FILETIME ft;
  if (!SystemTimeToFileTime(&st, &ft)) return false;
  ticks = static_cast<int64_t>(uint64_t{ft.dwHighDateTime} << 32 | ft.dwLowDateTime);
  return true;
}

}  // namespace

NoticeHandler gNoticeHandler = messageBoxNotice;
DesktopQuery gOnVisibleDesktop = onInteractiveVisibleStation;
FileWriter gFileWriter = writeOnce;

void showNoticeOrFail(std::string_view text) {
  const std::u16string wide = fromUtf8(text);
  const std::wstring_view notice(reinterpret_cast<const wchar_t*>(wide.data()), wide.size());
  // A box that could not be made has told nobody either.
  if (!gOnVisibleDesktop() || !gNoticeHandler(notice)) throw Error(std::string(text));
}

void writeWholeFile(std::u16string_view name, std::span<const uint8_t> bytes) {
  const std::wstring path(name.begin(), name.end());
  // The system would stop reading the name at a NUL and write another file.
  if (path.find(L'\0') != std::wstring::npos)
    fileError(messages::kCannotCreateFile, name, ERROR_INVALID_NAME);
  if (bytes.size() > MAXDWORD) fileError(messages::kCannotWriteFile, name, ERROR_FILE_TOO_LARGE);
  FileBeside file(name);
  uint32_t written = 0;
  const bool ok =
      gFileWriter(file.get(), bytes.data(), static_cast<uint32_t>(bytes.size()), &written);
  const DWORD code = ok ? ERROR_WRITE_FAULT : GetLastError();
  if (!ok || written != bytes.size()) fileError(messages::kCannotWriteFile, name, code);
  if (!FlushFileBuffers(file.get()) || !file.close())
    fileError(messages::kCannotWriteFile, name, GetLastError());
  if (!MoveFileExW(file.path().c_str(), path.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    fileError(messages::kCannotCreateFile, name, GetLastError());
  file.keep();
}

int localOffsetMinutes(int64_t utcSeconds) {
  SYSTEMTIME utc, local;
  int64_t utcTicks = 0, localTicks = 0;
  // Uses the zone's rules for that instant, daylight saving included. Three hours behind UTC is
  // -108000000000 ticks, divided by 600000000 gives -180.
  if (toSystemTime(utcSeconds, utc) && SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local) &&
      toTicks(utc, utcTicks) && toTicks(local, localTicks))
    return static_cast<int>((localTicks - utcTicks) / (kTicksPerSecond * 60));
  // Outside what the system converts (before 1601, after 30827): the zone's standard bias.
  TIME_ZONE_INFORMATION zone;
  if (GetTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID) return 0;
  // Bias is what must be added to local time to reach UTC, so the sign is turned: 180 gives -180.
  return -static_cast<int>(zone.Bias);
}

}  // namespace corvel::com
