// Small Windows services of the login: the clock, the module's own location
// and file reading with the texts the caller sees.
#pragma once

#include <string>

#include "wsaa/clock.h"
#include "wsaa/key_files.h"
#include "wsaa/login_client.h"

namespace corvel::win {

class WindowsClock final : public wsaa::Clock {
 public:
  // The system time and the same instant on the local wall clock.
  wsaa::Moment now() override;
};

// Folder (with its trailing backslash) and file name of the module this code
// is linked into: the DLL, or a test program.
wsaa::ModuleLocation currentModuleLocation();

// A UTF-8 path as the wide-character API takes it.
std::wstring widePath(const std::string& utf8);

// The whole file, into wiped storage; throws corvel::Error
// "Cannot open file "<full path>". <system text>".
wsaa::SecretBytes readWholeFile(const std::string& path);

}  // namespace corvel::win
