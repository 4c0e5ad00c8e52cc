// The one place where failures become HRESULTs: every COM member runs its body
// through guard(), which lets no exception out and sets the thread's error
// information (GUID of the class's interface, "Corvel.<coclass>", message).
#pragma once

#include <objbase.h>

#include "com/class_info.h"

namespace corvel::com {

// Sets the thread's COM error information for a failure of a `cls` object.
void setErrorInfo(const ClassInfo& cls, const wchar_t* description) noexcept;

// Classifies the exception being handled, records it as error information and
// returns its HRESULT: corvel::Error gives its own code or E_UNEXPECTED,
// std::bad_alloc E_OUTOFMEMORY, anything else E_UNEXPECTED. Call only in a catch.
HRESULT reportCurrentException(const ClassInfo& cls) noexcept;

// Runs `body`; S_OK when it returns, the failure's HRESULT when it throws.
template <class Body>
HRESULT guard(const ClassInfo& cls, Body&& body) noexcept {
  try {
    body();
    return S_OK;
  } catch (...) {
    return reportCurrentException(cls);
  }
}

}  // namespace corvel::com
