#include "com/reply_platform.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>

#include "base/error.h"
#include "base/utf.h"
#include "com/messages.h"

namespace corvel::com {
namespace {

void messageBoxNotice(std::wstring_view text) {
  std::wstring z(text);
  MessageBoxW(nullptr, z.c_str(), L"Corvel", MB_OK | MB_TASKMODAL);
}

std::string utf8(std::wstring_view text) {
  return toUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

// The system's text for an error code, without its trailing line break.
std::string systemReason(DWORD code) {
  wchar_t* buffer = nullptr;
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring reason(buffer ? buffer : L"", n);
  LocalFree(buffer);
  while (!reason.empty() &&
         (reason.back() == L'\n' || reason.back() == L'\r' || reason.back() == L' '))
    reason.pop_back();
  if (reason.empty()) reason = L"error " + std::to_wstring(code);
  return utf8(reason);
}

[[noreturn]] void fileError(const char* pattern, std::u16string_view name, DWORD code) {
  throw Error(format(pattern, {toUtf8(name), systemReason(code)}));
}

class FileHandle {
 public:
  explicit FileHandle(HANDLE h) : h_(h) {}
  ~FileHandle() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  HANDLE get() const { return h_; }
  // Closes now; false when the system refuses (data not written).
  bool close() { return CloseHandle(std::exchange(h_, INVALID_HANDLE_VALUE)) != 0; }

 private:
  HANDLE h_;
};

constexpr int64_t kUnixEpochAsFileTime = 116444736000000000;  // 100 ns units since 1601
constexpr int64_t kTicksPerSecond = 10000000;

bool toSystemTime(int64_t unixSeconds, SYSTEMTIME& out) {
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

void showNotice(std::string_view text) {
  std::u16string wide = fromUtf8(text);
  gNoticeHandler(std::wstring_view(reinterpret_cast<const wchar_t*>(wide.data()), wide.size()));
}

void writeWholeFile(std::u16string_view name, std::span<const uint8_t> bytes) {
  std::wstring path(name.begin(), name.end());
  // The system would stop reading the name at a NUL and write another file.
  if (path.find(L'\0') != std::wstring::npos)
    fileError(messages::kCannotCreateFile, name, ERROR_INVALID_NAME);
  if (bytes.size() > MAXDWORD) fileError(messages::kCannotWriteFile, name, ERROR_FILE_TOO_LARGE);
  FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE)
    fileError(messages::kCannotCreateFile, name, GetLastError());
  DWORD written = 0;
  BOOL ok =
      WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  DWORD code = ok ? ERROR_WRITE_FAULT : GetLastError();
  if (!ok || written != bytes.size()) fileError(messages::kCannotWriteFile, name, code);
  if (!file.close()) fileError(messages::kCannotWriteFile, name, GetLastError());
}

int localOffsetMinutes(int64_t utcSeconds) {
  SYSTEMTIME utc, local;
  int64_t utcTicks = 0, localTicks = 0;
  if (toSystemTime(utcSeconds, utc) && SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local) &&
      toTicks(utc, utcTicks) && toTicks(local, localTicks))
    return static_cast<int>((localTicks - utcTicks) / (kTicksPerSecond * 60));
  // Outside what the system converts (before 1601, after 30827): the zone's standard bias.
  TIME_ZONE_INFORMATION zone;
  if (GetTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID) return 0;
  return -static_cast<int>(zone.Bias);
}

}  // namespace corvel::com
