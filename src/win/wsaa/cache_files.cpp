#include "win/wsaa/cache_files.h"

#include <windows.h>

#include <atomic>

#include "base/error.h"
#include "win/wsaa/system.h"
#include "wsaa/messages.h"

// The NTSTATUS behind the last error: it tells a file being deleted from one
// that refuses access, both ERROR_ACCESS_DENIED.
extern "C" LONG NTAPI RtlGetLastNtStatus();

namespace corvel::win {
namespace {

constexpr LONG kStatusDeletePending = static_cast<LONG>(0xC0000056);

// A cache file holds a few tickets; anything this large is not ours.
constexpr LONGLONG kLargestCache = 16 << 20;
// How long a save waits, in all, for what holds the files to let go.
constexpr DWORD kSaveWaitMs = 10000;
constexpr DWORD kRetryMs = 15;

struct Handle {
  HANDLE h = INVALID_HANDLE_VALUE;
  ~Handle() { close(); }
  void close() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    h = INVALID_HANDLE_VALUE;
  }
};

void* openLockFile(const wchar_t* path) {
  return CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool replaceFile(const wchar_t* from, const wchar_t* to) {
  return MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// A save's hold on the lock file: a lock on its first byte. The file stays,
// shared with other saves, and cannot be deleted while held. A writer that
// opens it without sharing, as older versions of this library do, is kept
// out while a save holds it and keeps saves out while it has it open.
class SaveLock {
 public:
  ~SaveLock() {
    OVERLAPPED at{};
    if (locked_) UnlockFileEx(file_.h, 0, 1, 0, &at);
  }
  // False with the system's error when the file cannot be opened or another
  // save holds the lock.
  bool take(const std::wstring& path) {
    file_.h = gOpenLockFile(path.c_str());
    if (file_.h == INVALID_HANDLE_VALUE) return false;
    OVERLAPPED at{};
    locked_ =
        LockFileEx(file_.h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
    if (locked_) return true;
    const DWORD error = GetLastError();
    file_.close();  // an older writer waits for the file, not for the lock
    SetLastError(error);
    return false;
  }

 private:
  Handle file_;
  bool locked_ = false;
};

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

// Whether a new file can be made beside `path` just now.
bool folderTakesNewFile(const std::wstring& path) {
  const HANDLE probe = CreateFileW(temporaryPath(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                   CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return false;
  CloseHandle(probe);
  return true;
}

// What the system answers about `path` just after it refused access.
Refusal refusalOf(const std::wstring& path) {
  Refusal refusal{GetFileAttributesW(path.c_str()), ERROR_SUCCESS, 0};
  const HANDLE probe = CreateFileW(path.c_str(), DELETE | FILE_WRITE_DATA,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    CloseHandle(probe);
    return refusal;
  }
  refusal.openError = GetLastError();
  if (refusal.openError == ERROR_ACCESS_DENIED) refusal.ntStatus = RtlGetLastNtStatus();
  return refusal;
}

// A whole file, or why there is none: the error of opening it, or
// ERROR_READ_FAULT for one that opened but is too large to be ours or could
// not be read whole.
struct FileRead {
  std::optional<std::string> text;
  DWORD error = ERROR_SUCCESS;
  bool missing() const { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }
};

FileRead readFile(const std::wstring& path) {
  Handle file;
  file.h = CreateFileW(path.c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file.h == INVALID_HANDLE_VALUE) return {std::nullopt, GetLastError()};
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.h, &size) || size.QuadPart > kLargestCache)
    return {std::nullopt, ERROR_READ_FAULT};
  std::string text(static_cast<size_t>(size.QuadPart), '\0');
  DWORD got = 0;
  if (!text.empty() &&
      (!ReadFile(file.h, text.data(), static_cast<DWORD>(text.size()), &got, nullptr) ||
       got != text.size())) {
    return {std::nullopt, ERROR_READ_FAULT};
  }
  return {std::move(text), ERROR_SUCCESS};
}

}  // namespace

bool refusalPasses(const Refusal& refusal) {
  if (refusal.attributes != INVALID_FILE_ATTRIBUTES &&
      (refusal.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
    return false;
  switch (refusal.openError) {
    case ERROR_SUCCESS:  // whatever refused has let go
    case ERROR_SHARING_VIOLATION:
    case ERROR_FILE_NOT_FOUND:  // gone just now, or the new file's first save
      return true;
    case ERROR_ACCESS_DENIED:
      return refusal.ntStatus == kStatusDeletePending;
    default:
      return false;
  }
}

LockFileOpener gOpenLockFile = openLockFile;
FileReplacer gReplaceFile = replaceFile;

bool WindowsCacheFiles::whileItCanPass(unsigned long long deadline,
                                       const std::function<bool()>& attempt,
                                       const std::function<bool()>& canPass) {
  for (;;) {
    if (attempt()) return true;
    if (!canPass() || GetTickCount64() > deadline) return false;
    ++waits_;
    Sleep(kRetryMs);
  }
}

std::optional<std::string> WindowsCacheFiles::read(const std::string& path) {
  return readFile(widePath(path)).text;
}

void WindowsCacheFiles::update(
    const std::string& path,
    const std::function<std::string(const std::optional<std::string>&)>& change) {
  const Error unableToWrite(format(wsaa::messages::kUnableToWrite, {path}));
  const std::wstring target = widePath(path);
  // One wait for the whole save: the lock, the read and the rename share it.
  const ULONGLONG deadline = GetTickCount64() + kSaveWaitMs;

  // Another save's lock, or an older writer's, is waited for, and so is a
  // lock file being deleted; a folder that takes no new file fails at once.
  const std::wstring lockPath = target + L".lock";
  SaveLock lock;
  std::optional<bool> folderTakes;  // asked at the first access denied
  const auto lockCanPass = [&] {
    switch (GetLastError()) {
      case ERROR_SHARING_VIOLATION:  // an older writer, or a scanner, has the file open
      case ERROR_LOCK_VIOLATION:     // another save holds the lock
        return true;
      case ERROR_ACCESS_DENIED:
        if (!folderTakes) folderTakes = folderTakesNewFile(target);
        return *folderTakes && refusalPasses(refusalOf(lockPath));
      default:
        return false;
    }
  };
  const bool locked = whileItCanPass(
      deadline, [&] { return lock.take(lockPath); }, lockCanPass);
  if (!locked) throw unableToWrite;

  // A file that is there but cannot be read is left alone: rewriting it
  // would drop every other section. A program holding it without sharing
  // (a backup tool, an editor) is waited for.
  FileRead current;
  const bool read = whileItCanPass(
      deadline,
      [&] {
        current = readFile(target);
        return current.text || current.missing();
      },
      [&] { return current.error == ERROR_SHARING_VIOLATION; });
  if (!read) throw unableToWrite;
  const std::string text = change(current.text);
  const std::wstring temporary = temporaryPath(target);
  if (!writeNewFile(temporary, text)) throw unableToWrite;

  // A reader may still have the old file open for a moment, or a scanner
  // the new one; a cache file that refuses its replacement fails at once.
  const bool replaced = whileItCanPass(
      deadline, [&] { return gReplaceFile(temporary.c_str(), target.c_str()); },
      [&] {
        const DWORD error = GetLastError();
        return error == ERROR_SHARING_VIOLATION ||
               (error == ERROR_ACCESS_DENIED && refusalPasses(refusalOf(temporary)) &&
                refusalPasses(refusalOf(target)));
      });
  if (!replaced) {
    DeleteFileW(temporary.c_str());
    throw unableToWrite;
  }
}

}  // namespace corvel::win
