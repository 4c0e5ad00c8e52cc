// Puts the whole process (C and C++ locales) into a locale whose decimal
// separator is ',' for the life of the object, building it with localedef
// when the system has none.
#pragma once

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <string>

#include <unistd.h>

namespace corvel::testing {

class CommaLocale {
 public:
  CommaLocale() {
    if (!std::setlocale(LC_ALL, kName)) {
      // A folder of this process's own: tests running side by side would
      // otherwise read a locale another one is still writing.
      dir_ = std::filesystem::temp_directory_path() /
             ("corvel-locales-" + std::to_string(getpid()));
      std::filesystem::create_directories(dir_);
      std::string command =
          "localedef -i es_AR -f UTF-8 '" + (dir_ / kName).string() + "' >/dev/null 2>&1";
      (void)std::system(command.c_str());
      setenv("LOCPATH", dir_.c_str(), 1);
    }
    active_ = std::setlocale(LC_ALL, kName) != nullptr;
    if (active_) std::locale::global(std::locale(kName));
  }
  ~CommaLocale() {
    std::setlocale(LC_ALL, "C");
    std::locale::global(std::locale::classic());
    if (!dir_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(dir_, ignored);
    }
  }
  // Whether the locale is in force and really uses ','.
  bool active() const { return active_ && *std::localeconv()->decimal_point == ','; }

 private:
  static constexpr const char* kName = "es_AR.UTF-8";
  bool active_ = false;
  std::filesystem::path dir_;
};

}  // namespace corvel::testing
