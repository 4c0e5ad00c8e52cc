#include "win/wsaa/system.h"

#include <windows.h>

#include <optional>

#include "base/error.h"
#include "base/utf.h"
#include "win/sized_text.h"
#include "win/system_error.h"
#include "wsaa/messages.h"

namespace corvel::win {
namespace {

// Largest key or certificate file read; real ones are a few kilobytes.
constexpr LONGLONG kLargestFile = 1 << 20;

// The two halves form one 64-bit count. For example, 116444736000000000 ticks divide to
// 11644473600000 ms, which gives 0, the start of 1970.
int64_t msFromFileTime(const FILETIME& ft) {
  const ULONGLONG ticks = (ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  // 100 ns ticks since 1601-01-01; 11644473600 s lie between 1601 and 1970.
  return static_cast<int64_t>(ticks / 10000) - 11644473600000LL;
}

struct FileHandle {
  HANDLE h;
  ~FileHandle() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};

// The name as the system resolves it: a relative one from the current folder.
std::string fullPath(const std::string& path) {
  const std::wstring name = widePath(path);
  const std::optional<std::wstring> full = sizedText([&](wchar_t* buffer, DWORD size) {
    return GetFullPathNameW(name.c_str(), size, buffer, nullptr);
  });
  return full ? toUtf8(std::u16string(full->begin(), full->end())) : path;
}

[[noreturn]] void cannotOpen(const std::string& path, DWORD code) {
  throw Error(format(wsaa::messages::kCannotOpenFile, {fullPath(path), systemErrorText(code)}));
}

}  // namespace

wsaa::Moment WindowsClock::now() {
  FILETIME utc, local;
  GetSystemTimeAsFileTime(&utc);
  SYSTEMTIME utcSystem, localSystem;
  FileTimeToSystemTime(&utc, &utcSystem);
  // The null argument means the currently active time zone. If either conversion fails, local time
  // falls back to UTC.
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &utcSystem, &localSystem) ||
      !SystemTimeToFileTime(&localSystem, &local)) {
    local = utc;
  }
  // SYSTEMTIME keeps milliseconds, so the round trip loses nothing that counts.
  return {msFromFileTime(utc), msFromFileTime(local)};
}

wsaa::ModuleLocation currentModuleLocation() {
  HMODULE self = nullptr;
  // The function's own address identifies the module, even when that is a DLL and not the
  // executable. The reference count is left alone, so there is nothing to free.
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&currentModuleLocation), &self);
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(self, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    // A result equal to the buffer size means the path was cut off, so the buffer doubles (260,
    // 520, ...) and the call is repeated.
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  const size_t slash = path.find_last_of(L"\\/");
  const std::u16string wide(path.begin(), path.end());
  // For C:\app\x.dll the last separator is at 6 and the cut at 7, giving "C:\app\" and "x.dll".
  // Without a separator the folder is empty.
  const size_t cut = slash == std::wstring::npos ? 0 : slash + 1;
  return {toUtf8(wide.substr(0, cut)), toUtf8(wide.substr(cut))};
}

std::wstring widePath(const std::string& utf8) {
  const std::u16string wide = fromUtf8(utf8);
  return std::wstring(wide.begin(), wide.end());
}

wsaa::SecretBytes readWholeFile(const std::string& path) {
  FileHandle file{CreateFileW(widePath(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (file.h == INVALID_HANDLE_VALUE) cannotOpen(path, GetLastError());
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.h, &size)) cannotOpen(path, GetLastError());
  // The limit also keeps the later casts to DWORD lossless. No API call failed here, so the error
  // code is given explicitly.
  if (size.QuadPart > kLargestFile) cannotOpen(path, ERROR_FILE_TOO_LARGE);
  wsaa::SecretBytes bytes;
  char* out = bytes.resize(static_cast<size_t>(size.QuadPart));
  DWORD read = 0;
  if (size.QuadPart && (!ReadFile(file.h, out, static_cast<DWORD>(size.QuadPart), &read, nullptr) ||
                        read != size.QuadPart)) {
    cannotOpen(path, GetLastError());
  }
  return bytes;
}

}  // namespace corvel::win
