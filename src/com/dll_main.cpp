// DllMain only records the module handle: the type library and everything
// else load when first needed, outside the loader lock.
#include <windows.h>

#include "com/module.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) corvel::com::setModuleHandle(instance);
  return TRUE;
}
