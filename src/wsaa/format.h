// Number texts under an explicit format settings record. The library never
// reads or changes process-wide settings; callers pass the record in force.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvel::wsaa {

struct FormatSettings {
  char decimalSeparator = '.';
};

// The settings a login runs under when the entry object starts it.
inline constexpr FormatSettings kLoginFormatSettings{','};

// General format with at most 15 significant digits, no thousands separator:
// 20123456789 as "20123456789", 46017.5 as "46017,5" under ','.
std::string formatFloat(double value, const FormatSettings& settings);

// The inverse: blanks around, a sign, digits with the settings' decimal
// separator and an optional exponent; anything else gives std::nullopt.
std::optional<double> parseFloat(std::string_view text, const FormatSettings& settings);

}  // namespace corvel::wsaa
