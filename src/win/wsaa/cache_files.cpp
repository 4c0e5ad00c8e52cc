#include "win/wsaa/cache_files.h"

#include <windows.h>

#include <atomic>

#include "base/error.h"
#include "win/wsaa/system.h"
#include "wsaa/messages.h"

namespace corvel::win {
namespace {

// A cache file holds a few tickets; anything this large is not ours.
constexpr LONGLONG kLargestCache = 16 << 20;
// How long a save waits for another process's save to finish.
constexpr DWORD kLockWaitMs = 10000;
constexpr DWORD kRetryMs = 15;

struct Handle {
  HANDLE h = INVALID_HANDLE_VALUE;
  ~Handle() { close(); }
  void close() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    h = INVALID_HANDLE_VALUE;
  }
};

// Whether `path` is a file that another opener holds. Replacing a file that
// a reader has open is refused as access denied, as is replacing a read-only
// file or a folder; asking for the file without sharing tells them apart.
bool heldByAnother(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
    return false;
  const HANDLE probe = CreateFileW(path.c_str(), DELETE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
  CloseHandle(probe);
  return true;  // let go of just now
}

std::wstring temporaryPath(const std::wstring& path) {
  static std::atomic<unsigned> counter{0};
  return path + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter) +
         L".tmp";
}

bool writeNewFile(const std::wstring& path, const std::string& text) {
  Handle file;
  file.h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
  if (file.h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok =
      WriteFile(file.h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
      written == text.size() && FlushFileBuffers(file.h);
  file.close();
  if (!ok) DeleteFileW(path.c_str());
  return ok;
}

// The whole file; std::nullopt with `missing` telling a file that is not
// there from one that could not be read.
std::optional<std::string> readFile(const std::wstring& path, bool& missing) {
  missing = false;
  Handle file;
  file.h = CreateFileW(path.c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file.h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    return std::nullopt;
  }
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.h, &size) || size.QuadPart > kLargestCache) return std::nullopt;
  std::string text(static_cast<size_t>(size.QuadPart), '\0');
  DWORD got = 0;
  if (!text.empty() &&
      (!ReadFile(file.h, text.data(), static_cast<DWORD>(text.size()), &got, nullptr) ||
       got != text.size())) {
    return std::nullopt;
  }
  return text;
}

}  // namespace

bool WindowsCacheFiles::whileHeld(const std::function<bool()>& attempt,
                                  const std::function<bool()>& held) {
  const ULONGLONG deadline = GetTickCount64() + kLockWaitMs;
  for (;;) {
    if (attempt()) return true;
    if (!held() || GetTickCount64() > deadline) return false;
    ++waits_;
    Sleep(kRetryMs);
  }
}

std::optional<std::string> WindowsCacheFiles::read(const std::string& path) {
  bool missing = false;
  return readFile(widePath(path), missing);
}

void WindowsCacheFiles::update(
    const std::string& path,
    const std::function<std::string(const std::optional<std::string>&)>& change) {
  const Error unableToWrite(format(wsaa::messages::kUnableToWrite, {path}));
  const std::wstring target = widePath(path);

  // The lock file goes away when its handle is closed, also when the process
  // dies. Only another writer's lock is waited for: a folder that refuses the
  // file fails at once.
  const std::wstring lockPath = target + L".lock";
  Handle lock;
  const bool locked = whileHeld(
      [&] {
        lock.h = CreateFileW(lockPath.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        return lock.h != INVALID_HANDLE_VALUE;
      },
      [] { return GetLastError() == ERROR_SHARING_VIOLATION; });
  if (!locked) throw unableToWrite;

  // A file that is there but cannot be read is left alone: rewriting it
  // would drop every other section.
  bool missing = false;
  const std::optional<std::string> current = readFile(target, missing);
  if (!current && !missing) throw unableToWrite;
  const std::string text = change(current);
  const std::wstring temporary = temporaryPath(target);
  if (!writeNewFile(temporary, text)) throw unableToWrite;

  // A reader may still have the old file open for a moment.
  const bool replaced = whileHeld(
      [&] {
        return MoveFileExW(temporary.c_str(), target.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
      },
      [&] {
        const DWORD error = GetLastError();
        return error == ERROR_SHARING_VIOLATION ||
               (error == ERROR_ACCESS_DENIED && heldByAnother(target));
      });
  if (!replaced) {
    DeleteFileW(temporary.c_str());
    throw unableToWrite;
  }
}

}  // namespace corvel::win
