#include "com/dispatch_names.h"

#include "com/corvel_tlb.h"

namespace corvel::com {
namespace {

#include "com/dispatch_names.inc"

static_assert(sizeof(kDispatchNames) / sizeof(kDispatchNames[0]) == kClassCount);

// The ASCII upper case of c; anything outside ASCII becomes 0, which no name holds.
char foldChar(OLECHAR c) {
  if (c >= 0x80) return 0;
  return static_cast<char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
}

// True when `name` is `upper` without regard to case.
bool sameName(const OLECHAR* name, const char* upper) {
  for (; *upper; ++name, ++upper)
    if (foldChar(*name) != *upper) return false;
  return *name == 0;
}

// The row of `name` in `table`, or null. The hash is the generator's.
const DispatchName* findName(const DispatchNameTable& table, const OLECHAR* name) {
  if (!name) return nullptr;
  uint32_t h = table.seed;
  for (const OLECHAR* c = name; *c; ++c) {
    char folded = foldChar(*c);
    if (!folded) return nullptr;
    h = (h ^ static_cast<unsigned char>(folded)) * 0x01000193u;
  }
  int row = table.slots[h >> table.shift];
  if (row < 0 || !sameName(name, table.rows[row].name)) return nullptr;
  return &table.rows[row];
}

DISPID paramPosition(const DispatchName& member, const OLECHAR* name) {
  if (name)
    for (unsigned i = 0; i < member.paramCount; ++i)
      if (sameName(name, kDispatchParams[member.firstParam + i])) return static_cast<DISPID>(i);
  return DISPID_UNKNOWN;
}

}  // namespace

HRESULT dispatchIdsOfNames(int index, LPOLESTR* names, UINT count, DISPID* ids) {
  if (index < 0 || index >= kClassCount) return E_INVALIDARG;
  if (count == 0) return S_OK;
  if (!names || !ids) return E_POINTER;
  const DispatchName* member = findName(kDispatchNames[index], names[0]);
  if (!member) {
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  ids[0] = member->id;
  HRESULT hr = S_OK;
  for (UINT i = 1; i < count; ++i)
    if ((ids[i] = paramPosition(*member, names[i])) == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  return hr;
}

}  // namespace corvel::com
