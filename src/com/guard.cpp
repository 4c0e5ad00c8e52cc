/*
 * Turns the exception being handled into an HRESULT and leaves its text in the thread's COM error
 * object, with the class's default interface and ProgID as the source.
 */
#include "com/guard.h"

#include <oleauto.h>

#include <exception>
#include <new>
#include <string>

#include "base/error.h"
#include "base/utf.h"
#include "com/com_ptr.h"
#include "com/messages.h"

namespace corvel::com {
namespace {

std::wstring wide(const char* utf8) {
  std::u16string text = fromUtf8(utf8);
  return std::wstring(text.begin(), text.end());
}

}  // namespace

void setErrorInfo(const ClassInfo& cls, const wchar_t* description) noexcept {
  ComPtr<ICreateErrorInfo> create;
  // Best effort: without an error object the caller still gets the HRESULT.
  if (FAILED(CreateErrorInfo(create.put()))) return;
  create->SetGUID(cls.iid);
  create->SetSource(const_cast<LPOLESTR>(cls.progId));
  if (description && *description) create->SetDescription(const_cast<LPOLESTR>(description));
  ComPtr<IErrorInfo> info = create.tryQuery<IErrorInfo>(IID_IErrorInfo);
  if (info) SetErrorInfo(0, info.get());
}

// Call it only while an exception is being handled: the bare rethrow terminates the process when
// none is active.
HRESULT reportCurrentException(const ClassInfo& cls) noexcept {
  HRESULT hr = E_UNEXPECTED;
  const char* fixed = nullptr;
  std::wstring message;
  try {
    try {
      throw;
    } catch (const Error& e) {
      // An Error carrying a success code keeps E_UNEXPECTED, so a failure is not returned as
      // success.
      if (FAILED(e.code())) hr = e.code();
      message = wide(e.what());
    } catch (const std::bad_alloc&) {
      hr = E_OUTOFMEMORY;
      fixed = messages::kOutOfMemory;
    } catch (const std::exception& e) {
      message = wide(e.what());
    } catch (...) {
      fixed = messages::kInternal;
    }
    if (fixed) message = wide(fixed);
  } catch (...) {
    // No memory even for the message: the HRESULT alone must do.
    message.clear();
  }
  setErrorInfo(cls, message.c_str());
  return hr;
}

}  // namespace corvel::com
