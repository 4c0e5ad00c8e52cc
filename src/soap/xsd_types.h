// Value objects of XML Schema types that contract members hold by reference:
// dates, date-times and decimals. Each keeps the text it goes onto the wire
// with, so a value read from a reply is kept exactly as the server wrote it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvel::soap {

// xsd:date. A default-constructed object holds no date and is written as
// "0001-01-01".
class XSDate {
 public:
  XSDate() = default;
  // A date from its parts, written as "yyyy-MM-dd"; year 1 to 9999 and a day
  // that exists, else std::nullopt.
  static std::optional<XSDate> fromYmd(int year, int month, int day);
  // Parses an xsd:date ("2024-03-05", with an optional zone "Z" or "-03:00"),
  // keeping the text as given; std::nullopt when it is not one.
  static std::optional<XSDate> parse(std::string_view text);

  // Whether the object holds a date at all.
  bool hasValue() const noexcept { return hasValue_; }
  // The date's parts (0 when it holds none).
  int year() const noexcept { return year_; }
  int month() const noexcept { return month_; }
  int day() const noexcept { return day_; }
  // The text written to the wire.
  std::string_view text() const noexcept { return hasValue_ ? std::string_view(text_) : "0001-01-01"; }

 private:
  std::string text_;
  int year_ = 0, month_ = 0, day_ = 0;
  bool hasValue_ = false;
};

// xsd:dateTime, with the UTC offset it carried (none for a local time).
class XSDateTime {
 public:
  XSDateTime() = default;
  // Parses an xsd:dateTime ("2024-03-05T23:30:00", optional fraction and
  // zone), keeping the text as given; std::nullopt when it is not one.
  static std::optional<XSDateTime> parse(std::string_view text);

  // Whether the object holds a date and time at all.
  bool hasValue() const noexcept { return hasValue_; }
  // The parts as written (no zone applied).
  int year() const noexcept { return year_; }
  int month() const noexcept { return month_; }
  int day() const noexcept { return day_; }
  int hour() const noexcept { return hour_; }
  int minute() const noexcept { return minute_; }
  int second() const noexcept { return second_; }
  // Fraction of the second in nanoseconds.
  int32_t nanosecond() const noexcept { return nanosecond_; }
  // Offset from UTC in minutes, std::nullopt when the text carried no zone.
  std::optional<int> utcOffsetMinutes() const noexcept { return offset_; }
  // The text written to the wire.
  std::string_view text() const noexcept {
    return hasValue_ ? std::string_view(text_) : "0001-01-01T00:00:00";
  }

 private:
  std::string text_;
  int year_ = 0, month_ = 0, day_ = 0, hour_ = 0, minute_ = 0, second_ = 0;
  int32_t nanosecond_ = 0;
  std::optional<int> offset_;
  bool hasValue_ = false;
};

// xsd:decimal held as its decimal text, written and read unchanged and
// unchecked; the contract's decimal classes derive from it and add nothing.
class XSDecimal {
 public:
  XSDecimal() = default;
  explicit XSDecimal(std::string text) : text_(std::move(text)) {}
  // The decimal text ('.' as separator), "" when never set.
  const std::string& decimalString() const noexcept { return text_; }
  // Replaces the decimal text.
  void setDecimalString(std::string text) { text_ = std::move(text); }

 private:
  std::string text_;
};

}  // namespace corvel::soap
