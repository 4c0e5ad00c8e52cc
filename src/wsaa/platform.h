// What the login needs from the operating system, as small interfaces: the
// Windows edges implement them, tests put fakes in their place.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace corvel::wsaa {

// Files of the ticket cache. Paths are UTF-8.
class CacheFiles {
 public:
  virtual ~CacheFiles() = default;
  // The whole file, or std::nullopt when it is missing or cannot be read.
  virtual std::optional<std::string> read(const std::string& path) = 0;
  // Replaces the file with `change(current contents)` in one step: other
  // writers are held off from reading the current contents to the rename,
  // and readers see the old file or the new one, never a part. Throws
  // corvel::Error "Unable to write to <path>" when the file cannot be replaced.
  virtual void update(
      const std::string& path,
      const std::function<std::string(const std::optional<std::string>&)>& change) = 0;
};

// Per-user protection of the ticket values kept in the cache.
class Protector {
 public:
  virtual ~Protector() = default;
  // Bytes that only the current user can turn back into `clear`. Throws corvel::Error.
  virtual std::string protect(std::string_view clear) = 0;
  // The clear bytes, or std::nullopt when they cannot be recovered (another
  // user's value, damaged bytes).
  virtual std::optional<std::string> unprotect(std::string_view sealed) = 0;
};

// The CMS signature of the login ticket request.
class TicketSigner {
 public:
  virtual ~TicketSigner() = default;
  // The Base64 text (one line) of a CMS SignedData carrying `content`, signed
  // with the key file for the certificate file. Throws corvel::Error with the
  // text the caller sees (unreadable file, unusable key, key of another pair).
  virtual std::string sign(const std::string& certificatePath, const std::string& keyPath,
                           std::string_view content) = 0;
};

}  // namespace corvel::wsaa
