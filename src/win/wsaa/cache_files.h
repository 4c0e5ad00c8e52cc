// The ticket cache file on disk: read whole, replaced atomically (temporary
// file, then MoveFileExW) while a lock file holds other writers off.
#pragma once

#include "wsaa/platform.h"

namespace corvel::win {

class WindowsCacheFiles final : public wsaa::CacheFiles {
 public:
  // The whole file; std::nullopt when it is missing, locked away or too large.
  std::optional<std::string> read(const std::string& path) override;
  // Under "<path>.lock": reads the file, writes `change`'s text to a new
  // temporary file beside it and renames that over the file. Only a file
  // that another opener holds is waited for, up to 10 s; a folder or file
  // that refuses the write fails at once.
  void update(const std::string& path,
              const std::function<std::string(const std::optional<std::string>&)>& change) override;

  // How many times this object's saves have paused for another opener.
  unsigned waits() const { return waits_; }

 private:
  // Runs `attempt` until it succeeds, pausing between tries while `held`
  // (asked right after a failed try) says another opener holds the file.
  bool whileHeld(const std::function<bool()>& attempt, const std::function<bool()>& held);

  unsigned waits_ = 0;
};

}  // namespace corvel::win
