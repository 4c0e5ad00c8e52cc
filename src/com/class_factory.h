// The 40 class factories, one per class of the table, multi-instance.
#pragma once

#include <objbase.h>

namespace corvel::com {

// The factory of the class with this CLSID answering `iid`; CLASS_E_CLASSNOTAVAILABLE
// with a null `out` for an unknown CLSID.
HRESULT getClassObject(REFCLSID clsid, REFIID iid, void** out);

}  // namespace corvel::com
