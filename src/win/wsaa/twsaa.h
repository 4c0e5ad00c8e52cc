// Twsaa: the login object behind Iwsaa, thin over wsaa::LoginClient with the
// Windows services (CryptoAPI, DPAPI, WinINet, the cache file beside the module).
#pragma once

#include <atomic>

#include "win/wininet_transport.h"
#include "win/wsaa/cache_files.h"
#include "win/wsaa/cms_signer.h"
#include "win/wsaa/dpapi_protector.h"
#include "win/wsaa/iwsaa.h"
#include "win/wsaa/system.h"
#include "wsaa/login_client.h"

namespace corvel::win {

class Twsaa final : public Iwsaa, public ISupportErrorInfo {
 public:
  // A new login object for the module this code is linked into; *result
  // holds the one reference.
  static HRESULT create(Iwsaa** result);
  // The same with the module folder and file name given (tests).
  static HRESULT create(const wsaa::ModuleLocation& module, Iwsaa** result);

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IDispatch: the object dispatches nothing by name.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                   UINT* argError) override;
  // ISupportErrorInfo
  HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID riid) override;
  // Iwsaa
  HRESULT STDMETHODCALLTYPE login(BSTR Certificado, BSTR ClavePrivada, BSTR URL, BSTR Servicio,
                                  VARIANT_BOOL* Resultado) override;
  HRESULT STDMETHODCALLTYPE Get_Token(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE Get_Sign(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE Get_ErrorCode(LONG* Value) override;
  HRESULT STDMETHODCALLTYPE Get_ErrorDesc(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE Get_CUIT(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE Set_CUIT(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE Get_XMLRequest(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE Get_XMLResponse(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE Get_Proxy(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE Set_Proxy(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE Get_ProxyUserName(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE Set_ProxyUserName(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE Get_ProxyPassword(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE Set_ProxyPassword(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE Get_ProxyEnabled(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE Set_ProxyEnabled(VARIANT_BOOL Value) override;

 private:
  explicit Twsaa(const wsaa::ModuleLocation& module);
  ~Twsaa() = default;

  std::atomic<ULONG> refs_{1};
  WindowsCacheFiles files_;
  DpapiProtector protector_;
  WindowsClock clock_;
  CryptoApiSigner signer_;
  WinInetTransport transport_;
  wsaa::LoginClient client_;
};

}  // namespace corvel::win
