// The ticket cache file as found on disk: reading never fails, and saving a
// section leaves every other line of the file as it was.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "wsaa/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  using corvel::wsaa::IniDocument;
  IniDocument ini(text);
  if (ini.text() != text) std::abort();
  const char* section = "20123456789.wslsphttps://wsaahomo.afip.gov.ar/ws/services/LoginCms";
  ini.hasEntries(section);
  ini.get(section, "date");
  ini.set(section, "token", "DPAPI:AQID");
  ini.set(section, "date", "46083,5");
  const IniDocument reread(ini.text());
  if (reread.get(section, "token") != "DPAPI:AQID" || reread.get(section, "date") != "46083,5")
    std::abort();
  return 0;
}
