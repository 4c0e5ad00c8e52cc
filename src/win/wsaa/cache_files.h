// The ticket cache file on disk: read whole, replaced atomically (temporary
// file, then MoveFileExW) while a lock on "<cache>.lock" holds other writers
// off. The lock file stays beside the cache.
#pragma once

#include "wsaa/platform.h"

namespace corvel::win {

class WindowsCacheFiles final : public wsaa::CacheFiles {
 public:
  // The whole file; std::nullopt when it is missing, locked away or too large.
  std::optional<std::string> read(const std::string& path) override;
  // Under the lock of "<path>.lock": reads the file, writes `change`'s text
  // to a new temporary file beside it and renames that over the file. What
  // can pass (another opener's hold, a file being deleted) is waited for, up
  // to 10 s for the whole save; a folder that takes no new file, a folder,
  // read-only or immutable file in the way, or a file that cannot be read,
  // fails at once.
  void update(const std::string& path,
              const std::function<std::string(const std::optional<std::string>&)>& change) override;

  // How many times this object's saves have paused for a refusal to pass.
  unsigned waits() const { return waits_; }

 private:
  // Runs `attempt` until it succeeds, pausing between tries while `canPass`
  // (asked right after a failed try) says the refusal can pass and the
  // `deadline` (a GetTickCount64 time) has not gone by.
  bool whileItCanPass(unsigned long long deadline, const std::function<bool()>& attempt,
                      const std::function<bool()>& canPass);

  unsigned waits_ = 0;
};

// What the system answered about a file that refused access, in its own
// types: the file's attributes (INVALID_FILE_ATTRIBUTES when it has none),
// the error of opening it for writing and deletion with all sharing
// (ERROR_SUCCESS when it opened), and the NT status behind an access denied
// from that open (0 otherwise).
struct Refusal {
  unsigned long attributes;
  unsigned long openError;
  long ntStatus;
};

// Whether such a refusal, in a folder that takes new files, can pass. A
// folder or a read-only file in the way refuses for good, and so does a file
// that may not be opened for writing and deletion (an ACL, or an immutable
// file under Wine, which lets itself be opened for deletion only). A file
// that another opener holds passes, so does one gone just now, and so does
// one being deleted: Windows keeps a file closed with delete-on-close
// "delete pending", refusing every open, while a scanner still has it open.
bool refusalPasses(const Refusal& refusal);

// The two calls of a save that others can refuse for a while: opening the
// lock file (a HANDLE, INVALID_HANDLE_VALUE with the error set) and renaming
// the new file over the old one. Tests put ones here that refuse a few times.
using LockFileOpener = void* (*)(const wchar_t* path);
extern LockFileOpener gOpenLockFile;
using FileReplacer = bool (*)(const wchar_t* from, const wchar_t* to);
extern FileReplacer gReplaceFile;

}  // namespace corvel::win
