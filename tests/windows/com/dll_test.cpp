// Corvel.dll as COM sees it: its exports, its 40 factories, aggregation, the
// interfaces every object answers, IDispatch's names and calls, and the
// HRESULT and error information of a failing member.
#include <ocidl.h>

#include <algorithm>
#include <cwctype>
#include <ostream>
#include <string>
#include <vector>

#include "com/corvel_tlb.h"
#include "com_test_support.h"

using namespace corvel::com;
using namespace corvel::test;

namespace {

// The initialiser runs before main, so the environment is registered before the tests run and COM
// is initialised around all of them. GoogleTest takes ownership of the object, so nothing here
// deletes it.
testing::Environment* const kCom = testing::AddGlobalTestEnvironment(new ComEnvironment);

// Must differ from the class ids of the DLL, since it stands for a class that the DLL does not
// serve.
const GUID kUnknownClsid = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};

// Each coclass of the DLL's own type library, with its default interface.
struct Coclass {
  std::wstring name;
  CLSID clsid;
  // The id of the first interface the coclass lists, which tests pass to QueryInterface on an
  // object of clsid.
  IID iid;
};

// Reads the classes from the type library inside the DLL, so the tests that loop over them follow
// what the DLL declares. A failed load gives an empty list, over which a loop does nothing;
// EveryCoclassOfTheTypeLibraryHasAFactory therefore asserts the number of classes.
std::vector<Coclass> coclassesOfTypeLibrary() {
  std::vector<Coclass> out;
  ITypeLib* lib = nullptr;
  // REGKIND_NONE loads the library without registering it, so reading the list leaves the registry
  // as it was.
  if (FAILED(LoadTypeLibEx(dllPath().c_str(), REGKIND_NONE, &lib))) return out;
  for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
    ITypeInfo* info = nullptr;
    TYPEATTR* attr = nullptr;
    lib->GetTypeInfo(i, &info);
    info->GetTypeAttr(&attr);
    if (attr->typekind == TKIND_COCLASS) {
      Coclass c;
      BSTR name = nullptr;
      // MEMBERID_NIL asks for the name of the type itself instead of one of its members. The BSTR
      // belongs to the caller, so it is copied and then freed.
      info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
      c.name = text(name);
      SysFreeString(name);
      c.clsid = attr->guid;
      HREFTYPE ref;
      ITypeInfo* iface = nullptr;
      TYPEATTR* ia = nullptr;
      // A coclass refers to its interfaces by handle, so two steps are needed: the handle of entry
      // 0, then the type info behind it, whose guid is the interface id. The handle has meaning
      // only for the type info that gave it.
      info->GetRefTypeOfImplType(0, &ref);
      info->GetRefTypeInfo(ref, &iface);
      iface->GetTypeAttr(&ia);
      c.iid = ia->guid;
      // The attributes belong to the type info they came from and must go back to it before it is
      // released.
      iface->ReleaseTypeAttr(ia);
      iface->Release();
      out.push_back(c);
    }
    info->ReleaseTypeAttr(attr);
    info->Release();
  }
  lib->Release();
  return out;
}

// Returns a factory that the caller must release. A failure is recorded without ending the test,
// so callers check for null before they use the result.
IClassFactory* factoryOf(REFCLSID clsid) {
  IClassFactory* factory = nullptr;
  EXPECT_EQ(S_OK, Exports::get().getClassObject(clsid, IID_IClassFactory,
                                                reinterpret_cast<void**>(&factory)));
  return factory;
}

template <class I>
I* create(REFCLSID clsid, REFIID iid) {
  IClassFactory* factory = factoryOf(clsid);
  I* object = nullptr;
  if (factory) {
    EXPECT_EQ(S_OK, factory->CreateInstance(nullptr, iid, reinterpret_cast<void**>(&object)));
    factory->Release();
  }
  return object;
}

// Put into out parameters before a call that should clear them: a null afterwards proves that the
// callee wrote it, which a variable that started as null could not show. It must never be
// dereferenced or released.
void* const kGarbage = reinterpret_cast<void*>(0x1234);

class Dll : public testing::Test {
 protected:
  // These pointers are called without further checks in the tests, so a missing one has to stop
  // the test here. The three registration entries have a test of their own.
  void SetUp() override {
    ASSERT_NE(nullptr, Exports::get().module);
    ASSERT_NE(nullptr, Exports::get().getClassObject);
    ASSERT_NE(nullptr, Exports::get().canUnloadNow);
  }
  // Every test leaves nothing alive behind it.
  void TearDown() override { EXPECT_EQ(S_OK, Exports::get().canUnloadNow()); }
};

