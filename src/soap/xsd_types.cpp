/*
 * Checks and splits the text of dates and date-times. The small readers share one view and one
 * index: each consumes its part and moves the index on, so their call order is the grammar, and a
 * parse succeeds only if the index ends exactly at the end of the text. The objects are filled as
 * locals and returned only once everything has passed, so a caller never sees a half-read value.
 */
#include "soap/xsd_types.h"

#include <cstdio>

#include "soap/value_text.h"

namespace corvel::soap {

namespace {

bool isLeap(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int64_t year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeap(year) ? 29 : kDays[month - 1];
}

// Reads exactly `n` digits.
bool digits(std::string_view s, size_t& i, size_t n, int& value) {
  if (i + n > s.size()) return false;
  value = 0;
  for (size_t k = 0; k < n; ++k) {
    char c = s[i + k];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  // The index moves only after all the digits have passed, though `value` may already have been
  // overwritten on failure.
  i += n;
  return true;
}

bool literal(std::string_view s, size_t& i, char c) {
  if (i >= s.size() || s[i] != c) return false;
  ++i;
  return true;
}

// -?YYYY-MM-DD with a year of four or more digits (no extra leading zero).
bool readDate(std::string_view s, size_t& i, int& year, int& month, int& day) {
  bool negative = i < s.size() && s[i] == '-';
  if (negative) ++i;
  size_t start = i;
  int64_t y = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    // Nine digits at most keep the year within an int, also when it is negated.
    if (i - start >= 9) return false;
    y = y * 10 + (s[i++] - '0');
  }
  size_t len = i - start;
  if (len < 4 || (len > 4 && s[start] == '0')) return false;
  if (!literal(s, i, '-') || !digits(s, i, 2, month) || !literal(s, i, '-') || !digits(s, i, 2, day)) return false;
  // The month is tested first because daysInMonth uses it as a table index.
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(negative ? -y : y, month)) return false;
  year = static_cast<int>(negative ? -y : y);
  return true;
}

// Z, or +hh:mm / -hh:mm up to 14:00.
bool readZone(std::string_view s, size_t& i, std::optional<int>& offset) {
  // Nothing left means no zone: `offset` stays unset, which differs from the 0 that "Z" gives.
  if (i == s.size()) return true;
  if (s[i] == 'Z') {
    ++i;
    offset = 0;
    return true;
  }
  if (s[i] != '+' && s[i] != '-') return false;
  int sign = s[i++] == '-' ? -1 : 1, h = 0, m = 0;
  if (!digits(s, i, 2, h) || !literal(s, i, ':') || !digits(s, i, 2, m)) return false;
  if (m > 59 || h * 60 + m > 14 * 60) return false;
  // The sign applies to the whole sum, so "-03:30" gives -210 and "-00:30" keeps its minus.
  offset = sign * (h * 60 + m);
  return true;
}

}  // namespace

std::optional<XSDate> XSDate::fromYmd(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
    return std::nullopt;
  XSDate d;
  char buf[24];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
  d.text_ = buf;
  d.year_ = year, d.month_ = month, d.day_ = day;
  d.hasValue_ = true;
  return d;
}

std::optional<XSDate> XSDate::parse(std::string_view text) {
  std::string_view s = trimXmlSpace(text);
  XSDate d;
  size_t i = 0;
  std::optional<int> zone;
  if (!readDate(s, i, d.year_, d.month_, d.day_) || !readZone(s, i, zone) || i != s.size()) return std::nullopt;
  // The untrimmed text is stored, so surrounding whitespace is kept too. The zone was only
  // checked; it survives in this text alone.
  d.text_ = std::string(text);
  d.hasValue_ = true;
  return d;
}

std::optional<XSDateTime> XSDateTime::parse(std::string_view text) {
  std::string_view s = trimXmlSpace(text);
  XSDateTime t;
  size_t i = 0;
  if (!readDate(s, i, t.year_, t.month_, t.day_) || !literal(s, i, 'T') || !digits(s, i, 2, t.hour_) ||
      !literal(s, i, ':') || !digits(s, i, 2, t.minute_) || !literal(s, i, ':') || !digits(s, i, 2, t.second_))
    return std::nullopt;
  if (i < s.size() && s[i] == '.') {
    ++i;
    size_t start = i;
    int32_t ns = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
      if (i - start < 9) ns = ns * 10 + (s[i] - '0');
    if (i == start) return std::nullopt;
    for (size_t k = i - start; k < 9; ++k) ns *= 10;
    t.nanosecond_ = ns;
  }
  if (!readZone(s, i, t.offset_) || i != s.size()) return std::nullopt;
  // 24:00:00 is accepted as the end of the day; the hour stays 24 and the date is not moved on.
  bool endOfDay = t.hour_ == 24 && t.minute_ == 0 && t.second_ == 0 && t.nanosecond_ == 0;
  if ((t.hour_ > 23 && !endOfDay) || t.minute_ > 59 || t.second_ > 59) return std::nullopt;
  t.text_ = std::string(text);
  t.hasValue_ = true;
  return t;
}

}  // namespace corvel::soap
