/*
 * Turns the exception in flight into an HRESULT and the thread's COM error information. guard()
 * calls reportCurrentException from its catch block; that rethrows to find the type, picks code
 * and message, and passes the message to setErrorInfo, whose own failures are ignored because the
 * HRESULT still reaches the caller.
 */
#include "win/com_guard.h"

#include <oleauto.h>

#include <exception>
#include <new>
#include <string>

#include "base/error.h"
#include "base/utf.h"

namespace corvel::win {
namespace {

constexpr char kOutOfMemory[] = "Memoria insuficiente";
constexpr char kInternal[] = "Error interno de Corvel";

std::wstring wide(const char* utf8) {
  std::u16string text = fromUtf8(utf8);
  return std::wstring(text.begin(), text.end());
}

}  // namespace

void setErrorInfo(const ErrorSource& source, const wchar_t* description) noexcept {
  ICreateErrorInfo* create = nullptr;
  if (FAILED(CreateErrorInfo(&create))) return;
  create->SetGUID(source.iid);
  create->SetSource(const_cast<LPOLESTR>(source.progId));
  if (description && *description) create->SetDescription(const_cast<LPOLESTR>(description));
  IErrorInfo* info = nullptr;
  if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
    SetErrorInfo(0, info);
    info->Release();
  }
  create->Release();
}

HRESULT reportCurrentException(const ErrorSource& source) noexcept {
  HRESULT hr = E_UNEXPECTED;
  const char* fixed = nullptr;
  std::wstring message;
  try {
    try {
      throw;
    } catch (const Error& e) {
      // A success code is not taken over, since the caller would then see the failed call as
      // successful.
      if (FAILED(e.code())) hr = e.code();
      message = wide(e.what());
    } catch (const std::bad_alloc&) {
      hr = E_OUTOFMEMORY;
      fixed = kOutOfMemory;
    } catch (const std::exception& e) {
      message = wide(e.what());
    } catch (...) {
      fixed = kInternal;
    }
    // Converted inside the outer try, because this allocation can fail as well.
    if (fixed) message = wide(fixed);
  } catch (...) {
    // No memory even for the message: the HRESULT alone must do.
    message.clear();
  }
  setErrorInfo(source, message.c_str());
  return hr;
}

}  // namespace corvel::win