// The pointers are only compared with null; calling these entries would change the registration
// that RegisteredClassesCreateThroughCom depends on.
TEST_F(Dll, ExportsTheFiveEntriesByName) {
  const Exports& e = Exports::get();
  EXPECT_NE(nullptr, e.registerServer);
  EXPECT_NE(nullptr, e.unregisterServer);
  EXPECT_NE(nullptr, e.install);
}

TEST_F(Dll, UnknownClassIsNotAvailableWithANullPointer) {
  void* out = kGarbage;
  EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE,
            Exports::get().getClassObject(kUnknownClsid, IID_IClassFactory, &out));
  EXPECT_EQ(nullptr, out);
}

TEST_F(Dll, EveryCoclassOfTheTypeLibraryHasAFactory) {
  std::vector<Coclass> classes = coclassesOfTypeLibrary();
  ASSERT_EQ(40u, classes.size());
  for (const Coclass& c : classes) {
    void* out = kGarbage;
    // The request goes to the class object, not to an instance of the class. It answers IUnknown
    // but refuses IDispatch, which its instances offer.
    EXPECT_EQ(S_OK, Exports::get().getClassObject(c.clsid, IID_IUnknown, &out))
        << std::string(c.name.begin(), c.name.end());
    // A call that left the marker in place must not lead to a Release through it, so the test
    // reports the failure instead of crashing.
    if (out && out != kGarbage) static_cast<IUnknown*>(out)->Release();
    out = kGarbage;
    EXPECT_EQ(E_NOINTERFACE, Exports::get().getClassObject(c.clsid, IID_IDispatch, &out));
    EXPECT_EQ(nullptr, out);
  }
}

// An outer object that counts the calls its inner object delegates to it.
class Outer final : public IUnknown {
 public:
  // Answers IUnknown with itself, which makes it the identity of the aggregate, and passes other
  // ids to the inner object. Both kinds of request are counted in queries.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    ++queries;
    if (IsEqualIID(iid, IID_IUnknown)) {
      *out = this;
      AddRef();
      return S_OK;
    }
    return inner ? inner->QueryInterface(iid, out) : E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  // The inner object's own IUnknown, which does not delegate to the outer one. It stays null until
  // an aggregated creation succeeds.
  IUnknown* inner = nullptr;
  // Starts at 1 for the test itself. Release only counts down and deletes nothing, because the
  // object lives on the test's stack.
  ULONG refs = 1;
  int queries = 0;
};

TEST_F(Dll, CreateInstanceChecksItsArguments) {
  IClassFactory* factory = factoryOf(CLSID_wslsp);
  ASSERT_NE(nullptr, factory);
  EXPECT_EQ(E_POINTER, factory->CreateInstance(nullptr, IID_IUnknown, nullptr));

  // An object that lacks the interface is not handed out, and does not live on.
  void* out = kGarbage;
  EXPECT_EQ(E_NOINTERFACE, factory->CreateInstance(nullptr, IID_IPersist, &out));
  EXPECT_EQ(nullptr, out);
  // The factory is still held at this point, so S_OK also shows that a reference to a factory does
  // not keep the library loaded.
  EXPECT_EQ(S_OK, Exports::get().canUnloadNow());

  Outer outer;
  out = kGarbage;
  // An outer object may ask only for IUnknown at creation, because it needs the inner object's own
  // one to control its lifetime; another interface id must be refused.
  EXPECT_EQ(CLASS_E_NOAGGREGATION, factory->CreateInstance(&outer, IID_Iwslsp, &out));
  EXPECT_EQ(nullptr, out);
  // The refusal has to come before the outer object is asked for anything.
  EXPECT_EQ(0, outer.queries);
  factory->Release();
}

