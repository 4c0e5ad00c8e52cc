// The ticket cache: one INI file beside the library, one section per CUIT,
// service and login URL, reused while a ticket is younger than 10 whole hours.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "wsaa/clock.h"
#include "wsaa/format.h"
#include "wsaa/platform.h"
#include "wsaa/ticket_documents.h"

namespace corvel::wsaa {

// Hours after which a cached ticket is not reused.
inline constexpr int64_t kTicketReuseHours = 10;

// Prefix of a value stored protected; values without it were written in clear.
inline constexpr std::string_view kProtectedPrefix = "DPAPI:";

// The cache file's name for the library file `libraryFileName` (no folder):
// the first ".dll" removed, a-z in upper case, ".cache" appended.
std::string cacheFileName(std::string_view libraryFileName);

// The section of a ticket: CUIT text, ".", service and URL run together.
std::string cacheSection(double cuit, std::string_view service, std::string_view url,
                         const FormatSettings& settings);

class TicketCache {
 public:
  // The cache in the file `path`; creating it touches nothing on disk.
  TicketCache(std::string path, CacheFiles& files, Protector& protector, Clock& clock,
              FormatSettings settings)
      : path_(std::move(path)),
        files_(files),
        protector_(protector),
        clock_(clock),
        settings_(settings) {}

  // The ticket of `section` when it may be reused, else std::nullopt. Never throws
  // for what the file holds.
  std::optional<LoginTicket> load(std::string_view section);

  // Stores the ticket, protected, with the current time. Throws corvel::Error
  // "Unable to write to <path>" when the file cannot be written.
  void save(std::string_view section, const LoginTicket& ticket);

  // The cache file's full name.
  const std::string& path() const { return path_; }

 private:
  std::optional<std::string> reveal(const std::optional<std::string>& stored);
  std::string seal(std::string_view clear);

  std::string path_;
  CacheFiles& files_;
  Protector& protector_;
  Clock& clock_;
  FormatSettings settings_;
};

}  // namespace corvel::wsaa
