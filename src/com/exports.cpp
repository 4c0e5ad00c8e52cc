// The five exports through which COM finds, creates, registers and unloads the classes.
#include <objbase.h>

#include <cwchar>

#include "com/class_factory.h"
#include "com/module.h"
#include "com/registration.h"

using namespace corvel::com;

extern "C" {

HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  return getClassObject(clsid, iid, out);
}

HRESULT STDAPICALLTYPE DllCanUnloadNow() {
  if (!canUnload()) return S_FALSE;
  // Nothing of ours lives: let go of the type information before COM unloads us.
  releaseTypeInfo();
  return S_OK;
}

HRESULT STDAPICALLTYPE DllRegisterServer() {
  return registerServer(false);
}

HRESULT STDAPICALLTYPE DllUnregisterServer() {
  return unregisterServer(false);
}

HRESULT STDAPICALLTYPE DllInstall(BOOL install, LPCWSTR commandLine) {
  bool perUser = commandLine && _wcsicmp(commandLine, L"user") == 0;
  if (!install) return unregisterServer(perUser);
  HRESULT hr = registerServer(perUser);
  if (FAILED(hr)) unregisterServer(perUser);
  return hr;
}

}  // extern "C"