TEST_F(Dll, AggregatesWhenAskedForIUnknown) {
  IClassFactory* factory = factoryOf(CLSID_wslsp);
  ASSERT_NE(nullptr, factory);
  Outer outer;
  ASSERT_EQ(S_OK,
            factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)));
  factory->Release();
  // With the factory released, the aggregated object is what keeps the library loaded.
  EXPECT_EQ(S_FALSE, Exports::get().canUnloadNow());

  Iwslsp* entry = nullptr;
  // Asked of the inner IUnknown directly, so outer.queries stays 0. The reference to entry is
  // counted on the outer object, taking refs from 1 to 2.
  ASSERT_EQ(S_OK, outer.inner->QueryInterface(IID_Iwslsp, reinterpret_cast<void**>(&entry)));
  // The interface's own IUnknown belongs to the outer object.
  EXPECT_EQ(2u, outer.refs);
  IUnknown* identity = nullptr;
  // This request is delegated to Outer, which returns itself: queries becomes 1 and refs 3. The
  // two releases below bring refs back to 1.
  ASSERT_EQ(S_OK, entry->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)));
  EXPECT_EQ(static_cast<IUnknown*>(&outer), identity);
  EXPECT_EQ(1, outer.queries);
  identity->Release();
  entry->Release();
  EXPECT_EQ(1u, outer.refs);

  // The inner IUnknown keeps its own count, untouched by the references to entry, so this release
  // is the last one and destroys the object.
  EXPECT_EQ(0u, outer.inner->Release());
  EXPECT_EQ(S_OK, Exports::get().canUnloadNow());
}

TEST_F(Dll, LiveObjectsAndLocksKeepTheLibraryLoaded) {
  EXPECT_EQ(S_OK, Exports::get().canUnloadNow());
  IUnknown* object = create<IUnknown>(CLSID_EmisorSolicitud, IID_IUnknown);
  ASSERT_NE(nullptr, object);
  EXPECT_EQ(S_FALSE, Exports::get().canUnloadNow());
  object->Release();
  EXPECT_EQ(S_OK, Exports::get().canUnloadNow());

  IClassFactory* factory = factoryOf(CLSID_wslsp);
  ASSERT_NE(nullptr, factory);
  // A lock counts like a live object although none exists. It must be paired with an unlock, or
  // the fixture's check after the test would fail.
  EXPECT_EQ(S_OK, factory->LockServer(TRUE));
  EXPECT_EQ(S_FALSE, Exports::get().canUnloadNow());
  EXPECT_EQ(S_OK, factory->LockServer(FALSE));
  EXPECT_EQ(S_OK, Exports::get().canUnloadNow());
  factory->Release();
}

TEST_F(Dll, EveryObjectAnswersItsFiveInterfacesAndOneIdentity) {
  for (const Coclass& c : coclassesOfTypeLibrary()) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    IUnknown* object = create<IUnknown>(c.clsid, IID_IUnknown);
    ASSERT_NE(nullptr, object);
    for (const IID* iid :
         {&IID_IDispatch, &c.iid, &IID_ISupportErrorInfo, &IID_IProvideClassInfo}) {
      IUnknown* part = nullptr;
      ASSERT_EQ(S_OK, object->QueryInterface(*iid, reinterpret_cast<void**>(&part)));
      IUnknown* identity = nullptr;
      // COM defines an object's identity by its IUnknown pointer, so the same pointer must come
      // back from each interface, even if the interface pointers themselves differ.
      ASSERT_EQ(S_OK, part->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)));
      EXPECT_EQ(object, identity);
      identity->Release();
      part->Release();
    }
    void* out = kGarbage;
    EXPECT_EQ(E_NOINTERFACE, object->QueryInterface(IID_IPersist, &out));
    EXPECT_EQ(nullptr, out);

    ISupportErrorInfo* support = nullptr;
    object->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support));
    // S_OK tells a client that error information set after a failed call on this interface can be
    // relied on; an interface the object does not have must get S_FALSE.
    EXPECT_EQ(S_OK, support->InterfaceSupportsErrorInfo(c.iid));
    EXPECT_EQ(S_FALSE, support->InterfaceSupportsErrorInfo(IID_IPersist));
    support->Release();

    IProvideClassInfo* provide = nullptr;
    object->QueryInterface(IID_IProvideClassInfo, reinterpret_cast<void**>(&provide));
    ITypeInfo* info = nullptr;
    // GetClassInfo describes the coclass, so its guid is compared with the class id, whereas
    // GetTypeInfo of IDispatch describes the interface.
    ASSERT_EQ(S_OK, provide->GetClassInfo(&info));
    TYPEATTR* attr = nullptr;
    info->GetTypeAttr(&attr);
    EXPECT_TRUE(IsEqualCLSID(c.clsid, attr->guid));
    info->ReleaseTypeAttr(attr);
    info->Release();
    provide->Release();

    // A count of 0 proves that the references taken above were all given back, and the trace names
    // the class if not; the fixture could tell only that something is still alive.
    EXPECT_EQ(0u, object->Release());
  }
}

