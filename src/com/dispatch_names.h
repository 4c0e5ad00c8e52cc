// IDispatch::GetIDsOfNames for the library's interfaces, from tables that
// tools/com_gen.py generates out of the identity table: late-bound clients
// such as VBScript ask for a member's id on every call, so a lookup costs one
// hash of the name and one comparison, whatever the member and the interface.
#pragma once

#include <oaidl.h>

#include <cstdint>

namespace corvel::com {

// One name an interface's dispatch view answers: a member, or one of the
// seven of IUnknown and IDispatch that it holds first.
struct DispatchName {
  const char* name;     // upper-case ASCII
  DISPID id;
  uint16_t firstParam;  // into kDispatchParams
  uint8_t paramCount;
};

// An interface's names: a slot of `slots` per hash value, holding the row of
// the name with that hash or -1.
struct DispatchNameTable {
  const DispatchName* rows;
  const signed char* slots;
  unsigned shift;
  uint32_t seed;
};

// Resolves names[0] as a member of class `index`'s interface and names[1..]
// as that member's parameters (their positions), without regard to case.
// Names not found get DISPID_UNKNOWN and make the result DISP_E_UNKNOWNNAME.
HRESULT dispatchIdsOfNames(int index, LPOLESTR* names, UINT count, DISPID* ids);

}  // namespace corvel::com
