/*
 * Turns a type library into lines of text that can be compared with a stored copy. dumpTypeLibrary
 * writes the library line and the number of type infos, then walks them by index, adding a type
 * line, its impl lines and, where there is a vtable, the base, func and param lines. typeName and
 * refName call each other to follow pointers, references and aliases down to a printable name. The
 * lines go into one vector in the library's own order, so reordering members changes the dump.
 * Failures that are checked mostly become text in the dump, and the walk goes on.
 */
#include "typelib_dump.h"

// clang-format off
#include <windows.h>  // first: the other Windows headers need it
// clang-format on
#include <oleauto.h>

#include <cstdio>
#include <string>

namespace corvel::test {
namespace {

std::string narrow(const wchar_t* text) {
  std::string out;
  for (; text && *text; ++text) {
    if (*text < 0x80) {
      out.push_back(static_cast<char>(*text));
    } else {
      char buf[12];
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(*text));
      out += buf;
    }
  }
  return out;
}

std::string guid(REFGUID g) {
  // The braced form takes 38 characters plus the terminator, so 40 is enough.
  wchar_t text[40];
  StringFromGUID2(g, text, 40);
  return narrow(text);
}

std::string hex(unsigned long v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%lx", v);
  return buf;
}

// Owns one string filled in through &p and frees it at the end of its scope. Pass &p to one call
// only, since a second would overwrite the first string without freeing it.
struct Bstr {
  BSTR p = nullptr;
  ~Bstr() { SysFreeString(p); }
  std::string text() const { return narrow(p); }
};

// Names appear in the order of the list, and bits it doesn't name are kept as one hex number, so
// an unexpected flag still shows up in a comparison. With the type flags, 0x4002 gives
// "cancreate,0x4000", and 0 gives "none".
std::string flagList(unsigned value,
                     std::initializer_list<std::pair<unsigned, const char*>> names) {
  std::string out;
  for (auto [bit, name] : names) {
    if (value & bit) {
      if (!out.empty()) out += ",";
      out += name;
      value &= ~bit;
    }
  }
  if (value) {
    if (!out.empty()) out += ",";
    out += hex(value);
  }
  return out.empty() ? "none" : out;
}

std::string typeFlags(unsigned f) {
  return flagList(f, {{TYPEFLAG_FAPPOBJECT, "appobject"},
                      {TYPEFLAG_FCANCREATE, "cancreate"},
                      {TYPEFLAG_FLICENSED, "licensed"},
                      {TYPEFLAG_FPREDECLID, "predeclid"},
                      {TYPEFLAG_FHIDDEN, "hidden"},
                      {TYPEFLAG_FCONTROL, "control"},
                      {TYPEFLAG_FDUAL, "dual"},
                      {TYPEFLAG_FNONEXTENSIBLE, "nonextensible"},
                      {TYPEFLAG_FOLEAUTOMATION, "oleautomation"},
                      {TYPEFLAG_FRESTRICTED, "restricted"},
                      {TYPEFLAG_FAGGREGATABLE, "aggregatable"},
                      {TYPEFLAG_FREPLACEABLE, "replaceable"},
                      {TYPEFLAG_FDISPATCHABLE, "dispatchable"}});
}

const char* kindName(TYPEKIND k) {
  switch (k) {
    case TKIND_ENUM:
      return "enum";
    case TKIND_RECORD:
      return "record";
    case TKIND_MODULE:
      return "module";
    case TKIND_INTERFACE:
      return "interface";
    case TKIND_DISPATCH:
      return "dispatch";
    case TKIND_COCLASS:
      return "coclass";
    case TKIND_ALIAS:
      return "alias";
    case TKIND_UNION:
      return "union";
    default:
      return "?";
  }
}

// How a referenced type shows: its name inside this library, else the
// other library's name and the type's GUID, with the aliased type if any.
std::string refName(ITypeInfo* from, HREFTYPE ref, ITypeLib* self);

// Recurses through pointers, so a VT_PTR to VT_BSTR becomes "BSTR*". A kind not listed here shows
// as its number, such as "vt17" for VT_UI1. The type info in from must be the one t came from,
// because a VT_USERDEFINED handle has meaning only there.
std::string typeName(ITypeInfo* from, const TYPEDESC& t, ITypeLib* self) {
  switch (t.vt) {
    case VT_I2:
      return "short";
    case VT_I4:
      return "long";
    case VT_R4:
      return "float";
    case VT_R8:
      return "double";
    case VT_BSTR:
      return "BSTR";
    case VT_BOOL:
      return "VARIANT_BOOL";
    case VT_VARIANT:
      return "VARIANT";
    case VT_HRESULT:
      return "HRESULT";
    case VT_VOID:
      return "void";
    case VT_INT:
      return "int";
    case VT_UI4:
      return "unsigned long";
    case VT_PTR:
      return typeName(from, *t.lptdesc, self) + "*";
    case VT_USERDEFINED:
      return refName(from, t.hreftype, self);
    default:
      return "vt" + std::to_string(t.vt);
  }
}

std::string refName(ITypeInfo* from, HREFTYPE ref, ITypeLib* self) {
  ITypeInfo* target = nullptr;
  if (FAILED(from->GetRefTypeInfo(ref, &target))) return "unresolved";
  std::string out;
  ITypeLib* lib = nullptr;
  UINT index = 0;
  Bstr name;
  target->GetDocumentation(MEMBERID_NIL, &name.p, nullptr, nullptr, nullptr);
  if (SUCCEEDED(target->GetContainingTypeLib(&lib, &index))) {
    TLIBATTR* la = nullptr;
    TLIBATTR* sa = nullptr;
    lib->GetLibAttr(&la);
    self->GetLibAttr(&sa);
    // Libraries are compared by GUID, since two different interface pointers may stand for the
    // same library. A type from this library needs no GUID here because its own type line has it.
    bool inside = la && sa && IsEqualGUID(la->guid, sa->guid);
    if (inside) {
      out = name.text();
    } else {
      Bstr libName;
      lib->GetDocumentation(-1, &libName.p, nullptr, nullptr, nullptr);
      TYPEATTR* ta = nullptr;
      if (SUCCEEDED(target->GetTypeAttr(&ta))) {
        out = libName.text() + "." + guid(ta->guid);
        if (ta->typekind == TKIND_ALIAS) {
          out += "=";
          // The alias is resolved through target, whose attributes hold the handle, and not
          // through from.
          out += typeName(target, ta->tdescAlias, self);
        }
        target->ReleaseTypeAttr(ta);
      }
    }
    if (la) lib->ReleaseTLibAttr(la);
    if (sa) self->ReleaseTLibAttr(sa);
    lib->Release();
  }
  target->Release();
  return out;
}

const char* invokeName(INVOKEKIND k) {
  switch (k) {
    case INVOKE_FUNC:
      return "method";
    case INVOKE_PROPERTYGET:
      return "get";
    case INVOKE_PROPERTYPUT:
      return "put";
    case INVOKE_PROPERTYPUTREF:
      return "putref";
    default:
      return "?";
  }
}

// Writes a func line and its param lines for each function of info; owner is just the label
// printed. A function that can't be read leaves an error line and its index is still used up, so
// the lines after it keep their numbers.
void dumpFunctions(ITypeInfo* info, const TYPEATTR& attr, const std::string& owner, ITypeLib* self,
                   std::vector<std::string>& out) {
  for (UINT f = 0; f < attr.cFuncs; ++f) {
    FUNCDESC* fd = nullptr;
    if (FAILED(info->GetFuncDesc(f, &fd))) {
      out.push_back("error GetFuncDesc " + owner + "." + std::to_string(f));
      continue;
    }
    // Slot 0 takes the member's name and slot p + 1 the name of parameter p. The strings are ours
    // to free, which has to wait until the parameter loop has used them.
    BSTR names[32] = {};
    UINT count = 0;
    info->GetNames(fd->memid, names, 32, &count);
    // GetNames answers by member id, so a put and its get share names; take the function's own help
    // too.
    Bstr help;
    info->GetDocumentation(fd->memid, nullptr, &help.p, nullptr, nullptr);
    std::string prefix = "func " + owner + "." + std::to_string(f);
    // The vtable field is a byte offset and so depends on pointer size: with 8-byte pointers, the
    // first member after IDispatch's seven entries is at 56.
    out.push_back(
        prefix + " id=" + std::to_string(fd->memid) + " invoke=" + invokeName(fd->invkind) +
        " name=" + narrow(count ? names[0] : nullptr) + " kind=" +
        (fd->funckind == FUNC_PUREVIRTUAL ? "purevirtual"
         : fd->funckind == FUNC_DISPATCH  ? "dispatch"
                                          : "other") +
        " callconv=" + (fd->callconv == CC_STDCALL ? "stdcall" : std::to_string(fd->callconv)) +
        " vtable=" + std::to_string(fd->oVft) +
        " returns=" + typeName(info, fd->elemdescFunc.tdesc, self) +
        " params=" + std::to_string(fd->cParams) + " optional=" + std::to_string(fd->cParamsOpt) +
        " flags=" + hex(fd->wFuncFlags) + " help=\"" + help.text() + "\"");
    for (SHORT p = 0; p < fd->cParams; ++p) {
      const ELEMDESC& e = fd->lprgelemdescParam[p];
      // A put's value has no name: GetNames gives the put's own names, not the get's.
      std::string name = (static_cast<UINT>(p + 1) < count && fd->invkind != INVOKE_PROPERTYPUT)
                             ? narrow(names[p + 1])
                             : "";
      out.push_back("param " + owner + "." + std::to_string(f) + "." + std::to_string(p) +
                    " name=" + name + " type=" + typeName(info, e.tdesc, self) + " flags=" +
                    flagList(e.paramdesc.wParamFlags, {{PARAMFLAG_FIN, "in"},
                                                       {PARAMFLAG_FOUT, "out"},
                                                       {PARAMFLAG_FLCID, "lcid"},
                                                       {PARAMFLAG_FRETVAL, "retval"},
                                                       {PARAMFLAG_FOPT, "opt"},
                                                       {PARAMFLAG_FHASDEFAULT, "default"}}));
    }
    for (UINT n = 0; n < count; ++n) SysFreeString(names[n]);
    info->ReleaseFuncDesc(fd);
  }
}

}  // namespace