TEST_F(Dll, GastoSolicitudAnswersIGastosolicitud) {
  // Written out here instead of taken from the header, so a changed constant there cannot carry
  // this test along with it.
  const IID iid = {0xB4E04BCB, 0x0C1D, 0x4834, {0x91, 0x47, 0xC7, 0x2D, 0xF6, 0x60, 0x08, 0x3D}};
  IUnknown* object = create<IUnknown>(CLSID_GastoSolicitud, iid);
  ASSERT_NE(nullptr, object);
  object->Release();
}

TEST_F(Dll, DispatchIsServedFromTheTypeLibrary) {
  IDispatch* entry = create<IDispatch>(CLSID_wslsp, IID_IDispatch);
  ASSERT_NE(nullptr, entry);
  UINT count = 0;
  EXPECT_EQ(S_OK, entry->GetTypeInfoCount(&count));
  EXPECT_EQ(1u, count);
  ITypeInfo* info = reinterpret_cast<ITypeInfo*>(kGarbage);
  // The count of 1 makes 0 the only valid index. Index 1 must fail and also replace the marker
  // with null.
  EXPECT_EQ(DISP_E_BADINDEX, entry->GetTypeInfo(1, 0, &info));
  EXPECT_EQ(nullptr, info);
  ASSERT_EQ(S_OK, entry->GetTypeInfo(0, 0, &info));
  TYPEATTR* attr = nullptr;
  info->GetTypeAttr(&attr);
  EXPECT_TRUE(IsEqualIID(IID_Iwslsp, attr->guid));
  info->ReleaseTypeAttr(attr);
  info->Release();

  struct Case {
    const wchar_t* name;
    DISPID id;
  } cases[] = {{L"login", 246},
               {L"LOGIN", 246},
               {L"ModoProduccion", 247},
               {L"cuit", 250},
               {L"nuevaliquidacion", 201},
               {L"CONSULTARLIQUIDACIONPORNROCOMPROBANTE", 206}};
  for (const Case& c : cases) {
    // The interface takes non-const pointers although the names are only input, hence the cast.
    LPOLESTR name = const_cast<LPOLESTR>(c.name);
    DISPID id = 0;
    EXPECT_EQ(S_OK, entry->GetIDsOfNames(IID_NULL, &name, 1, 0, &id)) << c.name;
    EXPECT_EQ(c.id, id) << c.name;
  }
  LPOLESTR missing = const_cast<LPOLESTR>(L"noExiste");
  DISPID id = 0;
  EXPECT_EQ(DISP_E_UNKNOWNNAME, entry->GetIDsOfNames(IID_NULL, &missing, 1, 0, &id));
  entry->Release();
}

// What GetIDsOfNames answers for one list of names, from an object or from a type info.
struct Lookup {
  HRESULT hr;
  std::vector<DISPID> ids;
  // Compares the ids along with the HRESULT, so what is written beside a failure counts as part of
  // the answer.
  bool operator==(const Lookup&) const = default;
};

// GoogleTest finds this function by argument type and uses it to print both sides of a failed
// comparison.
void PrintTo(const Lookup& l, std::ostream* os) {
  *os << "hr 0x" << std::hex << static_cast<unsigned long>(l.hr) << " ids";
  for (DISPID id : l.ids) *os << " 0x" << static_cast<unsigned long>(id);
  *os << std::dec;
}

// The pointers refer to the strings in names, which must outlive the result and stay unchanged.
std::vector<LPOLESTR> pointers(const std::vector<std::wstring>& names) {
  std::vector<LPOLESTR> out;
  for (const std::wstring& n : names) out.push_back(const_cast<LPOLESTR>(n.c_str()));
  return out;
}

Lookup lookUp(IDispatch* object, const std::vector<std::wstring>& names) {
  std::vector<LPOLESTR> p = pointers(names);
  // The filler 12345 exposes an id that was never written. Both overloads use the same value, so
  // ids left alone by both sides still compare equal.
  Lookup l{E_FAIL, std::vector<DISPID>(names.size(), 12345)};
  l.hr = object->GetIDsOfNames(IID_NULL, p.data(), static_cast<UINT>(p.size()), 0x409, l.ids.data());
  return l;
}

Lookup lookUp(ITypeInfo* info, const std::vector<std::wstring>& names) {
  std::vector<LPOLESTR> p = pointers(names);
  Lookup l{E_FAIL, std::vector<DISPID>(names.size(), 12345)};
  l.hr = info->GetIDsOfNames(p.data(), static_cast<UINT>(p.size()), l.ids.data());
  return l;
}

