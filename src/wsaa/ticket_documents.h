// The two small documents of a WSAA login: the login ticket request that is
// signed and sent, and the login ticket response that carries the ticket.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvel::wsaa {

// How far before and after the moment of building the request the asked-for
// validity starts and ends (0.1 and 0.5 day).
inline constexpr int64_t kGenerationLeadMs = 8640000;
inline constexpr int64_t kExpirationSpanMs = 43200000;

// An instant in the ticket form, on Argentina's clock (UTC-3, no daylight
// saving) whatever the machine's zone: "2026-03-02T11:41:09-03:00".
std::string formatTicketTime(int64_t utcMs);

// The text to sign: XML declaration and loginTicketRequest, each line ending
// in CR LF. `service` is UTF-8 and is escaped.
std::string buildLoginTicketRequest(std::string_view service, int32_t uniqueId, int64_t nowUtcMs);

struct LoginTicket {
  std::string token;
  std::string sign;
};

// Token and sign of a login ticket response; a missing element reads as "".
// Throws xml::ParseError for malformed text and corvel::Error
// "Node "loginTicketResponse" not found" for a document of another root.
LoginTicket readLoginTicketResponse(std::string_view xml);

}  // namespace corvel::wsaa
