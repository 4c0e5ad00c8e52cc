#include "com/module.h"

#include <windows.h>

#include <atomic>
#include <optional>
#include <utility>

#include "com/class_info.h"
#include "com/com_ptr.h"
#include "win/sized_text.h"

namespace corvel::com {
namespace {

HMODULE gModule = nullptr;
std::atomic<long> gObjects{0};
std::atomic<long> gLocks{0};

// Objects of different apartments may load concurrently; statically initialised.
SRWLOCK gTypeLock = SRWLOCK_INIT;
ITypeLib* gLibrary = nullptr;
ITypeInfo* gInterfaces[kClassCount] = {};
ITypeInfo* gCoclasses[kClassCount] = {};

class Exclusive {
 public:
  Exclusive() { AcquireSRWLockExclusive(&gTypeLock); }
  ~Exclusive() { ReleaseSRWLockExclusive(&gTypeLock); }
  Exclusive(const Exclusive&) = delete;
  Exclusive& operator=(const Exclusive&) = delete;
};

// Callers hold the lock. Called from COM members outside the guard, so it lets nothing escape.
HRESULT loadLibraryLocked() noexcept {
  if (gLibrary) return S_OK;
  try {
    return LoadTypeLibEx(modulePath().c_str(), REGKIND_NONE, &gLibrary);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

// Fills the slot on first use and leaves one reference in it; the caller gets another through
// AddRef and must release it. No failure is recorded, so the next call tries again. An SRW lock is
// not recursive: code running under it must not call back into this function or releaseTypeInfo.
HRESULT cached(ITypeInfo** slot, REFGUID guid, ITypeInfo** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  Exclusive lock;
  if (!*slot) {
    HRESULT hr = loadLibraryLocked();
    if (FAILED(hr)) return hr;
    hr = gLibrary->GetTypeInfoOfGuid(guid, slot);
    if (FAILED(hr)) return hr;
  }
  *out = *slot;
  (*out)->AddRef();
  return S_OK;
}

}  // namespace

void setModuleHandle(HMODULE module) {
  gModule = module;
}

HMODULE moduleHandle() {
  if (gModule) return gModule;
  HMODULE self = nullptr;
  // The function's own address identifies the module. The reference count stays unchanged, so no
  // FreeLibrary is owed.
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&moduleHandle), &self);
  return self;
}

std::wstring modulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(moduleHandle(), path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::optional<std::wstring> longPath = win::sizedText(
      [&](wchar_t* buffer, DWORD size) { return GetLongPathNameW(path.c_str(), buffer, size); });
  return longPath ? *longPath : path;
}

void objectCreated() {
  ++gObjects;
}
void objectDestroyed() {
  --gObjects;
}
long liveObjects() {
  return gObjects.load();
}

void lockServer(bool lock) {
  if (lock)
    ++gLocks;
  else
    --gLocks;
}

bool canUnload() {
  return gObjects.load() == 0 && gLocks.load() == 0;
}

HRESULT interfaceTypeInfo(int index, ITypeInfo** out) {
  if (index < 0 || index >= kClassCount) return E_INVALIDARG;
  return cached(&gInterfaces[index], kClasses[index].iid, out);
}

HRESULT coclassTypeInfo(int index, ITypeInfo** out) {
  if (index < 0 || index >= kClassCount) return E_INVALIDARG;
  return cached(&gCoclasses[index], kClasses[index].clsid, out);
}

void releaseTypeInfo() {
  Exclusive lock;
  // Each slot is set to null before its reference is dropped, so the next request sees it as empty
  // and loads again.
  for (auto* slots : {gInterfaces, gCoclasses})
    for (int i = 0; i < kClassCount; ++i)
      if (slots[i]) std::exchange(slots[i], nullptr)->Release();
  if (gLibrary) std::exchange(gLibrary, nullptr)->Release();
}

}  // namespace corvel::com
