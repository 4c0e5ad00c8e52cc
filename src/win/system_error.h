// The system's texts for error codes, as error messages carry them.
#pragma once

#include <string>

namespace corvel::win {

// The system's text for a Win32 error code, on one line; "Error del sistema
// <code>" when the system has none.
std::string systemErrorText(unsigned long code);

// The text for `code` in the message table of `module` (an HMODULE, or null),
// else in the system's, on one line; "" when neither has one.
std::string messageTableText(unsigned long code, void* module);

}  // namespace corvel::win
