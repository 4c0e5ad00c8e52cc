/*
 * Exposes the login client as a COM object. Each Iwsaa method converts its BSTR arguments to
 * UTF-8, calls client_ inside guard, and hands results back through get, which checks the out
 * pointer first. The object starts with one reference and deletes itself when the last is
 * released. IDispatch is answered only formally, so callers must use the Iwsaa entries directly.
 */
#include "win/wsaa/twsaa.h"

#include <windows.h>

#include <new>
#include <string>
#include <utility>

#include "base/utf.h"
#include "win/com_guard.h"
#include "wsaa/login_cms.h"

namespace corvel::win {
namespace {

// The length comes from the BSTR's own prefix, so embedded zeros are kept, and a null BSTR, whose
// length is 0, reads as an empty string.
std::string text(BSTR value) {
  return toUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(value), SysStringLen(value)));
}

// Throws on failure so that a getter cannot report success with a null string.
BSTR allocate(std::u16string_view wide) {
  BSTR b = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(wide.data()),
                             static_cast<UINT>(wide.size()));
  if (!b) throw std::bad_alloc();
  return b;
}

BSTR bstr(std::string_view utf8) {
  return allocate(fromUtf8(utf8));
}

// The captured exchange is read in the system's ANSI code page.
BSTR ansiBstr(std::string_view bytes) {
  // MultiByteToWideChar treats a length of 0 as an error, so empty input is handled apart.
  if (bytes.empty()) return allocate({});
  const int size = static_cast<int>(bytes.size());
  // The first call only counts the characters. As the length is explicit, no terminator is counted
  // or written.
  const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
  std::u16string wide(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, reinterpret_cast<wchar_t*>(wide.data()), n);
  return allocate(wide);
}

// Failures are reported for Iwsaa; the login object has no coclass of its own.
const win::ErrorSource kErrorSource{IID_Iwsaa, L"Corvel.wsaa"};

// Exceptions must not cross a COM boundary. Since this is noexcept, one that got past win::guard
// would end the process.
template <class Body>
HRESULT guard(Body&& body) noexcept {
  return win::guard(kErrorSource, std::forward<Body>(body));
}

// The value is assigned only after body has returned, so *out stays untouched when body throws.
template <class T, class Body>
HRESULT get(T* out, Body&& body) noexcept {
  if (!out) return E_POINTER;
  return guard([&] { *out = body(); });
}

}  // namespace

// client_ is declared last in the class, so the services passed here are constructed before it and
// destroyed after it.
Twsaa::Twsaa(const wsaa::ModuleLocation& module)
    : client_(wsaa::LoginServices{files_, protector_, clock_, signer_, transport_,
                                  wsaa::randomUniqueId, wsaa::loginCms},
              module, wsaa::kLoginFormatSettings) {}

HRESULT Twsaa::create(Iwsaa** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  // No AddRef is needed because refs_ starts at 1. If construction throws, *result is still null.
  return guard([&] { *result = new Twsaa(currentModuleLocation()); });
}

HRESULT Twsaa::create(const wsaa::ModuleLocation& module, Iwsaa** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  return guard([&] { *result = new Twsaa(module); });
}

HRESULT Twsaa::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  // The object has two IUnknown bases. Identity requests go through Iwsaa, so IUnknown gives the
  // same pointer each time, as COM requires.
  if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_Iwsaa) {
    *object = static_cast<Iwsaa*>(this);
  } else if (riid == IID_ISupportErrorInfo) {
    *object = static_cast<ISupportErrorInfo*>(this);
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG Twsaa::AddRef() {
  return ++refs_;
}

ULONG Twsaa::Release() {
  // The count is kept in a local because refs_ is gone after the delete.
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT Twsaa::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT Twsaa::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  // The count reported above is 0, so no index is valid.
  return DISP_E_BADINDEX;
}

HRESULT Twsaa::GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) {
  // Every requested id is set to unknown, so a caller that reads the array finds no stale values.
  for (UINT i = 0; ids && i < count; ++i) ids[i] = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}

HRESULT Twsaa::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return DISP_E_MEMBERNOTFOUND;
}

// Tells a caller for which interface error information may be set; it matches the IID in
// kErrorSource.
HRESULT Twsaa::InterfaceSupportsErrorInfo(REFIID riid) {
  return riid == IID_Iwsaa ? S_OK : S_FALSE;
}

HRESULT Twsaa::login(BSTR Certificado, BSTR ClavePrivada, BSTR URL, BSTR Servicio,
                     VARIANT_BOOL* Resultado) {
  // A login that client_ answers with false comes back as VARIANT_FALSE in Resultado, not as a
  // failure code.
  return get(Resultado, [&] {
    return client_.login(text(Certificado), text(ClavePrivada), text(URL), text(Servicio))
               ? VARIANT_TRUE
               : VARIANT_FALSE;
  });
}

HRESULT Twsaa::Get_Token(BSTR* Value) {
  // Each read allocates a new string, which the caller frees with SysFreeString.
  return get(Value, [&] { return bstr(client_.token()); });
}
HRESULT Twsaa::Get_Sign(BSTR* Value) {
  return get(Value, [&] { return bstr(client_.sign()); });
}
HRESULT Twsaa::Get_ErrorCode(LONG* Value) {
  // The braces refuse a narrowing conversion, so a wider error code type would fail to compile.
  return get(Value, [&] { return LONG{client_.errorCode()}; });
}
HRESULT Twsaa::Get_ErrorDesc(BSTR* Value) {
  return get(Value, [&] { return bstr(client_.errorDesc()); });
}
HRESULT Twsaa::Get_CUIT(BSTR* Value) {
  return get(Value, [&] { return bstr(client_.cuit()); });
}
HRESULT Twsaa::Set_CUIT(BSTR Value) {
  return guard([&] { client_.setCuit(text(Value)); });
}
HRESULT Twsaa::Get_XMLRequest(BSTR* Value) {
  return get(Value, [&] { return ansiBstr(client_.xmlRequest()); });
}
HRESULT Twsaa::Get_XMLResponse(BSTR* Value) {
  return get(Value, [&] { return ansiBstr(client_.xmlResponse()); });
}
HRESULT Twsaa::Get_Proxy(BSTR* Value) {
  return get(Value, [&] { return bstr(client_.proxy); });
}
HRESULT Twsaa::Set_Proxy(BSTR Value) {
  return guard([&] { client_.proxy = text(Value); });
}
HRESULT Twsaa::Get_ProxyUserName(BSTR* Value) {
  return get(Value, [&] { return bstr(client_.proxyUserName); });
}
HRESULT Twsaa::Set_ProxyUserName(BSTR Value) {
  return guard([&] { client_.proxyUserName = text(Value); });
}
HRESULT Twsaa::Get_ProxyPassword(BSTR* Value) {
  return get(Value, [&] { return bstr(client_.proxyPassword); });
}
HRESULT Twsaa::Set_ProxyPassword(BSTR Value) {
  return guard([&] { client_.proxyPassword = text(Value); });
}

HRESULT Twsaa::Get_ProxyEnabled(VARIANT_BOOL* Value) {
  return get(Value, [&] { return client_.proxyEnabled ? VARIANT_TRUE : VARIANT_FALSE; });
}

HRESULT Twsaa::Set_ProxyEnabled(VARIANT_BOOL Value) {
  // Any nonzero value counts as true; after setting 1, the getter returns VARIANT_TRUE, which is
  // -1.
  return guard([&] { client_.proxyEnabled = Value != 0; });
}

}  // namespace corvel::win
