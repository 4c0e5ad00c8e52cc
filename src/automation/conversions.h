// Conversions between what COM clients see (dates as "yyyy-MM-dd" text,
// amounts as double) and the contract's value objects. They never depend on
// the user's regional settings.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "soap/xsd_types.h"

namespace corvel::automation {

// The library's own format record: the separators the conversions read and
// write, whatever the process-wide settings say. Thousands separators are
// never written and never accepted.
struct FormatSettings {
  char dateSeparator;
  char decimalSeparator;
  char thousandsSeparator;
};
inline constexpr FormatSettings XmlFormatSettings{'-', '.', ','};

// Offset of the computer's local time from UTC, in minutes, at a UTC instant
// given in seconds since 1970-01-01.
using LocalOffset = std::function<int(int64_t utcSeconds)>;

// The current year by the computer's local clock.
int currentLocalYear();

// Parses a date a client typed ("2024-03-05", "2024-3-5", " 24 - 3 - 5 ", "3-5");
// `currentYear` places two-digit years and completes month-day texts. Throws
// corvel::Error "'%s' is not a valid date".
std::unique_ptr<soap::XSDate> StrToXSDate(std::u16string_view text, int currentYear);

// The date as "yyyy-MM-dd".
std::u16string XSDateToStr(const soap::XSDate& date);

// The local date of a time stamp as "yyyy-MM-dd".
std::u16string XSDateTimeToStr(const soap::XSDateTime& stamp, const LocalOffset& localOffset);

// Reads decimal text with '.' as separator. Throws corvel::Error
// "'%s' is not a valid floating point value".
double DecimalStrToFloat(std::string_view text);

namespace messages {
inline constexpr char kNotAFiniteDecimal[] = "El valor %s no es un número decimal finito";
}  // namespace messages

// The value as messages show it: the general format with at most 15
// significant digits ("1500", "0.5", "1E-5", "1.5E15", "INF", "NAN").
std::string FloatToGeneralText(double value);

// The value as decimal text: plain notation with at most 15 significant
// digits and no exponent ("1500", "0.5", "0.00005", "1000000000000000"), which
// DecimalStrToFloat always reads back. Throws corvel::Error
// kNotAFiniteDecimal for NaN and infinities.
std::string FloatToDecimalText(double value);

// A new decimal object of class T (Importe, AlicuotaGasto, ...) holding
// FloatToDecimalText of the value; nothing is made for a value that fails.
template <class T>
std::unique_ptr<T> FloatToXSDecimal(double value) {
  std::string text = FloatToDecimalText(value);
  auto decimal = std::make_unique<T>();
  decimal->setDecimalString(std::move(text));
  return decimal;
}

// DecimalStrToFloat of the object's decimal text.
double XSDecimalToFloat(const soap::XSDecimal& decimal);

}  // namespace corvel::automation
