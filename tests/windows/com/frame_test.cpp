// The COM frame linked directly: objects that members create count as live,
// and the guard maps every kind of failure to its HRESULT and error information.
#include <new>
#include <stdexcept>

#include "base/error.h"
#include "com/class_info.h"
#include "com/classes.h"
#include "com/com_object.h"
#include "com/guard.h"
#include "com/module.h"
#include "com_test_support.h"

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow();

using namespace corvel::com;
using namespace corvel::test;

namespace {

testing::Environment* const kCom = testing::AddGlobalTestEnvironment(new ComEnvironment);

TEST(Frame, ObjectsMadeForAMembersResultKeepTheLibraryLoaded) {
  ASSERT_EQ(S_OK, DllCanUnloadNow());
  {
    ComPtr<IGenerarLiquidacionResp> reply = makeObject<TGenerarLiquidacionResp>();
    ComPtr<Iwslsp> entry = makeObject<Twslsp>();
    EXPECT_EQ(2, liveObjects());
    entry.reset();
    // The entry object is gone; the reply a member would have returned lives on.
    EXPECT_EQ(S_FALSE, DllCanUnloadNow());
  }
  EXPECT_EQ(S_OK, DllCanUnloadNow());
}

// A class whose construction fails, as the entry object's may once it opens its SOAP client.
class FailsToConstruct final : public IwslspDefaults {
 public:
  FailsToConstruct() { throw std::runtime_error("sin cliente SOAP"); }
};

TEST(Frame, AFailedConstructionGivesUnexpectedAndLeavesNothingAlive) {
  void* out = reinterpret_cast<void*>(0x1234);
  EXPECT_EQ(E_UNEXPECTED, createInstance<FailsToConstruct>(nullptr, IID_IUnknown, &out));
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(L"sin cliente SOAP", takeErrorInfo().description);
  EXPECT_EQ(0, liveObjects());
}

TEST(Frame, GuardTurnsEachFailureIntoItsHresultAndErrorInformation) {
  struct Case {
    const char* what;
    void (*body)();
    HRESULT hr;
    std::wstring description;
  } cases[] = {
      {"success", [] {}, S_OK, L""},
      {"own error", [] { throw corvel::Error("Fall\xc3\xb3 algo"); }, E_UNEXPECTED,
       L"Fall\u00f3 algo"},
      {"own error with a COM code", [] { throw corvel::Error("sin acceso", E_ACCESSDENIED); },
       E_ACCESSDENIED, L"sin acceso"},
      {"a success code is no failure code", [] { throw corvel::Error("raro", S_FALSE); },
       E_UNEXPECTED, L"raro"},
      {"a NUL inside the text",
       [] { throw corvel::Error(std::string("'ab\0cd' is not a valid date", 27)); }, E_UNEXPECTED,
       L"'ab\\0cd' is not a valid date"},
      {"out of memory", [] { throw std::bad_alloc(); }, E_OUTOFMEMORY, L"Memoria insuficiente"},
      {"standard exception", [] { throw std::out_of_range("fuera de rango"); }, E_UNEXPECTED,
       L"fuera de rango"},
      {"anything else", [] { throw 42; }, E_UNEXPECTED, L"Error interno de Corvel"},
  };
  const ClassInfo& cls = kClasses[1];
  for (const Case& c : cases) {
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(c.hr, guard(cls, c.body)) << c.what;
    ErrorInfoSeen seen = takeErrorInfo();
    EXPECT_EQ(FAILED(c.hr), seen.present) << c.what;
    if (!seen.present) continue;
    EXPECT_TRUE(IsEqualIID(cls.iid, seen.guid)) << c.what;
    EXPECT_EQ(L"Corvel.GenerarLiquidacionReq", seen.source) << c.what;
    EXPECT_EQ(c.description, seen.description) << c.what;
  }
}

}  // namespace
