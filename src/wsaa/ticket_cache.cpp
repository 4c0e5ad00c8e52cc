#include "wsaa/ticket_cache.h"

#include <cmath>
#include <cstdlib>

#include "wsaa/base64.h"
#include "wsaa/ini.h"

namespace corvel::wsaa {
namespace {

// A name with a line break or another control character cannot stand in a
// "[section]" line; such a ticket is neither looked up nor stored.
bool storable(std::string_view section) {
  for (char c : section) {
    if (static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

// Day numbers beyond this are damaged, not dates (year 9999 is about 2958465).
constexpr double kLargestDayNumber = 3.0e6;

}  // namespace

std::string cacheFileName(std::string_view libraryFileName) {
  std::string name(libraryFileName);
  if (const size_t at = name.find(".dll"); at != std::string::npos) name.erase(at, 4);
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name + ".cache";
}

std::string cacheSection(double cuit, std::string_view service, std::string_view url,
                         const FormatSettings& settings) {
  std::string s = formatFloat(cuit, settings);
  s += '.';
  s += service;
  s += url;
  return s;
}

std::optional<LoginTicket> TicketCache::load(std::string_view section) {
  if (!storable(section)) return std::nullopt;
  const std::optional<std::string> text = files_.read(path_);
  if (!text) return std::nullopt;
  const IniDocument ini(*text);
  if (!ini.hasEntries(section)) return std::nullopt;

  // A missing or unreadable date counts as a day old: never fresh.
  const std::optional<std::string> date = ini.get(section, "date");
  const std::optional<double> day = date ? parseFloat(*date, settings_) : std::nullopt;
  if (!day || !std::isfinite(*day) || std::fabs(*day) > kLargestDayNumber) return std::nullopt;
  const int64_t age = std::llabs(clock_.now().localMs - msFromDayNumber(*day));
  if (age / kMsPerHour >= kTicketReuseHours) return std::nullopt;

  // A ticket without token or sign cannot authenticate anything, and neither
  // can one whose protection cannot be undone: look for a new one.
  std::optional<std::string> token = reveal(ini.get(section, "token"));
  std::optional<std::string> sign = reveal(ini.get(section, "sign"));
  if (!token || !sign || token->empty() || sign->empty()) return std::nullopt;
  return LoginTicket{std::move(*token), std::move(*sign)};
}

void TicketCache::save(std::string_view section, const LoginTicket& ticket) {
  if (!storable(section)) return;
  const std::string token = seal(ticket.token);
  const std::string sign = seal(ticket.sign);
  files_.update(path_, [&](const std::optional<std::string>& current) {
    IniDocument ini(current.value_or(""));
    ini.set(section, "token", token);
    ini.set(section, "sign", sign);
    ini.set(section, "date", formatFloat(dayNumberFromMs(clock_.now().localMs), settings_));
    return ini.text();
  });
}

std::optional<std::string> TicketCache::reveal(const std::optional<std::string>& stored) {
  if (!stored) return std::nullopt;
  if (!stored->starts_with(kProtectedPrefix)) return stored;
  const std::optional<std::string> sealed =
      base64Decode(std::string_view(*stored).substr(kProtectedPrefix.size()));
  if (!sealed) return std::nullopt;
  return protector_.unprotect(*sealed);
}

std::string TicketCache::seal(std::string_view clear) {
  return std::string(kProtectedPrefix) + base64Encode(protector_.protect(clear));
}

}  // namespace corvel::wsaa
