/*
 * Serves class objects from a static array with one factory per table entry. A lookup by CLSID
 * yields an index, the index selects the factory, and the factory uses it again to call the
 * table's create function.
 */
#include "com/class_factory.h"

#include <array>
#include <utility>

#include "com/class_info.h"
#include "com/module.h"

namespace corvel::com {
namespace {

// Static objects: their references count neither as objects nor as locks.
class ClassFactory final : public IClassFactory {
 public:
  constexpr explicit ClassFactory(int index) : index_(index) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
      *out = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Counting never destroys a factory, so these return fixed nonzero values.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // An aggregating outer object must first ask for IUnknown, the one interface that does not
    // delegate; another pointer would send its counting back to the outer object.
    if (outer && !IsEqualIID(iid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
    return kClasses[index_].create(outer, iid, out);
  }

  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    lockServer(lock != FALSE);
    return S_OK;
  }

 private:
  int index_;
};

template <size_t... I>
std::array<ClassFactory, sizeof...(I)> makeFactories(std::index_sequence<I...>) {
  return {ClassFactory(I)...};
}

// Position i holds ClassFactory(i), so an entry's index must equal its position in kClasses.
std::array<ClassFactory, kClassCount> gFactories =
    makeFactories(std::make_index_sequence<kClassCount>{});

}  // namespace

HRESULT getClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  const ClassInfo* cls = findClass(clsid);
  if (!cls) return CLASS_E_CLASSNOTAVAILABLE;
  return gFactories[cls->index].QueryInterface(iid, out);
}

}  // namespace corvel::com
