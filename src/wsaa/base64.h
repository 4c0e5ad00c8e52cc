// Base64 with the standard alphabet and "=" padding, as CMS messages, PEM
// bodies and protected cache values use it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvel::wsaa {

// One line, no line breaks: 4 characters for every 3 bytes or part of them.
std::string base64Encode(std::string_view bytes);

// Decodes `text`, skipping ASCII whitespace; wrong characters, padding in the
// middle or a length that is not a multiple of 4 give std::nullopt.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace corvel::wsaa
