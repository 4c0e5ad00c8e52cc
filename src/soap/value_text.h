// Wire texts of scalar values: locale-independent, exact, and fast.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvel::soap {

enum class ParseStatus { Ok, Invalid, OutOfRange };

// Appends `value` in decimal, with a leading '-' when negative.
void appendInteger(std::string& out, int64_t value);

// Appends `value` in the general format with at most 15 significant digits:
// "21", "10.5", "0.0001", "5E-5", "1.5E16", "NaN", "INF", "-INF".
void appendFloat(std::string& out, double value);

// Appends finite `value` as xs:decimal: plain notation, never an exponent,
// with at most 15 significant digits: "21", "-12.345", "0.00005",
// "1000000000000000". Where the nearest such number lies beyond the largest
// double, the next one toward zero, so that every text reads back.
void appendDecimal(std::string& out, double value);

// Parses an integer (optional sign, digits, surrounding XML whitespace) that
// must lie in [min, max].
ParseStatus parseInteger(std::string_view text, int64_t min, int64_t max, int64_t& value);

// Parses "INF", "-INF", "NaN" (any case) or a decimal number with '.'.
ParseStatus parseDouble(std::string_view text, double& value);
// The same for a 32-bit float, rounded once from the text.
ParseStatus parseSingle(std::string_view text, float& value);

// Appends the Base64 encoding of `bytes` (no line breaks).
void appendBase64(std::string& out, std::span<const uint8_t> bytes);

// Decodes Base64, skipping XML whitespace; false for any other character or
// a bad length or padding.
bool decodeBase64(std::string_view text, std::vector<uint8_t>& out);

// `text` without leading and trailing XML whitespace.
std::string_view trimXmlSpace(std::string_view text);

}  // namespace corvel::soap
