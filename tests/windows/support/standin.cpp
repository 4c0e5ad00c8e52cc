#include "support/standin.h"

// windows.h first: the other Windows headers build on its types.
// clang-format off
#include <windows.h>
#include <wincrypt.h>
#include <wininet.h>
// clang-format on

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "base/utf.h"

namespace standin {
namespace {

// HINTERNET is a void pointer, hence unique_ptr<void>. A null handle is never passed to the
// deleter, so a failed open closes nothing.
struct Closer {
  void operator()(HINTERNET h) const { InternetCloseHandle(h); }
};
using Handle = std::unique_ptr<void, Closer>;

// Call it straight after the failing API call: it reads the thread's last error, which a later
// call may overwrite.
[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error("stand-in control: " + what + " failed (error " +
                           std::to_string(GetLastError()) + ")");
}

// A Windows wchar_t has 16 bits, so UTF-16 units copy across one for one, surrogate pairs
// included.
std::wstring wide(std::string_view s) {
  const std::u16string u = corvel::fromUtf8(s);
  return std::wstring(u.begin(), u.end());
}

// One plain-HTTP exchange with the control interface; returns the body.
std::string control(const wchar_t* verb, const std::string& path, const std::string& body) {
  // Direct access keeps control calls off any configured proxy. The handles are closed in reverse
  // order of declaration: request, connection, session.
  Handle session(InternetOpenW(L"standin-control", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
  if (!session) fail("InternetOpen");
  Handle connection(InternetConnectW(session.get(), L"127.0.0.1", 8080, nullptr, nullptr,
                                     INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection) fail("InternetConnect");
  // Both flags keep WinINet's cache out; a cached GET of /requests could show an earlier list.
  Handle request(HttpOpenRequestW(connection.get(), verb, wide(path).c_str(), nullptr, nullptr,
                                  nullptr, INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0));
  if (!request) fail("HttpOpenRequest");
  const wchar_t* headers = L"Content-Type: application/json\r\n";
  // A header length of -1 makes WinINet measure the null-terminated text itself.
  if (!HttpSendRequestW(request.get(), headers, static_cast<DWORD>(-1),
                        const_cast<char*>(body.data()), static_cast<DWORD>(body.size())))
    fail("HttpSendRequest " + path);
  DWORD status = 0, size = sizeof status;
  // If the query fails, status stays 0 and the check below throws.
  HttpQueryInfoW(request.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                 nullptr);
  std::string reply;
  char buffer[16384];
  DWORD read = 0;
  while (InternetReadFile(request.get(), buffer, sizeof buffer, &read) && read)
    reply.append(buffer, read);
  // Checked only after the body is read, so the error can carry the server's explanation.
  if (status != 200)
    throw std::runtime_error("stand-in control: " + path + " answered " + std::to_string(status) +
                             ": " + reply);
  return reply;
}

// Just enough JSON for the control interface's replies.
struct Json {
  // A Bool keeps its value in number, as 1 or 0.
  enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
  double number = 0;
  std::string text;
  std::vector<Json> items;
  std::map<std::string, Json> fields;

  // A missing key yields a shared Null, so lookups need no checks: an absent "port" reads as 0 and
  // absent "headers" as an empty list.
  const Json& operator[](const std::string& key) const {
    static const Json none;
    auto it = fields.find(key);
    return it == fields.end() ? none : it->second;
  }
};

// Recursive descent over a view: the text must outlive the parser.
class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  Json parse() {
    Json v = value();
    skip();
    // Only blanks may follow the value: "{} x" fails at position 3.
    if (at_ != s_.size()) error();
    return v;
  }

 private:
  [[noreturn]] void error() const {
    throw std::runtime_error("stand-in control: bad JSON at " + std::to_string(at_));
  }
  void skip() {
    while (at_ < s_.size() &&
           (s_[at_] == ' ' || s_[at_] == '\n' || s_[at_] == '\r' || s_[at_] == '\t'))
      ++at_;
  }
  // Skips blanks first, so it must not be used on the characters inside a string.
  char peek() {
    skip();
    if (at_ >= s_.size()) error();
    return s_[at_];
  }
  void expect(char c) {
    if (peek() != c) error();
    ++at_;
  }
  // Moves on only when the word matches, so value can try several in turn.
  bool literal(std::string_view word) {
    if (s_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  Json value() {
    Json v;
    const char c = peek();
    if (c == '{') {
      v.kind = Json::Object;
      ++at_;
      if (peek() == '}') return ++at_, v;
      do {
        std::string key = string();
        expect(':');
        // A repeated key keeps its last value. In the loop condition, ++at_ consumes the comma and
        // is never zero, so it doesn't end the loop.
        v.fields[key] = value();
      } while (peek() == ',' && ++at_);
      expect('}');
    } else if (c == '[') {
      v.kind = Json::Array;
      ++at_;
      if (peek() == ']') return ++at_, v;
      do v.items.push_back(value());
      while (peek() == ',' && ++at_);
      expect(']');
    } else if (c == '"') {
      v.kind = Json::String;
      v.text = string();
    } else if (literal("null")) {
    } else if (literal("true")) {
      v.kind = Json::Bool;
      v.number = 1;
    } else if (literal("false")) {
      v.kind = Json::Bool;
    } else {
      v.kind = Json::Number;
      const size_t start = at_;
      while (at_ < s_.size() &&
             std::string_view("+-.eE0123456789").find(s_[at_]) != std::string_view::npos)
        ++at_;
      // No value starts here, as at the bracket in "[1,]".
      if (start == at_) error();
      v.number = std::strtod(std::string(s_.substr(start, at_ - start)).c_str(), nullptr);
    }
    return v;
  }

  std::string string() {
    expect('"');
    std::u16string out;
    while (at_ < s_.size() && s_[at_] != '"') {
      char c = s_[at_++];
      if (c != '\\') {
        // Converts a whole run at once, so no multi-byte character is split; at_ is already past
        // the run's first byte.
        const size_t start = at_ - 1;
        while (at_ < s_.size() && s_[at_] != '"' && s_[at_] != '\\') ++at_;
        out += corvel::fromUtf8(s_.substr(start, at_ - start));
        continue;
      }
      if (at_ >= s_.size()) error();
      c = s_[at_++];
      switch (c) {
        case 'n':
          out += u'\n';
          break;
        case 'r':
          out += u'\r';
          break;
        case 't':
          out += u'\t';
          break;
        case 'b':
          out += u'\b';
          break;
        case 'f':
          out += u'\f';
          break;
        case 'u':
          if (at_ + 4 > s_.size()) error();
          out += static_cast<char16_t>(std::stoul(std::string(s_.substr(at_, 4)), nullptr, 16));
          at_ += 4;
          break;
        // The quote, backslash and slash stand for themselves.
        default:
          out += static_cast<char16_t>(c);
      }
    }
    expect('"');
    return corvel::toUtf8(out);
  }

  std::string_view s_;
  size_t at_ = 0;
};

// The first API call only measures, the second decodes and sets size to the bytes written. Empty
// text returns before either.
std::string base64Decode(const std::string& text) {
  if (text.empty()) return {};
  DWORD size = 0;
  if (!CryptStringToBinaryA(text.c_str(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64,
                            nullptr, &size, nullptr, nullptr))
    fail("base64 decoding");
  std::string bytes(size, '\0');
  if (!CryptStringToBinaryA(text.c_str(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64,
                            reinterpret_cast<BYTE*>(bytes.data()), &size, nullptr, nullptr))
    fail("base64 decoding");
  bytes.resize(size);
  return bytes;
}

// The lengths must match before b is indexed; the casts keep bytes above 0x7F valid for tolower.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

// A header sent with an empty value also gives ""; has tells the two apart.
std::string Recorded::header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (sameName(k, name)) return v;
  return {};
}

bool Recorded::has(std::string_view name) const {
  for (const auto& h : headers)
    if (sameName(h.first, name)) return true;
  return false;
}

void script(const std::string& actionJson) {
  control(L"POST", "/script", actionJson);
}

void reset() {
  control(L"POST", "/reset", "{}");
}

std::vector<Recorded> requests() {
  // The reply is a temporary that lives to the end of this statement, long enough for the parser's
  // view; the tree owns its strings.
  const Json all = Parser(control(L"GET", "/requests", "")).parse();
  std::vector<Recorded> out;
  for (const Json& r : all.items) {
    Recorded rec;
    rec.connection = static_cast<int>(r["connection"].number);
    rec.port = static_cast<int>(r["port"].number);
    rec.method = r["method"].text;
    rec.path = r["path"].text;
    rec.query = r["query"].text;
    rec.host = r["host"].text;
    rec.requestLine = r["requestLine"].text;
    // Headers stay a list of pairs, so repeated names survive; an entry without exactly two items
    // is skipped.
    for (const Json& h : r["headers"].items)
      if (h.items.size() == 2) rec.headers.emplace_back(h.items[0].text, h.items[1].text);
    rec.body = base64Decode(r["body"].text);
    out.push_back(std::move(rec));
  }
  return out;
}

std::string quote(std::string_view text) {
  std::string out = "\"";
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
      out += buffer;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// A variable set to an empty value counts as unset.
std::string env(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value)
    throw std::runtime_error(std::string(name) +
                             " is not set; run the tests through tests/harness/run-windows.sh");
  return value;
}

// Expects an absolute path: "/srv/data" becomes "Z:\srv\data".
std::string hostPath(const std::string& unixPath) {
  std::string out = "Z:" + unixPath;
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

std::string fixture(const std::string& operation, const std::string& fixtureCase) {
  const std::string path = hostPath(CORVEL_TEST_DATA_DIR "/servers/wslsp/" + operation + "/" +
                                    fixtureCase + ".xml");
  // Binary mode keeps line ends as stored, so sizes and bytes can be compared with a reply.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream body;
  body << in.rdbuf();
  // A file that cannot be opened also leaves the body empty, so one check covers both cases.
  if (body.str().empty()) throw std::runtime_error("no stand-in fixture " + path);
  return body.str();
}

}  // namespace standin
