// Helpers of the COM tests: COM initialised for the whole run, the DLL's
// exports, BSTR and error-information checks.
#pragma once

// clang-format off
#include <windows.h>  // first: the other Windows headers need it
// clang-format on
#include <gtest/gtest.h>
#include <oleauto.h>

#include <string>

#include "win_paths.h"

namespace corvel::test {

class ComEnvironment : public testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
  void TearDown() override { CoUninitialize(); }
};

// The five exports of the DLL, loaded once by path.
struct Exports {
  using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
  using NoArgs = HRESULT(WINAPI*)();
  using Install = HRESULT(WINAPI*)(BOOL, LPCWSTR);

  HMODULE module = nullptr;
  GetClassObject getClassObject = nullptr;
  NoArgs canUnloadNow = nullptr;
  NoArgs registerServer = nullptr;
  NoArgs unregisterServer = nullptr;
  Install install = nullptr;

  static const Exports& get() {
    static const Exports e = load();
    return e;
  }

 private:
  template <class Fn>
  static Fn proc(HMODULE m, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(m, name)));
  }
  static Exports load() {
    Exports e;
    e.module = LoadLibraryW(dllPath().c_str());
    if (!e.module) return e;
    e.getClassObject = proc<GetClassObject>(e.module, "DllGetClassObject");
    e.canUnloadNow = proc<NoArgs>(e.module, "DllCanUnloadNow");
    e.registerServer = proc<NoArgs>(e.module, "DllRegisterServer");
    e.unregisterServer = proc<NoArgs>(e.module, "DllUnregisterServer");
    e.install = proc<Install>(e.module, "DllInstall");
    return e;
  }
};

inline std::wstring text(BSTR b) {
  return b ? std::wstring(b, SysStringLen(b)) : std::wstring();
}

// The thread's error information, taken (and so cleared) by the check.
struct ErrorInfoSeen {
  bool present = false;
  GUID guid = {};
  std::wstring source, description;
};

inline ErrorInfoSeen takeErrorInfo() {
  ErrorInfoSeen seen;
  IErrorInfo* info = nullptr;
  if (GetErrorInfo(0, &info) != S_OK || !info) return seen;
  seen.present = true;
  BSTR b = nullptr;
  info->GetGUID(&seen.guid);
  if (SUCCEEDED(info->GetSource(&b))) seen.source = text(b);
  SysFreeString(b);
  b = nullptr;
  if (SUCCEEDED(info->GetDescription(&b))) seen.description = text(b);
  SysFreeString(b);
  info->Release();
  return seen;
}

// The library's messages as COM clients receive them.
inline const std::wstring kNotAvailable = L"Operaci\u00f3n no disponible en esta versi\u00f3n";
inline const std::wstring kWrapsNothing =
    L"El objeto no contiene datos: los objetos de Corvel se obtienen de Corvel.wslsp";

}  // namespace corvel::test
