// The base of all 40 classes: reference counting with aggregation, IDispatch
// (names from the generated tables, calls through the type library),
// ISupportErrorInfo and IProvideClassInfo. A class derives from ComObject<I>
// for its interface I and writes only its members.
#pragma once

#include <oaidl.h>
#include <ocidl.h>

#include <atomic>
#include <new>
#include <utility>

#include "base/error.h"
#include "com/class_info.h"
#include "com/com_ptr.h"
#include "com/guard.h"
#include "com/messages.h"

namespace corvel::com {

// What ComObject<I> needs that does not depend on I.
class ObjectCore {
 public:
  ObjectCore(const ObjectCore&) = delete;
  ObjectCore& operator=(const ObjectCore&) = delete;

  const ClassInfo& classInfo() const { return cls_; }

  // Hands a new object to the factory's caller: sets the controlling outer
  // object (null when not aggregated), asks for `iid` and drops the creation
  // reference, so an object that lacks `iid` is destroyed again.
  HRESULT handOut(IUnknown* outer, REFIID iid, void** out);

 protected:
  explicit ObjectCore(const ClassInfo& cls);
  virtual ~ObjectCore();

  // The object's interface pointer for `iid` (no AddRef), or null.
  virtual void* interfaceFor(REFIID iid) = 0;

  // Fails the current member: members not built yet end here.
  [[noreturn]] virtual void notBuilt();

  // Runs a member body through the guard for this class.
  template <class Body>
  HRESULT call(Body&& body) noexcept {
    return guard(cls_, std::forward<Body>(body));
  }

  // A member that is not built: clears its out values, then fails.
  template <class... Out>
  HRESULT unbuilt(Out*... outs) noexcept {
    return call([&] {
      (clearOut(outs), ...);
      notBuilt();
    });
  }

  // Empties an out parameter at the start of a member; a null one is an error.
  template <class T>
  static void clearOut(T* out) {
    if (!out) throw Error(messages::kNullOut, E_POINTER);
    *out = T{};
  }

  IUnknown* controlling() { return outer_ ? outer_ : &inner_; }

  // Shared bodies of the IDispatch, ISupportErrorInfo and IProvideClassInfo members.
  HRESULT typeInfoCount(UINT* count);
  HRESULT typeInfo(UINT index, ITypeInfo** out);
  HRESULT idsOfNames(REFIID iid, LPOLESTR* names, UINT count, DISPID* ids);
  HRESULT invoke(void* self, DISPID id, REFIID iid, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* exception, UINT* argError);
  HRESULT supportsErrorInfo(REFIID iid);
  HRESULT classTypeInfo(ITypeInfo** out);

 private:
  // The non-delegating IUnknown: the object's identity, and what an outer object holds.
  struct Inner final : IUnknown {
    explicit Inner(ObjectCore* self) : self(self) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    ObjectCore* self;
  };

  const ClassInfo& cls_;
  Inner inner_{this};
  IUnknown* outer_ = nullptr;
  std::atomic<ULONG> refs_{1};
  // The interface's type info, held from the first Invoke on: late-bound
  // clients call Invoke for every member access.
  std::atomic<ITypeInfo*> dispatchInfo_{nullptr};
};

template <class I>
class ComObject : public I, public ISupportErrorInfo, public IProvideClassInfo, public ObjectCore {
  static_assert(kClassIndex<I> >= 0, "not an interface of the type library");

 public:
  using Interface = I;

  // IUnknown: every interface delegates to the controlling unknown.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    return controlling()->QueryInterface(iid, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return controlling()->AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return controlling()->Release(); }

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return typeInfoCount(count); }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** out) override {
    return typeInfo(index, out);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override {
    return idsOfNames(iid, names, count, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception, UINT* argError) override {
    return invoke(static_cast<I*>(this), id, iid, flags, params, result, exception, argError);
  }

  // ISupportErrorInfo
  HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID iid) override {
    return supportsErrorInfo(iid);
  }

  // IProvideClassInfo
  HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** out) override { return classTypeInfo(out); }

 protected:
  ComObject() : ObjectCore(kClasses[kClassIndex<I>]) {}

  void* interfaceFor(REFIID iid) override {
    if (IsEqualIID(iid, classInfo().iid) || IsEqualIID(iid, IID_IDispatch))
      return static_cast<I*>(this);
    if (IsEqualIID(iid, IID_ISupportErrorInfo)) return static_cast<ISupportErrorInfo*>(this);
    if (IsEqualIID(iid, IID_IProvideClassInfo)) return static_cast<IProvideClassInfo*>(this);
    return nullptr;
  }
};

// Creates an object for a member's result; the caller owns its one reference.
template <class T, class... Args>
ComPtr<typename T::Interface> makeObject(Args&&... args) {
  T* object = new T(std::forward<Args>(args)...);
  return ComPtr<typename T::Interface>::adopt(static_cast<typename T::Interface*>(object));
}

// The factory's construction of a T for a client; E_UNEXPECTED when it fails.
template <class T>
HRESULT createInstance(IUnknown* outer, REFIID iid, void** out) noexcept {
  *out = nullptr;
  T* object = nullptr;
  try {
    object = new T();
  } catch (...) {
    reportCurrentException(kClasses[kClassIndex<typename T::Interface>]);
    return E_UNEXPECTED;
  }
  return object->handOut(outer, iid, out);
}

}  // namespace corvel::com
