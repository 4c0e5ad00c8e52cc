#include "com/com_object.h"

#include <oleauto.h>

#include "com/dispatch_names.h"
#include "com/module.h"

namespace corvel::com {

ObjectCore::ObjectCore(const ClassInfo& cls) : cls_(cls) {
  objectCreated();
}

ObjectCore::~ObjectCore() {
  if (ITypeInfo* info = dispatchInfo_.load()) info->Release();
  objectDestroyed();
}

HRESULT ObjectCore::handOut(IUnknown* outer, REFIID iid, void** out) {
  // Must precede the query, whose AddRef may go to the outer object. Without aggregation the count
  // starts at 1, rises to 2 on success and drops back to 1; a missing interface leaves 0, which
  // deletes the object.
  outer_ = outer;
  HRESULT hr = inner_.QueryInterface(iid, out);
  inner_.Release();
  return hr;
}

void ObjectCore::notBuilt() {
  throw Error(messages::kNotAvailable);
}

HRESULT STDMETHODCALLTYPE ObjectCore::Inner::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  IUnknown* found =
      IsEqualIID(iid, IID_IUnknown) ? this : static_cast<IUnknown*>(self->interfaceFor(iid));
  *out = found;
  if (!found) return E_NOINTERFACE;
  found->AddRef();
  return S_OK;
}

ULONG STDMETHODCALLTYPE ObjectCore::Inner::AddRef() {
  return ++self->refs_;
}

ULONG STDMETHODCALLTYPE ObjectCore::Inner::Release() {
  // Kept in a local because the object, and this Inner within it, is gone after the delete.
  ULONG left = --self->refs_;
  if (left == 0) delete self;
  return left;
}

HRESULT ObjectCore::typeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 1;
  return S_OK;
}

HRESULT ObjectCore::typeInfo(UINT index, ITypeInfo** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (index != 0) return DISP_E_BADINDEX;
  return interfaceTypeInfo(cls_.index, out);
}

HRESULT ObjectCore::idsOfNames(REFIID iid, LPOLESTR* names, UINT count, DISPID* ids) {
  if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  return dispatchIdsOfNames(cls_.index, names, count, ids);
}

HRESULT ObjectCore::invoke(void* self, DISPID id, REFIID iid, WORD flags, DISPPARAMS* params,
                           VARIANT* result, EXCEPINFO* exception, UINT* argError) {
  if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  ITypeInfo* info = dispatchInfo_.load(std::memory_order_acquire);
  if (!info) {
    HRESULT hr = interfaceTypeInfo(cls_.index, &info);
    if (FAILED(hr)) return hr;
    // Another thread may have stored one meanwhile: keep that, drop ours.
    ITypeInfo* stored = nullptr;
    if (!dispatchInfo_.compare_exchange_strong(stored, info, std::memory_order_acq_rel)) {
      info->Release();
      info = stored;
    }
  }
  // A put reaches the property whether the client asked for put or putref.
  if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF))
    flags |= DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF;
  return DispInvoke(self, info, id, flags, params, result, exception, argError);
}

HRESULT ObjectCore::supportsErrorInfo(REFIID iid) {
  return IsEqualIID(iid, cls_.iid) || IsEqualIID(iid, IID_IDispatch) ? S_OK : S_FALSE;
}

HRESULT ObjectCore::classTypeInfo(ITypeInfo** out) {
  return coclassTypeInfo(cls_.index, out);
}

}  // namespace corvel::com
