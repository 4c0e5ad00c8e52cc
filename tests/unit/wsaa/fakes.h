// In-memory stand-ins for the operating system services of the login.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "soap/transport.h"
#include "wsaa/clock.h"
#include "wsaa/platform.h"

namespace corvel::wsaa::testing {

class FakeFiles : public CacheFiles {
 public:
  std::optional<std::string> read(const std::string& path) override {
    ++reads;
    auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return it->second;
  }
  // Hands change the present content, or nullopt for an unknown path, and stores what it returns.
  // With failWrites set it throws before calling change, so files stays as it was. It goes through
  // read, so an update also adds one to reads.
  void update(
      const std::string& path,
      const std::function<std::string(const std::optional<std::string>&)>& change) override {
    if (failWrites) throw Error("Unable to write to " + path);
    files[path] = change(read(path));
  }
  std::map<std::string, std::string> files;
  bool failWrites = false;
  int reads = 0;
};

// Reversible and recognisable: "sealed(" + text + ")"; anything else does not unseal.
class FakeProtector : public Protector {
 public:
  std::string protect(std::string_view clear) override {
    if (fail) throw Error("protect failed");
    return "sealed(" + std::string(clear) + ")";
  }
  std::optional<std::string> unprotect(std::string_view sealed) override {
    if (!sealed.starts_with("sealed(") || !sealed.ends_with(")")) return std::nullopt;
    // The 8 is the seven characters of "sealed(" plus the closing bracket: "sealed(abc)" has 11,
    // leaving 3. The checks above guarantee at least 8, so the subtraction cannot wrap.
    return std::string(sealed.substr(7, sealed.size() - 8));
  }
  bool fail = false;
};

class FakeClock : public Clock {
 public:
  // The second value is local time, here 14:05:09.250. Tests move the clock by changing utcMs.
  Moment now() override { return {utcMs, utcMs + offsetMs}; }
  int64_t utcMs = 1772471109250;  // 2026-03-02 17:05:09.250 UTC
  int64_t offsetMs = -3 * kMsPerHour;
};

class FakeSigner : public TicketSigner {
 public:
  std::string sign(const std::string& certificatePath, const std::string& keyPath,
                   std::string_view content) override {
    // Recorded before the failure is thrown, so refused signings are counted too.
    calls.push_back({certificatePath, keyPath, std::string(content)});
    if (failure) throw Error(*failure);
    return "Q01T";
  }
  struct Call {
    std::string certificate, key, content;
  };
  std::vector<Call> calls;
  std::optional<std::string> failure;
};

class FakeTransport : public soap::Transport {
 public:
  soap::HttpResponse post(const soap::HttpRequest& request,
                          const soap::TransportOptions& options) override {
    // Request and options are kept even when the post then fails.
    requests.push_back(request);
    lastOptions = options;
    if (failure) throw soap::TransportError(*failure);
    return reply;
  }
  std::vector<soap::HttpRequest> requests;
  soap::TransportOptions lastOptions;
  // Successful by default; a test may replace the status or body before any post.
  soap::HttpResponse reply{200, "OK", "text/xml; charset=utf-8", ""};
  std::optional<std::string> failure;
};

}  // namespace corvel::wsaa::testing
