// Puts the whole process (C and C++ locales) into a locale whose decimal
// separator is ',' for the life of the object, building it with localedef
// when the system has none.
#pragma once

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <string>

namespace corvel::testing {

class CommaLocale {
 public:
  CommaLocale() {
    if (!std::setlocale(LC_ALL, kName)) {
      auto dir = std::filesystem::temp_directory_path() / "corvel-locales";
      std::filesystem::create_directories(dir);
      std::string command = "localedef -i es_AR -f UTF-8 '" + (dir / kName).string() + "' >/dev/null 2>&1";
      (void)std::system(command.c_str());
      setenv("LOCPATH", dir.c_str(), 1);
    }
    active_ = std::setlocale(LC_ALL, kName) != nullptr;
    if (active_) std::locale::global(std::locale(kName));
  }
  ~CommaLocale() {
    std::setlocale(LC_ALL, "C");
    std::locale::global(std::locale::classic());
  }
  // Whether the locale is in force and really uses ','.
  bool active() const { return active_ && *std::localeconv()->decimal_point == ','; }

 private:
  static constexpr const char* kName = "es_AR.UTF-8";
  bool active_ = false;
};

}  // namespace corvel::testing
