// UTF-8 <-> UTF-16 conversions between the contract's texts (UTF-16, as COM
// hands them over) and the wire (UTF-8).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvel {

// UTF-16 to UTF-8. A lone surrogate yields std::nullopt, and `badAt` (if given)
// receives its index.
std::optional<std::string> tryToUtf8(std::u16string_view text, size_t* badAt = nullptr);

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string toUtf8(std::u16string_view text);

// UTF-8 to UTF-16. Malformed sequences yield std::nullopt.
std::optional<std::u16string> tryFromUtf8(std::string_view text);

// UTF-8 to UTF-16; malformed sequences become U+FFFD.
std::u16string fromUtf8(std::string_view text);

}  // namespace corvel
