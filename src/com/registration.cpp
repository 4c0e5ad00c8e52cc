#include "com/registration.h"

// clang-format off
#include <windows.h>  // first: the other Windows headers need it
// clang-format on
#include <oleauto.h>

#include <optional>
#include <string>

#include "com/class_info.h"
#include "com/com_ptr.h"
#include "com/module.h"
#include "win/sized_text.h"

namespace corvel::com {
namespace {

struct Failed {};

void check(bool ok) {
  if (!ok) throw Failed{};
}

std::wstring guidText(REFGUID guid) {
  wchar_t text[40];
  // The braced text has 38 characters and a NUL, 39 in all, so it fits; a result of 0 would mean
  // that the buffer was too small.
  check(StringFromGUID2(guid, text, 40) > 0);
  return text;
}

// Where the keys go: HKCR, or HKCU\Software\Classes for a per-user registration.
class Root {
 public:
  explicit Root(bool perUser)
      : key_(perUser ? HKEY_CURRENT_USER : HKEY_CLASSES_ROOT),
        prefix_(perUser ? L"Software\\Classes\\" : L"") {}

  // Creates the key along with any missing parents, then writes one string value. A null name
  // writes the key's default value.
  void set(const std::wstring& path, const wchar_t* name, const std::wstring& data) const {
    HKEY key;
    check(RegCreateKeyExW(key_, (prefix_ + path).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                          &key, nullptr) == ERROR_SUCCESS);
    // REG_SZ data is sized in bytes and includes the NUL: "Apartment" has 9 characters and takes
    // (9 + 1) * 2 = 20 bytes.
    LONG rc = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                             static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    // Closed before the result is checked, because check throws and would leave the key open.
    RegCloseKey(key);
    check(rc == ERROR_SUCCESS);
  }

  // A key that is already gone is no failure.
  void remove(const std::wstring& path) const {
    // RegDeleteKeyW refuses a key that still has subkeys, so callers must remove the children
    // first.
    LONG rc = RegDeleteKeyW(key_, (prefix_ + path).c_str());
    check(rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND);
  }

 private:
  HKEY key_;
  std::wstring prefix_;
};

using RegisterForUser = HRESULT(WINAPI*)(ITypeLib*, OLECHAR*, OLECHAR*);
using UnregisterForUser = HRESULT(WINAPI*)(REFGUID, WORD, WORD, LCID, SYSKIND);

// A per-user type-library call, where the system has it.
template <class Fn>
Fn oleaut32(const char* name) {
  // Looks only at a module already loaded and takes no reference to it. A null result tells the
  // caller to use the ordinary call instead.
  HMODULE module = GetModuleHandleW(L"oleaut32.dll");
  FARPROC proc = module ? GetProcAddress(module, name) : nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(proc));
}

std::wstring folderOf(const std::wstring& path) {
  // Everything before the last separator: "C:\a\b.dll" gives "C:\a", and a bare file name gives an
  // empty string.
  size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// The server path for InprocServer32: its short form when it contains a blank.
std::wstring serverPath(const std::wstring& path) {
  if (path.find(L' ') == std::wstring::npos) return path;
  const std::optional<std::wstring> shortPath = win::sizedText(
      [&](wchar_t* buffer, DWORD size) { return GetShortPathNameW(path.c_str(), buffer, size); });
  return shortPath ? *shortPath : path;
}

void registerTypeLibrary(const std::wstring& path, bool perUser) {
  ComPtr<ITypeLib> library;
  check(SUCCEEDED(LoadTypeLibEx(path.c_str(), REGKIND_NONE, library.put())));
  // A separate copy, because the registration calls take non-const character pointers.
  std::wstring file = path;
  std::wstring help = folderOf(path);
  auto forUser = perUser ? oleaut32<RegisterForUser>("RegisterTypeLibForUser") : nullptr;
  HRESULT hr = forUser ? forUser(library.get(), file.data(), help.data())
                       : RegisterTypeLib(library.get(), file.data(), help.data());
  check(SUCCEEDED(hr));
}

void unregisterTypeLibrary(bool perUser) {
  // A library that is not registered has nothing to remove.
  BSTR registered = nullptr;
  if (FAILED(QueryPathOfRegTypeLib(LIBID_Corvel, kLibraryMajor, kLibraryMinor, kLibraryLcid,
                                   &registered)))
    return;
  // The path was wanted only as proof that the library is registered, but the string belongs to
  // the caller and has to be freed.
  SysFreeString(registered);
  auto forUser = perUser ? oleaut32<UnregisterForUser>("UnRegisterTypeLibForUser") : nullptr;
  HRESULT hr =
      forUser
          ? forUser(LIBID_Corvel, kLibraryMajor, kLibraryMinor, kLibraryLcid, SYS_WIN64)
          : UnRegisterTypeLib(LIBID_Corvel, kLibraryMajor, kLibraryMinor, kLibraryLcid, SYS_WIN64);
  check(SUCCEEDED(hr));
}

}  // namespace

HRESULT registerServer(bool perUser) {
  try {
    std::wstring path = modulePath();
    check(!path.empty());
    registerTypeLibrary(path, perUser);
    Root root(perUser);
    std::wstring server = serverPath(path);
    // Version and library id are the same for every class, so they are built once: major 2 and
    // minor 1 would give "2.1".
    std::wstring version = std::to_wstring(kLibraryMajor) + L"." + std::to_wstring(kLibraryMinor);
    std::wstring libid = guidText(LIBID_Corvel);
    for (const ClassInfo& cls : kClasses) {
      std::wstring key = L"CLSID\\" + guidText(cls.clsid);
      root.set(key, nullptr, cls.description);
      root.set(key + L"\\InprocServer32", nullptr, server);
      root.set(key + L"\\InprocServer32", L"ThreadingModel", L"Apartment");
      root.set(cls.progId, nullptr, cls.description);
      // The ProgID key leads to the CLSID here, and the next line writes the way back. A new key
      // added to this loop also needs a remove in unregisterServer, or its parent can no longer be
      // deleted.
      root.set(std::wstring(cls.progId) + L"\\Clsid", nullptr, guidText(cls.clsid));
      root.set(key + L"\\ProgID", nullptr, cls.progId);
      root.set(key + L"\\Version", nullptr, version);
      root.set(key + L"\\TypeLib", nullptr, libid);
    }
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

// Can be repeated: a library that is not registered is skipped and missing keys are accepted, so a
// second run also returns S_OK.
HRESULT unregisterServer(bool perUser) {
  try {
    unregisterTypeLibrary(perUser);
    Root root(perUser);
    for (const ClassInfo& cls : kClasses) {
      std::wstring key = L"CLSID\\" + guidText(cls.clsid);
      // Subkeys go first and the class key last. The same holds for the ProgID, whose Clsid subkey
      // is removed before the ProgID key itself.
      root.remove(key + L"\\TypeLib");
      root.remove(key + L"\\Version");
      root.remove(key + L"\\ProgID");
      root.remove(std::wstring(cls.progId) + L"\\Clsid");
      root.remove(cls.progId);
      root.remove(key + L"\\InprocServer32");
      root.remove(key);
    }
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

}  // namespace corvel::com