// The caller keeps its reference to lib. If the library attributes can't be read, the result is a
// single error line.
std::vector<std::string> dumpTypeLibrary(ITypeLib* lib) {
  std::vector<std::string> out;
  TLIBATTR* la = nullptr;
  if (FAILED(lib->GetLibAttr(&la))) return {"error GetLibAttr"};
  Bstr name, help, helpFile;
  lib->GetDocumentation(-1, &name.p, &help.p, nullptr, &helpFile.p);
  out.push_back("library name=" + name.text() + " libid=" + guid(la->guid) +
                " version=" + std::to_string(la->wMajorVerNum) + "." +
                std::to_string(la->wMinorVerNum) + " lcid=" + hex(la->lcid) +
                " syskind=" + (la->syskind == SYS_WIN64 ? "win64" : std::to_string(la->syskind)) +
                " flags=" + hex(la->wLibFlags) + " help=\"" + help.text() + "\" helpfile=\"" +
                helpFile.text() + "\"");
  lib->ReleaseTLibAttr(la);
  UINT count = lib->GetTypeInfoCount();
  out.push_back("typeinfos " + std::to_string(count));
  for (UINT i = 0; i < count; ++i) {
    ITypeInfo* info = nullptr;
    TYPEATTR* ta = nullptr;
    // The || keeps GetTypeAttr from being called without a type info. If only the attributes
    // failed, info is set and must still be released.
    if (FAILED(lib->GetTypeInfo(i, &info)) || FAILED(info->GetTypeAttr(&ta))) {
      out.push_back("error type " + std::to_string(i));
      if (info) info->Release();
      continue;
    }
    Bstr tname, thelp;
    info->GetDocumentation(MEMBERID_NIL, &tname.p, &thelp.p, nullptr, nullptr);
    std::string owner = tname.text();
    out.push_back("type " + std::to_string(i) + " kind=" + kindName(ta->typekind) + " name=" +
                  owner + " guid=" + guid(ta->guid) + " flags=" + typeFlags(ta->wTypeFlags) +
                  " functions=" + std::to_string(ta->cFuncs) + " help=\"" + thelp.text() + "\"");
    for (UINT k = 0; k < ta->cImplTypes; ++k) {
      HREFTYPE ref = 0;
      INT implFlags = 0;
      info->GetRefTypeOfImplType(k, &ref);
      info->GetImplTypeFlags(k, &implFlags);
      out.push_back("impl " + owner + "." + std::to_string(k) + " " + refName(info, ref, lib) +
                    " flags=" +
                    flagList(implFlags, {{IMPLTYPEFLAG_FDEFAULT, "default"},
                                         {IMPLTYPEFLAG_FSOURCE, "source"},
                                         {IMPLTYPEFLAG_FRESTRICTED, "restricted"}}));
    }
    // The functions as the vtable has them: a dual interface's interface half.
    ITypeInfo* vtable = nullptr;
    // A dual interface is listed as TKIND_DISPATCH, and implemented type -1 leads to its
    // TKIND_INTERFACE half. A plain dispatch interface, like a coclass or an enum, leaves vtable
    // null and gets no func lines.
    if (ta->typekind == TKIND_DISPATCH && (ta->wTypeFlags & TYPEFLAG_FDUAL)) {
      HREFTYPE ref = 0;
      if (SUCCEEDED(info->GetRefTypeOfImplType(-1, &ref))) info->GetRefTypeInfo(ref, &vtable);
      if (!vtable) out.push_back("error no interface half of " + owner);
    } else if (ta->typekind == TKIND_INTERFACE) {
      vtable = info;
      // The extra reference lets both branches end in the same Release of vtable, while info keeps
      // its own.
      vtable->AddRef();
    }
    if (vtable) {
      TYPEATTR* va = nullptr;
      if (SUCCEEDED(vtable->GetTypeAttr(&va))) {
        out.push_back("vtable " + owner + " kind=" + kindName(va->typekind) + " flags=" +
                      typeFlags(va->wTypeFlags) + " functions=" + std::to_string(va->cFuncs) +
                      " size=" + std::to_string(va->cbSizeVft));
        for (UINT k = 0; k < va->cImplTypes; ++k) {
          HREFTYPE ref = 0;
          vtable->GetRefTypeOfImplType(k, &ref);
          out.push_back("base " + owner + " " + refName(vtable, ref, lib));
        }
        dumpFunctions(vtable, *va, owner, lib, out);
        vtable->ReleaseTypeAttr(va);
      }
      vtable->Release();
    }
    info->ReleaseTypeAttr(ta);
    info->Release();
  }
  return out;
}

}  // namespace corvel::test
