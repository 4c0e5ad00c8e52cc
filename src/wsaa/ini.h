// A profile (INI) file held as text: "[section]" lines open sections, "key=value"
// lines are entries, names compare without regard to ASCII letter case. Edits
// touch only the line they change, so the rest of the file stays byte for byte.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvel::wsaa {

class IniDocument {
 public:
  // Splits `text` into lines, each kept with its own line end.
  explicit IniDocument(std::string_view text = {});

  // Whether the section exists and holds at least one entry.
  bool hasEntries(std::string_view section) const;

  // The value of an entry, without surrounding blanks or one pair of quotes;
  // std::nullopt when the section or the key is missing.
  std::optional<std::string> get(std::string_view section, std::string_view key) const;

  // Replaces the entry's value, or adds the entry (and the section) when missing.
  void set(std::string_view section, std::string_view key, std::string_view value);

  // The whole file text.
  std::string text() const;

 private:
  struct Line {
    std::string raw;  // as in the file, line end included
    size_t section;   // ordinal of the section it belongs to, npos before the first
    bool header;      // whether it is the "[name]" line of that section
  };
  // Index of the first header line of `section`, or npos.
  size_t findSection(std::string_view section) const;
  // Index of the first entry line of `key` in the section starting at `header`, or npos.
  size_t findEntry(size_t header, std::string_view key) const;
  std::vector<Line> lines_;
  size_t sections_ = 0;
};

}  // namespace corvel::wsaa
