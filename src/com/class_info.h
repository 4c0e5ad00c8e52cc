// The table of the library's 40 classes, in type-library order.
#pragma once

#include <objbase.h>

#include "com/corvel_tlb.h"

namespace corvel::com {

struct ClassInfo {
  int index;              // position among the coclasses of the type library
  const wchar_t* name;    // coclass name
  const wchar_t* progId;  // "Corvel." + coclass name
  const CLSID& clsid;
  const IID& iid;              // default interface; also the GUID of its error information
  const wchar_t* description;  // the coclass's help string, often empty
  // Builds an object for a client: the factory's CreateInstance after its checks.
  HRESULT (*create)(IUnknown* outer, REFIID iid, void** out);
};

extern const ClassInfo kClasses[kClassCount];

// The class with this CLSID, or null.
const ClassInfo* findClass(REFCLSID clsid);

}  // namespace corvel::com