// For failure messages only: each wide character is cut to a char, so names outside ASCII are not
// readable there.
std::string narrow(const std::vector<std::wstring>& names) {
  std::string out;
  for (const std::wstring& n : names) out += std::string(n.begin(), n.end()) + " ";
  return out;
}

enum class LetterCase { AsDeclared, Upper, Lower };

std::wstring withCase(std::wstring name, LetterCase to) {
  for (wchar_t& c : name)
    if (to != LetterCase::AsDeclared) c = to == LetterCase::Upper ? towupper(c) : towlower(c);
  return name;
}

// The names of member `id` and of its parameters; the interface view
// also names a get's or a method's out/retval parameter.
std::vector<std::wstring> functionNames(ITypeInfo* info, MEMBERID id) {
  BSTR names[16] = {};
  UINT count = 0;
  // GetNames puts the member's own name first and its parameters after it, at most 16 here. Each
  // is a BSTR to be freed by the caller. If the call fails, count stays 0 and the result is empty.
  info->GetNames(id, names, 16, &count);
  std::vector<std::wstring> out;
  for (UINT i = 0; i < count; ++i) {
    out.push_back(text(names[i]));
    SysFreeString(names[i]);
  }
  return out;
}

// The type info's own GetIDsOfNames is the reference: for each list of names the object must give
// the same HRESULT and the same ids, including those that come with a failure.
TEST_F(Dll, EveryInterfaceResolvesNamesAsItsTypeInfoDoes) {
  // Counts the functions visited over all classes. The total checked at the end, 280 + 294 = 574,
  // shows that no interface was skipped.
  int functions = 0;
  for (const Coclass& c : coclassesOfTypeLibrary()) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    IDispatch* object = create<IDispatch>(c.clsid, IID_IDispatch);
    ASSERT_NE(nullptr, object);
    ITypeInfo* dispatchView = nullptr;
    ASSERT_EQ(S_OK, object->GetTypeInfo(0, 0, &dispatchView));
    ITypeInfo* interfaceView = nullptr;
    HREFTYPE ref = 0;
    // For a dual interface, index -1 leads from the dispatch view to the matching interface view,
    // which is not among the ordinary implemented types.
    ASSERT_EQ(S_OK, dispatchView->GetRefTypeOfImplType(-1, &ref));
    ASSERT_EQ(S_OK, dispatchView->GetRefTypeInfo(ref, &interfaceView));
    TYPEATTR* attr = nullptr;
    dispatchView->GetTypeAttr(&attr);
    for (UINT f = 0; f < attr->cFuncs; ++f, ++functions) {
      FUNCDESC* desc = nullptr;
      dispatchView->GetFuncDesc(f, &desc);
      // The member, every parameter name either view knows, and names it lacks.
      std::vector<std::wstring> names = functionNames(dispatchView, desc->memid);
      std::vector<std::wstring> more = functionNames(interfaceView, desc->memid);
      more.insert(more.end(), {L"Value", L"Indice", L"Resultado", L"noExiste"});
      for (const std::wstring& n : more)
        if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
      // Released only now because both name lookups above read the member id from it.
      dispatchView->ReleaseFuncDesc(desc);
      // The first entry is the member's name, and the lists below take asked[0] without checking.
      ASSERT_FALSE(names.empty());
      for (LetterCase to : {LetterCase::AsDeclared, LetterCase::Upper, LetterCase::Lower}) {
        std::vector<std::wstring> asked;
        for (const std::wstring& n : names) asked.push_back(withCase(n, to));
        // All at once, then the member alone and with each name as a parameter.
        std::vector<std::vector<std::wstring>> lists = {asked, {asked[0]}};
        // For a member M with names a and b, the lists are {M, a, b}, {M}, {M, a} and {M, b}. The
        // pairs show which single name is answered differently, which the full list alone would
        // not.
        for (size_t i = 1; i < asked.size(); ++i) lists.push_back({asked[0], asked[i]});
        for (const auto& list : lists)
          EXPECT_EQ(lookUp(dispatchView, list), lookUp(object, list)) << narrow(list);
      }
      // A name as a member of its own: a member or unknown, as the type info says.
      for (const std::wstring& n : names)
        EXPECT_EQ(lookUp(dispatchView, {n, n}), lookUp(object, {n, n})) << narrow({n});
    }
    dispatchView->ReleaseTypeAttr(attr);
    interfaceView->Release();
    dispatchView->Release();
    object->Release();
  }
  // IDispatch's seven and the 294 functions of the 40 interfaces.
  EXPECT_EQ(40 * 7 + 294, functions);
}

