// The one place where failures become HRESULTs: every COM member runs its body
// through guard(), which lets no exception out and sets the thread's error
// information (the interface's GUID, the source's ProgID, the message).
#pragma once

#include <objbase.h>

namespace corvel::win {

// Who a failure is reported for: the interface whose member failed and the
// ProgID shown as the error's source.
struct ErrorSource {
  const IID& iid;
  const wchar_t* progId;
};

// Sets the thread's COM error information for a failure of `source`.
void setErrorInfo(const ErrorSource& source, const wchar_t* description) noexcept;

// Classifies the exception being handled, records it as error information and
// returns its HRESULT: corvel::Error gives its own code or E_UNEXPECTED,
// std::bad_alloc E_OUTOFMEMORY, anything else E_UNEXPECTED. Call only in a catch.
HRESULT reportCurrentException(const ErrorSource& source) noexcept;

// Runs `body`; S_OK when it returns, the failure's HRESULT when it throws.
template <class Body>
HRESULT guard(const ErrorSource& source, Body&& body) noexcept {
  try {
    body();
    return S_OK;
  } catch (...) {
    return reportCurrentException(source);
  }
}

}  // namespace corvel::win
