// Failures of the library's classes become HRESULTs through the one guard of
// win/com_guard.h, reported for the class's interface and ProgID.
#pragma once

#include <objbase.h>

#include <utility>

#include "com/class_info.h"
#include "win/com_guard.h"

namespace corvel::com {

// The error source of a `cls` object: its default interface and its ProgID.
inline win::ErrorSource errorSource(const ClassInfo& cls) {
  return {cls.iid, cls.progId};
}

// Records the exception being handled for a `cls` object; returns its HRESULT.
inline HRESULT reportCurrentException(const ClassInfo& cls) noexcept {
  return win::reportCurrentException(errorSource(cls));
}

// Runs `body`; S_OK when it returns, the failure's HRESULT when it throws.
template <class Body>
HRESULT guard(const ClassInfo& cls, Body&& body) noexcept {
  return win::guard(errorSource(cls), std::forward<Body>(body));
}

}  // namespace corvel::com