TEST_F(Dll, GetIDsOfNamesAnswersSeveralNamesAndMarksTheUnknownOnes) {
  IDispatch* entry = create<IDispatch>(CLSID_wslsp, IID_IDispatch);
  ASSERT_NE(nullptr, entry);
  // The first name in a list is the member and the others are its parameters, whose ids are their
  // declared positions from 0. So login with clavePrivada, CERTIFICADO and resultado gives 246, 1,
  // 0 and 2, whatever the order or case of the request.
  const DISPID u = DISPID_UNKNOWN;
  struct Case {
    std::vector<std::wstring> names;
    Lookup expected;
  } cases[] = {
      {{L"login", L"clavePrivada", L"CERTIFICADO", L"resultado"}, {S_OK, {246, 1, 0, 2}}},
      {{L"consultarLiquidacionPorNroComprobante", L"nroComprobante", L"puntoVenta"},
       {S_OK, {206, 2, 0}}},
      {{L"CUIT", L"value"}, {S_OK, {250, 0}}},
      {{L"login", L"Certificado", L"Clave", L"ClavePrivada"},
       {DISP_E_UNKNOWNNAME, {246, 0, u, 1}}},
      {{L"CUIT", L"Indice"}, {DISP_E_UNKNOWNNAME, {250, u}}},
      {{L"noExiste", L"Certificado", L"Value"}, {DISP_E_UNKNOWNNAME, {u, u, u}}},
      // Neither a prefix, nor a longer name, nor an empty one is a member.
      {{L"logi"}, {DISP_E_UNKNOWNNAME, {u}}},
      {{L"loginX"}, {DISP_E_UNKNOWNNAME, {u}}},
      {{L""}, {DISP_E_UNKNOWNNAME, {u}}},
      // Members' names are ASCII: no other character stands for one of theirs.
      {{L"l\u00f3gin"}, {DISP_E_UNKNOWNNAME, {u}}},
      {{L"LOG\u0130N"}, {DISP_E_UNKNOWNNAME, {u}}},
      {{L"log\u00adin"}, {DISP_E_UNKNOWNNAME, {u}}},
      {{L"\uff4cogin"}, {DISP_E_UNKNOWNNAME, {u}}},
  };
  // One unknown parameter fails the call, yet the known names keep their ids: login, Certificado,
  // Clave, ClavePrivada gives 246, 0, unknown, 1. With an unknown member there is nothing to look
  // parameters up in, so all the ids are unknown.
  for (const Case& c : cases) EXPECT_EQ(c.expected, lookUp(entry, c.names)) << narrow(c.names);

  // A missing name pointer is unknown; no names at all is nothing to answer.
  LPOLESTR names[] = {const_cast<LPOLESTR>(L"login"), nullptr};
  DISPID ids[2] = {0, 0};
  EXPECT_EQ(DISP_E_UNKNOWNNAME, entry->GetIDsOfNames(IID_NULL, names, 2, 0, ids));
  EXPECT_EQ(246, ids[0]);
  EXPECT_EQ(u, ids[1]);
  // Starting at the second entry makes the null pointer the member's name instead of a
  // parameter's.
  EXPECT_EQ(DISP_E_UNKNOWNNAME, entry->GetIDsOfNames(IID_NULL, names + 1, 1, 0, ids));
  EXPECT_EQ(u, ids[0]);
  EXPECT_EQ(S_OK, entry->GetIDsOfNames(IID_NULL, nullptr, 0, 0, nullptr));
  EXPECT_EQ(E_POINTER, entry->GetIDsOfNames(IID_NULL, names, 1, 0, nullptr));
  EXPECT_EQ(E_POINTER, entry->GetIDsOfNames(IID_NULL, nullptr, 1, 0, ids));
  // Only the null interface id is served, whatever the locale.
  EXPECT_EQ(DISP_E_UNKNOWNINTERFACE, entry->GetIDsOfNames(IID_IDispatch, names, 1, 0, ids));
  // Cleared first, so the 246 checked below can only come from the call with the other locale.
  ids[0] = 0;
  EXPECT_EQ(S_OK, entry->GetIDsOfNames(IID_NULL, names, 1, 0x0c0a, ids));
  EXPECT_EQ(246, ids[0]);
  entry->Release();
}

