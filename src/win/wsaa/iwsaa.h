// Iwsaa: the dual interface through which the entry object drives a login.
// It is not in the type library; Twsaa objects are made directly (twsaa.h).
#pragma once

#include <oaidl.h>

namespace corvel::win {

// {47BE3547-1C9B-4BCA-9F4E-A65234F2C129}
inline constexpr IID IID_Iwsaa = {
    0x47BE3547, 0x1C9B, 0x4BCA, {0x9F, 0x4E, 0xA6, 0x52, 0x34, 0xF2, 0xC1, 0x29}};

// Entries follow IDispatch's in this order; every result comes through the
// trailing out parameter.
struct Iwsaa : public IDispatch {
  virtual HRESULT STDMETHODCALLTYPE login(BSTR Certificado, BSTR ClavePrivada, BSTR URL,
                                          BSTR Servicio, VARIANT_BOOL* Resultado) = 0;
  virtual HRESULT STDMETHODCALLTYPE Get_Token(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Get_Sign(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Get_ErrorCode(LONG* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Get_ErrorDesc(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Get_CUIT(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Set_CUIT(BSTR Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Get_XMLRequest(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Get_XMLResponse(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Get_Proxy(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Set_Proxy(BSTR Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Get_ProxyUserName(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Set_ProxyUserName(BSTR Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Get_ProxyPassword(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Set_ProxyPassword(BSTR Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Get_ProxyEnabled(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Set_ProxyEnabled(VARIANT_BOOL Value) = 0;
};

}  // namespace corvel::win
