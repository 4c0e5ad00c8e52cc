/*
 * Turns a service name, an id and the current time into the request text to be signed, and turns a
 * response text back into token and sign. On the way out, both validity times are shifted to the
 * -03:00 clock as text and written through one XML writer. On the way in, the root's name is
 * checked first and the two values are then reached by walking child names from it.
 */
#include "wsaa/ticket_documents.h"

#include <chrono>
#include <cstdio>
#include <initializer_list>

#include "base/error.h"
#include "xml/xml.h"

namespace corvel::wsaa {
namespace {

// Must agree with the literal "-03:00" that formatTicketTime prints; changing one alone would name
// a different instant.
constexpr int64_t kArgentinaOffsetMs = -3 * 3600000;

// Whether the element is named `name`, with or without its prefix, as the
// lookup of the ticket paths compares names.
bool named(const xml::Element& e, std::string_view name) {
  if (e.localName == name) return true;
  // Prefix "a" and local name "token" match "a:token": 1 + 1 + 5 = 7 characters. The size test
  // comes first, so indexing the colon stays in range.
  return !e.prefix.empty() && name.size() == e.prefix.size() + 1 + e.localName.size() &&
         name.starts_with(e.prefix) && name[e.prefix.size()] == ':' && name.ends_with(e.localName);
}

const xml::Element* child(const xml::Element& parent, std::string_view name) {
  for (const xml::Element* c : parent.children) {
    if (named(*c, name)) return c;
  }
  return nullptr;
}

// Each step takes the first matching child and never backtracks to a later sibling. A missing step
// gives "", the same as an empty element.
std::string textAt(const xml::Element& from, std::initializer_list<std::string_view> path) {
  const xml::Element* e = &from;
  for (std::string_view part : path) {
    e = child(*e, part);
    if (!e) return {};
  }
  return e->text;
}

}  // namespace

std::string formatTicketTime(int64_t utcMs) {
  using namespace std::chrono;
  // The shifted instant is split as if it were UTC: 14:41:09 UTC becomes 11:41:09, and 01:00 UTC
  // falls on the previous day.
  const sys_time<milliseconds> t{milliseconds{utcMs + kArgentinaOffsetMs}};
  const auto day = floor<days>(t);
  const year_month_day ymd{day};
  const hh_mm_ss<seconds> tod{floor<seconds>(t - day)};
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d-03:00",
                static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()), static_cast<int>(tod.hours().count()),
                static_cast<int>(tod.minutes().count()), static_cast<int>(tod.seconds().count()));
  return buf;
}

std::string buildLoginTicketRequest(std::string_view service, int32_t uniqueId, int64_t nowUtcMs) {
  std::string out = "<?xml version=\"1.0\"?>\r\n";
  xml::Writer w(out);
  w.start("loginTicketRequest");
  w.attribute("version", "1.0");
  w.start("header");
  w.start("uniqueId");
  w.text(std::to_string(uniqueId));
  w.end();
  w.start("generationTime");
  // Built at 12:00, the request asks for validity from 09:36 to 00:00 of the next day.
  w.text(formatTicketTime(nowUtcMs - kGenerationLeadMs));
  w.end();
  w.start("expirationTime");
  w.text(formatTicketTime(nowUtcMs + kExpirationSpanMs));
  w.end();
  w.end();
  w.start("service");
  w.text(service, "service");
  w.end();
  w.end();
  out += "\r\n";
  return out;
}

LoginTicket readLoginTicketResponse(std::string_view text) {
  const xml::Document doc = xml::parse(text);
  const xml::Element& root = *doc.root();
  if (!named(root, "loginTicketResponse")) {
    throw Error(format("Node \"%s\" not found", {"loginTicketResponse"}));
  }
  return {textAt(root, {"credentials", "token"}), textAt(root, {"credentials", "sign"})};
}

}  // namespace corvel::wsaa