// A late-bound call: the member's failure arrives as exception information.
struct LateCall {
  HRESULT hr;
  EXCEPINFO exception;
};

// Calls one member with at most one argument. The result value is dropped here, but the strings in
// the exception pass to the caller, who frees them with clear.
LateCall invoke(IDispatch* object, DISPID id, WORD flags, VARIANT* arg) {
  // Zeroed so that clear may also follow a call that reported no exception: SysFreeString accepts
  // null.
  LateCall call = {};
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params = {arg, nullptr, arg ? 1u : 0u, 0};
  // Automation requires the new value of a property to be passed as an argument named
  // DISPID_PROPERTYPUT. A put therefore has one argument and one named id, and a get or method has
  // no named ids.
  if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
    params.rgdispidNamedArgs = &named;
    params.cNamedArgs = 1;
  }
  VARIANT result;
  VariantInit(&result);
  UINT argError = 0;
  call.hr = object->Invoke(id, IID_NULL, 0, flags, &params, &result, &call.exception, &argError);
  VariantClear(&result);
  return call;
}

void clear(EXCEPINFO& e) {
  SysFreeString(e.bstrSource);
  SysFreeString(e.bstrDescription);
  SysFreeString(e.bstrHelpFile);
}

TEST_F(Dll, LateBoundMembersReachTheirFunctionsAndReportFailures) {
  IDispatch* entry = create<IDispatch>(CLSID_wslsp, IID_IDispatch);
  ASSERT_NE(nullptr, entry);
  VARIANT on, huge;
  VariantInit(&on);
  V_VT(&on) = VT_BOOL;
  V_BOOL(&on) = VARIANT_TRUE;
  VariantInit(&huge);
  V_VT(&huge) = VT_R8;
  // The value is a valid double, so the failure expected below is one reported by the member, not
  // by the dispatch layer: a refused argument would not come back as DISP_E_EXCEPTION.
  V_R8(&huge) = 1e300;
  struct Case {
    const char* what;
    DISPID id;
    WORD flags;
    VARIANT* arg;
    bool fails;
  } cases[] = {
      {"get", 247, DISPATCH_PROPERTYGET, nullptr, false},
      {"put", 247, DISPATCH_PROPERTYPUT, &on, false},
      {"putref reaches the put", 247, DISPATCH_PROPERTYPUTREF, &on, false},
      {"failing put", 250, DISPATCH_PROPERTYPUT, &huge, true},
      {"failing method", 202, DISPATCH_METHOD, nullptr, true},
  };
  for (const Case& c : cases) {
    LateCall call = invoke(entry, c.id, c.flags, c.arg);
    if (c.fails) {
      // Invoke itself returns the general DISP_E_EXCEPTION; the HRESULT of the member,
      // E_UNEXPECTED, is carried in scode.
      EXPECT_EQ(DISP_E_EXCEPTION, call.hr) << c.what;
      EXPECT_EQ(E_UNEXPECTED, call.exception.scode) << c.what;
      EXPECT_EQ(L"Corvel.wslsp", text(call.exception.bstrSource)) << c.what;
      EXPECT_FALSE(text(call.exception.bstrDescription).empty()) << c.what;
    } else {
      EXPECT_EQ(S_OK, call.hr) << c.what;
    }
    clear(call.exception);
  }
  // Read-only and unknown members are refused by the dispatch layer.
  LateCall readOnly = invoke(entry, 248, DISPATCH_PROPERTYPUT, &on);
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND, readOnly.hr);
  clear(readOnly.exception);
  LateCall unknown = invoke(entry, 999, DISPATCH_METHOD, nullptr);
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND, unknown.hr);
  clear(unknown.exception);
  entry->Release();
}

