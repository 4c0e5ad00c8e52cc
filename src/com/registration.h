// Registration of the type library and the 40 classes, machine-wide under
// HKEY_CLASSES_ROOT or per user under HKEY_CURRENT_USER\Software\Classes.
#pragma once

#include <objbase.h>

namespace corvel::com {

// Registers the type library and every class; E_FAIL on any failure.
HRESULT registerServer(bool perUser);
// Removes what registerServer writes; E_FAIL on any failure.
HRESULT unregisterServer(bool perUser);

}  // namespace corvel::com
