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
  // temporary file beside it and renames that over the file.
  void update(const std::string& path,
              const std::function<std::string(const std::optional<std::string>&)>& change) override;
};

}  // namespace corvel::win