TEST_F(Dll, FailingEntryMembersClearTheirResults) {
  Iwslsp* entry = create<Iwslsp>(CLSID_wslsp, IID_Iwslsp);
  ASSERT_NE(nullptr, entry);
  // Nothing to send yet: the send fails with the entry object's error information.
  IGenerarLiquidacionResp* reply = reinterpret_cast<IGenerarLiquidacionResp*>(kGarbage);
  EXPECT_EQ(E_UNEXPECTED, entry->generarLiquidacion(&reply));
  EXPECT_EQ(nullptr, reply);
  // Taking the error information also empties the thread's slot, so the check after Get_ErrorDesc
  // cannot be met by this earlier failure.
  ErrorInfoSeen seen = takeErrorInfo();
  EXPECT_TRUE(seen.present);
  EXPECT_TRUE(IsEqualIID(IID_Iwslsp, seen.guid));
  EXPECT_EQ(L"Corvel.wslsp", seen.source);
  // Only the name of the member is looked for, so the rest of the message may be reworded.
  EXPECT_NE(std::wstring::npos, seen.description.find(L"nuevaLiquidacion"));
  // With nowhere to write a result the call still has to leave error information, as other
  // failures do.
  EXPECT_EQ(E_POINTER, entry->Get_ErrorDesc(nullptr));
  EXPECT_TRUE(takeErrorInfo().present);
  entry->Release();
}

TEST_F(Dll, ClientCreatedWrappersWrapNothing) {
  IEmisorSolicitud* emisor = create<IEmisorSolicitud>(CLSID_EmisorSolicitud, IID_IEmisorSolicitud);
  ASSERT_NE(nullptr, emisor);
  // Starts at a value other than 0, so the 0 expected below shows that the failing getter cleared
  // it.
  long value = 5;
  EXPECT_EQ(E_UNEXPECTED, emisor->Get_puntoVenta(&value));
  EXPECT_EQ(0, value);
  ErrorInfoSeen seen = takeErrorInfo();
  EXPECT_TRUE(IsEqualIID(IID_IEmisorSolicitud, seen.guid));
  EXPECT_EQ(L"Corvel.EmisorSolicitud", seen.source);
  EXPECT_EQ(kWrapsNothing, seen.description);
  // Setters must fail as getters do, since there is no data to store the value in.
  EXPECT_EQ(E_UNEXPECTED, emisor->Set_puntoVenta(3));
  EXPECT_EQ(L"Corvel.EmisorSolicitud", takeErrorInfo().source);
  EXPECT_EQ(0u, emisor->Release());

  IGastosolicitud* gasto = create<IGastosolicitud>(CLSID_GastoSolicitud, IID_IGastosolicitud);
  ASSERT_NE(nullptr, gasto);
  // A caller may free the string even after a failure, so the getter has to replace this value
  // with null.
  BSTR description = reinterpret_cast<BSTR>(kGarbage);
  EXPECT_EQ(E_UNEXPECTED, gasto->Get_descripcion(&description));
  EXPECT_EQ(nullptr, description);
  seen = takeErrorInfo();
  EXPECT_TRUE(IsEqualIID(IID_IGastosolicitud, seen.guid));
  EXPECT_EQ(L"Corvel.GastoSolicitud", seen.source);
  EXPECT_EQ(0u, gasto->Release());

  ILiquidacionDetalleRespuesta* reply = create<ILiquidacionDetalleRespuesta>(
      CLSID_LiquidacionDetalleRespuesta, IID_ILiquidacionDetalleRespuesta);
  ASSERT_NE(nullptr, reply);
  IGuiaRespuesta* guia = reinterpret_cast<IGuiaRespuesta*>(kGarbage);
  EXPECT_EQ(E_UNEXPECTED, reply->Get_guia(0, &guia));
  EXPECT_EQ(nullptr, guia);
  // A BSTR carries its length in front of the text, so a plain literal cannot take its place. The
  // caller keeps ownership and frees it after the call.
  BSTR file = SysAllocString(L"x.pdf");
  EXPECT_EQ(E_UNEXPECTED, reply->guardarPDF(file));
  SysFreeString(file);
  EXPECT_EQ(L"Corvel.LiquidacionDetalleRespuesta", takeErrorInfo().source);
  EXPECT_EQ(0u, reply->Release());
}

// The registration the harness made machine-wide serves CoCreateInstance.
TEST_F(Dll, RegisteredClassesCreateThroughCom) {
  Iwslsp* entry = nullptr;
  // Unlike create, this finds the DLL through the registry, so it fails on a machine where the
  // classes are not registered.
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_wslsp, nullptr, CLSCTX_INPROC_SERVER, IID_Iwslsp,
                                   reinterpret_cast<void**>(&entry)));
  CLSID clsid;
  // Checks the other half of the registration, the name that clients without the class id use.
  ASSERT_EQ(S_OK, CLSIDFromProgID(L"Corvel.GastoSolicitud", &clsid));
  EXPECT_TRUE(IsEqualCLSID(CLSID_GastoSolicitud, clsid));
  entry->Release();
}

}  // namespace
