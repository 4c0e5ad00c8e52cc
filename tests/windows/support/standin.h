// Client of the stand-in server's control interface (tests/servers/README.md)
// for Windows tests, plus the run's settings that the harness exports.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace standin {

// One request the stand-in received, as recorded.
struct Recorded {
  int connection = 0;  // the number of the connection it came on
  int port = 0;
  std::string method, path, query, host, requestLine;
  std::vector<std::pair<std::string, std::string>> headers;  // in the order received
  std::string body;                                          // the exact bytes

  // The first value of a header (name without regard to case); "" if absent.
  std::string header(std::string_view name) const;
  // Whether a header of that name was sent at all.
  bool has(std::string_view name) const;
};

// Queues scripted actions: one JSON object, or a JSON array of them.
void script(const std::string& actionJson);
// Empties the scripts, the recorded requests and the handlers' state.
void reset();
// Every request received since the last reset, oldest first.
std::vector<Recorded> requests();

// A JSON string literal for `text` (quotes included), to build actions.
std::string quote(std::string_view text);
// The value of a variable the harness exports; throws when it is unset.
std::string env(const char* name);
// A Unix path of the harness as the Wine process sees it (drive Z:).
std::string hostPath(const std::string& unixPath);
// A fixture reply of the WSLSP stand-in (tests/data/servers/wslsp/<operation>/
// <case>.xml), as it sends it; throws when there is none.
std::string fixture(const std::string& operation, const std::string& fixtureCase = "default");

}  // namespace standin
