// Paths of the build as Windows programs under Wine see them.
#pragma once

#include <string>

namespace corvel::test {

// A Unix path of the build tree as a Wine path on drive Z:.
inline std::wstring winePath(const char* unixPath) {
  std::wstring out = L"Z:";
  for (const char* c = unixPath; *c; ++c)
    out.push_back(*c == '/' ? L'\\' : static_cast<wchar_t>(*c));
  return out;
}

// The Corvel.dll under test.
inline std::wstring dllPath() {
  return winePath(CORVEL_DLL_PATH);
}

}  // namespace corvel::test
