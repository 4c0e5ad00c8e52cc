// Builds Corvel.tlb through ICreateTypeLib2, so that the type infos come in the
// order of the identity table: each interface, then its coclass. widl cannot
// keep that order. Run at build time under Wine: typelib_builder OUT.tlb
// clang-format off
#include <windows.h>  // first: the other Windows headers need it
// clang-format on
#include <oaidl.h>
#include <oleauto.h>

#include <cstdio>
#include <cwchar>
#include <iterator>
#include <vector>

#include "rows.h"

namespace {

#include "com/typelib_input.inc"

constexpr int kInterfaceCount = std::size(kInterfaces);

// stdole2.tlb, which provides IDispatch and the automation boolean alias.
const GUID kStdoleLibid = {
    0x00020430, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const GUID kStdoleBool = {
    0xBF030644, 0x9069, 0x101B, {0xAE, 0x2D, 0x08, 0x00, 0x2B, 0x2E, 0xC7, 0x13}};

// Holds the pointer, not a copy of the text, so what must outlive the throw; the callers pass
// string literals.
struct Failure {
  const char* what;
  HRESULT hr;
};

// FAILED is true for negative codes only, so success codes such as S_FALSE pass.
void check(HRESULT hr, const char* what) {
  if (FAILED(hr)) throw Failure{what, hr};
}

GUID guid(const wchar_t* text) {
  GUID g;
  check(CLSIDFromString(text, &g), "CLSIDFromString");
  return g;
}

// Owns one COM reference and releases it on scope exit, also when check throws. Do not copy a Ref:
// both copies would release the same pointer.
template <class T>
struct Ref {
  T* p = nullptr;
  ~Ref() {
    if (p) p->Release();
  }
  T* operator->() const { return p; }
  // For out parameters. It does not release a pointer already held, so use it on an empty Ref
  // only.
  T** put() { return &p; }
};

// Type descriptions of one function's parameters; nested pointer levels live in
// `pointers`, which is sized up front so that addresses stay put.
struct ParamTypes {
  std::vector<ELEMDESC> elems;
  std::vector<TYPEDESC> pointers;
};

class Builder {
 public:
  // If a step throws, ~Builder does not run, but lib_ and stdole_ are already constructed members
  // and release themselves.
  explicit Builder(const wchar_t* path) {
    check(CreateTypeLib2(SYS_WIN64, path, lib_.put()), "CreateTypeLib2");
    check(lib_->SetName(const_cast<LPOLESTR>(kLibrary.name)), "SetName");
    check(lib_->SetGuid(guid(kLibrary.libid)), "SetGuid");
    check(lib_->SetVersion(kLibrary.major, kLibrary.minor), "SetVersion");
    check(lib_->SetLcid(kLibrary.lcid), "SetLcid");
    check(LoadRegTypeLib(kStdoleLibid, 2, 0, 0, stdole_.put()), "LoadRegTypeLib(stdole2)");
  }

  void build() {
    // Create every type info first, in order, so that any interface can refer to any other.
    interfaces_.resize(kInterfaceCount);
    // The new entries are null, so after a failure halfway the destructor skips those not yet
    // created.
    coclasses_.resize(kInterfaceCount);
    // Row i yields type infos 2i (interface) and 2i + 1 (coclass); row 2 gives 4 and 5.
    for (int i = 0; i < kInterfaceCount; ++i) {
      const InterfaceRow& row = kInterfaces[i];
      check(lib_->CreateTypeInfo(const_cast<LPOLESTR>(row.name), TKIND_INTERFACE, &interfaces_[i]),
            "CreateTypeInfo");
      check(lib_->CreateTypeInfo(const_cast<LPOLESTR>(row.coclass), TKIND_COCLASS, &coclasses_[i]),
            "CreateTypeInfo");
    }
    for (int i = 0; i < kInterfaceCount; ++i) buildInterface(i);
    for (int i = 0; i < kInterfaceCount; ++i) buildCoclass(i);
    for (int i = 0; i < kInterfaceCount; ++i) {
      // Layout waits until every function and implemented interface has been added.
      check(interfaces_[i]->LayOut(), "LayOut(interface)");
      check(coclasses_[i]->LayOut(), "LayOut(coclass)");
      // Wine's LayOut also marks a coclass dispatchable; ours are creatable, nothing more.
      check(coclasses_[i]->SetTypeFlags(TYPEFLAG_FCANCREATE), "SetTypeFlags");
    }
    check(lib_->SaveAllChanges(), "SaveAllChanges");
  }

  // The body runs before the members are destroyed, so the type infos are released first, then
  // stdole_, then lib_.
  ~Builder() {
    for (auto* p : interfaces_)
      if (p) p->Release();
    for (auto* p : coclasses_)
      if (p) p->Release();
  }

 private:
  // The returned handle has meaning only inside from, so each type info that mentions a target
  // needs its own.
  HREFTYPE refTo(ICreateTypeInfo* from, ITypeInfo* target) {
    HREFTYPE ref;
    check(from->AddRefTypeInfo(target, &ref), "AddRefTypeInfo");
    return ref;
  }

  HREFTYPE refToStdole(ICreateTypeInfo* from, const GUID& g) {
    Ref<ITypeInfo> info;
    check(stdole_->GetTypeInfoOfGuid(g, info.put()), "GetTypeInfoOfGuid(stdole2)");
    return refTo(from, info.p);
  }

  // AddRefTypeInfo takes an ITypeInfo, while the builder holds the ICreateTypeInfo side of the
  // same object. The index may point to a later row, since build() creates all of them beforehand.
  HREFTYPE refToInterface(ICreateTypeInfo* from, int index) {
    Ref<ITypeInfo> info;
    check(interfaces_[index]->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(info.put())),
          "QueryInterface");
    return refTo(from, info.p);
  }

  // Fills in the value type at the end of any pointer chain; the caller builds the pointers.
  // User-defined types need owner because their handle belongs to it.
  void setBase(TYPEDESC& t, ICreateTypeInfo* owner, const ParamRow& p) {
    switch (p.type) {
      case Type::Long:
        t.vt = VT_I4;
        break;
      case Type::Double:
        t.vt = VT_R8;
        break;
      case Type::Bstr:
        t.vt = VT_BSTR;
        break;
      case Type::Bool:
        t.vt = VT_USERDEFINED;
        t.hreftype = refToStdole(owner, kStdoleBool);
        break;
      case Type::Interface:
        t.vt = VT_USERDEFINED;
        t.hreftype = refToInterface(owner, p.iface);
        break;
    }
  }

  void buildInterface(int i) {
    const InterfaceRow& row = kInterfaces[i];
    ICreateTypeInfo* info = interfaces_[i];
    check(info->SetGuid(guid(row.iid)), "SetGuid");
    check(info->SetTypeFlags(TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE),
          "SetTypeFlags");
    // An empty string means no help text. The pointer is read here, so it must not be null.
    if (*row.helpInterface)
      check(info->SetDocString(const_cast<LPOLESTR>(row.helpInterface)), "SetDocString");
    check(info->AddImplType(0, refToStdole(info, IID_IDispatch)), "AddImplType(IDispatch)");

    // Each interface owns a run of kFunctions, and each function a run of kParams. The position f
    // is also the vtable order, so the rows must follow the order of the methods.
    for (int f = 0; f < row.functionCount; ++f) {
      const FunctionRow& fn = kFunctions[row.firstFunction + f];
      ParamTypes types;
      types.elems.resize(fn.paramCount);
      // Two slots per parameter, the most a chain needs: parameter 1 uses slots 2 and 3. Growing
      // this later would move the slots and break the lptdesc links.
      types.pointers.resize(2 * fn.paramCount);
      std::vector<LPOLESTR> names{const_cast<LPOLESTR>(fn.name)};
      for (int k = 0; k < fn.paramCount; ++k) {
        const ParamRow& p = kParams[fn.firstParam + k];
        ELEMDESC& e = types.elems[k];
        e = {};
        if (p.dir == Dir::In) {
          setBase(e.tdesc, info, p);
          e.paramdesc.wParamFlags = PARAMFLAG_FIN;
        } else {
          // out/retval: a pointer to the value, and for an interface a pointer to its pointer.
          TYPEDESC* inner = &types.pointers[2 * k];
          e.tdesc.vt = VT_PTR;
          e.tdesc.lptdesc = inner;
          if (p.type == Type::Interface) {
            inner->vt = VT_PTR;
            inner->lptdesc = &types.pointers[2 * k + 1];
            inner = inner->lptdesc;
          }
          setBase(*inner, info, p);
          e.paramdesc.wParamFlags = PARAMFLAG_FOUT | PARAMFLAG_FRETVAL;
        }
        // Names are matched by position after the function's own, so only trailing parameters can
        // go unnamed; a gap in the middle would shift the later names.
        if (p.name) names.push_back(const_cast<LPOLESTR>(p.name));
      }
      FUNCDESC desc = {};
      desc.memid = fn.dispid;
      // Points into types, which lives until the end of this pass, past the AddFuncDesc call.
      desc.lprgelemdescParam = types.elems.data();
      desc.funckind = FUNC_PUREVIRTUAL;
      desc.invkind = fn.invoke == Invoke::Get   ? INVOKE_PROPERTYGET
                     : fn.invoke == Invoke::Put ? INVOKE_PROPERTYPUT
                                                : INVOKE_FUNC;
      desc.callconv = CC_STDCALL;
      desc.cParams = static_cast<SHORT>(fn.paramCount);
      // Seven slots come first, three from IUnknown and four from IDispatch. With 8-byte pointers,
      // function 0 is at 56 and function 2 at 72. The size is that of this program's own pointers,
      // so it must be built for 64 bits to match SYS_WIN64.
      desc.oVft = static_cast<SHORT>((7 + f) * sizeof(void*));
      desc.elemdescFunc.tdesc.vt = VT_HRESULT;
      check(info->AddFuncDesc(f, &desc), "AddFuncDesc");
      check(info->SetFuncAndParamNames(f, names.data(), static_cast<UINT>(names.size())),
            "SetFuncAndParamNames");
    }
  }

  void buildCoclass(int i) {
    const InterfaceRow& row = kInterfaces[i];
    ICreateTypeInfo* info = coclasses_[i];
    check(info->SetGuid(guid(row.clsid)), "SetGuid");
    check(info->SetTypeFlags(TYPEFLAG_FCANCREATE), "SetTypeFlags");
    if (*row.helpCoclass)
      check(info->SetDocString(const_cast<LPOLESTR>(row.helpCoclass)), "SetDocString");
    // The coclass implements one interface, the one of its own row, marked as default below.
    check(info->AddImplType(0, refToInterface(info, i)), "AddImplType");
    check(info->SetImplTypeFlags(0, IMPLTYPEFLAG_FDEFAULT), "SetImplTypeFlags");
  }

  Ref<ICreateTypeLib2> lib_;
  Ref<ITypeLib> stdole_;
  std::vector<ICreateTypeInfo*> interfaces_, coclasses_;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fputs("usage: typelib_builder OUT.tlb\n", stderr);
    return 2;
  }
  CoInitialize(nullptr);
  int rc = 0;
  try {
    // Removes an earlier result, so that a failed run cannot pass it off as new. The return value
    // is ignored because the file may not exist.
    DeleteFileW(argv[1]);
    // The temporary Builder is destroyed at the end of this statement, which releases the library
    // before the file is loaded again.
    Builder(argv[1]).build();
    // The result must load and hold every type info.
    Ref<ITypeLib> check_lib;
    // REGKIND_NONE loads the file without registering it. check_lib lives inside the try block, so
    // it is released before CoUninitialize.
    check(LoadTypeLibEx(argv[1], REGKIND_NONE, check_lib.put()), "LoadTypeLibEx");
    if (check_lib->GetTypeInfoCount() != 2u * kInterfaceCount)
      throw Failure{"type info count", E_FAIL};
  } catch (const Failure& f) {
    std::fprintf(stderr, "typelib_builder: %s failed: 0x%08lx\n", f.what,
                 static_cast<unsigned long>(f.hr));
    rc = 1;
  }
  CoUninitialize();
  return rc;
}
