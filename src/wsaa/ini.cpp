/*
 * Keeps a profile as a list of raw lines, each tagged with the ordinal of its section, and parses
 * a line again whenever it is looked at. Lookups find the header line first and then scan forward
 * while the ordinal stays the same. Joining the raw lines gives the file back, so whatever an edit
 * does not touch keeps its spacing, comments and line ends.
 */
#include "wsaa/ini.h"

#include "base/text.h"

namespace corvel::wsaa {
namespace {

constexpr size_t npos = std::string::npos;

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() &&
         (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
    s.remove_suffix(1);
  }
  return s;
}


// The name of a "[name]" line, or nullopt for any other line.
std::optional<std::string_view> headerName(std::string_view raw) {
  std::string_view s = trim(raw);
  if (s.empty() || s.front() != '[') return std::nullopt;
  // Searches from the right, so "[a]b]" is named "a]b" and text after the last bracket is ignored.
  const size_t close = s.rfind(']');
  if (close == npos || close == 0) return std::nullopt;
  return trim(s.substr(1, close - 1));
}

// Key and value of a "key=value" line, or nullopt for blank lines, comments
// and headers.
std::optional<std::pair<std::string_view, std::string_view>> entry(std::string_view raw) {
  std::string_view s = trim(raw);
  if (s.empty() || s.front() == ';' || s.front() == '[') return std::nullopt;
  // Splits at the first equals sign: "a=b=c" has the key "a" and the value "b=c".
  const size_t eq = s.find('=');
  if (eq == npos) return std::nullopt;
  return std::pair{trim(s.substr(0, eq)), trim(s.substr(eq + 1))};
}

// Returns literals rather than views into the line, so the result stays valid when that line is
// overwritten.
std::string_view lineEnd(std::string_view raw) {
  if (raw.ends_with("\r\n")) return "\r\n";
  if (raw.ends_with("\n")) return "\n";
  return "";
}

}  // namespace

IniDocument::IniDocument(std::string_view text) {
  // Lines before the first header keep npos and thus belong to no section.
  size_t section = npos;
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    // Counts the newline in, so the raw pieces add up to exactly the input.
    const size_t len = nl == npos ? text.size() : nl + 1;
    std::string_view raw = text.substr(0, len);
    const bool header = headerName(raw).has_value();
    // A repeated name still gets a new ordinal, which keeps the two sections apart.
    if (header) section = sections_++;
    lines_.push_back({std::string(raw), section, header});
    text.remove_prefix(len);
  }
}

size_t IniDocument::findSection(std::string_view section) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    // The first match wins, so entries under a later header of the same name are not found. The
    // dereference relies on header being set only where headerName gave a value.
    if (lines_[i].header && equalsNoCase(*headerName(lines_[i].raw), section)) return i;
  }
  return npos;
}

size_t IniDocument::findEntry(size_t header, std::string_view key) const {
  // The next header carries a new ordinal, which ends the scan.
  for (size_t i = header + 1; i < lines_.size() && lines_[i].section == lines_[header].section;
       ++i) {
    auto e = entry(lines_[i].raw);
    if (e && equalsNoCase(e->first, key)) return i;
  }
  return npos;
}

bool IniDocument::hasEntries(std::string_view section) const {
  const size_t header = findSection(section);
  if (header == npos) return false;
  for (size_t i = header + 1; i < lines_.size() && lines_[i].section == lines_[header].section;
       ++i) {
    if (entry(lines_[i].raw)) return true;
  }
  return false;
}

std::optional<std::string> IniDocument::get(std::string_view section, std::string_view key) const {
  const size_t header = findSection(section);
  if (header == npos) return std::nullopt;
  const size_t at = findEntry(header, key);
  if (at == npos) return std::nullopt;
  std::string_view value = entry(lines_[at].raw)->second;
  // Needs two characters, so a value that is a single quote mark is returned as it is.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value);
}

void IniDocument::set(std::string_view section, std::string_view key, std::string_view value) {
  std::string line;
  line.reserve(key.size() + value.size() + 3);
  line.append(key).append("=").append(value);

  size_t header = findSection(section);
  if (header == npos) {
    // Without a line end here the new header would run on in the file's last line.
    if (!lines_.empty() && lineEnd(lines_.back().raw).empty()) lines_.back().raw += "\r\n";
    const size_t ordinal = sections_++;
    std::string header = "[";
    header.append(section).append("]\r\n");
    lines_.push_back({std::move(header), ordinal, true});
    lines_.push_back({line + "\r\n", ordinal, false});
    return;
  }
  const size_t at = findEntry(header, key);
  if (at != npos) {
    const std::string_view eol = lineEnd(lines_[at].raw);
    // The whole line is rebuilt, so the key takes the caller's spelling and any blanks around the
    // equals sign go.
    lines_[at].raw = line.append(eol.empty() ? "\r\n" : eol);
    return;
  }
  // After the section's last entry, so blank lines and comments that close it stay last.
  size_t after = header;
  // With no entries in the section, the new line goes right below the header.
  for (size_t i = header + 1; i < lines_.size() && lines_[i].section == lines_[header].section;
       ++i) {
    if (entry(lines_[i].raw)) after = i;
  }
  if (lineEnd(lines_[after].raw).empty()) lines_[after].raw += "\r\n";
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(after) + 1,
                {line + "\r\n", lines_[header].section, false});
}

std::string IniDocument::text() const {
  size_t size = 0;
  for (const Line& l : lines_) size += l.raw.size();
  std::string out;
  out.reserve(size);
  for (const Line& l : lines_) out += l.raw;
  return out;
}

}  // namespace corvel::wsaa
