// Helpers of the reply wrapper tests: replies read from the stand-in's fixture
// files, members called through the vtable, and the checks every test ends with.
#pragma once

// clang-format off
#include "../com/com_test_support.h"  // windows.h first
// clang-format on

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "com/classes.h"
#include "com/com_object.h"
#include "com/module.h"
#include "contract/lsp_service.h"
#include "soap/serializer.h"
#include "soap/soap_client.h"

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow();

namespace corvel::test {

using com::ComPtr;

// COM for the run, and the type information (for IDispatch) from the DLL's
// embedded type library.
class ReplyEnvironment : public ComEnvironment {
 public:
  void SetUp() override {
    ComEnvironment::SetUp();
    HMODULE dll = LoadLibraryW(dllPath().c_str());
    ASSERT_NE(dll, nullptr);
    com::setModuleHandle(dll);
  }
};

// A reply message read the way the port type reads it, from a fixture file of
// the WSLSP stand-in (tests/data/servers/wslsp/<operation>/<case>.xml).
template <class Message>
std::shared_ptr<Message> readReply(const std::string& operation, const std::string& fixture) {
  std::filesystem::path path(winePath(CORVEL_TEST_DATA_DIR));
  path /= L"servers\\wslsp";
  path /= operation;
  path /= fixture + ".xml";
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path.string();
  std::ostringstream bytes;
  bytes << in.rdbuf();
  auto message = std::make_shared<Message>();
  soap::SoapReply reply = soap::parseReply(bytes.str());
  soap::readMembers(soap::singleBodyElement(reply), Message::soapClass, message.get());
  return message;
}

// A get that must succeed.
template <class I, class T>
T get(I* object, HRESULT (STDMETHODCALLTYPE I::*member)(T*)) {
  T value{};
  EXPECT_EQ(S_OK, (object->*member)(&value));
  return value;
}

template <class I>
std::wstring get(I* object, HRESULT (STDMETHODCALLTYPE I::*member)(BSTR*)) {
  BSTR value = nullptr;
  EXPECT_EQ(S_OK, (object->*member)(&value));
  std::wstring out = text(value);
  SysFreeString(value);
  return out;
}

template <class I, class C>
ComPtr<C> child(I* object, HRESULT (STDMETHODCALLTYPE I::*member)(C**)) {
  ComPtr<C> value;
  EXPECT_EQ(S_OK, (object->*member)(value.put()));
  EXPECT_TRUE(value);
  return value;
}

template <class I, class C>
ComPtr<C> at(I* object, HRESULT (STDMETHODCALLTYPE I::*member)(long, C**), long index) {
  ComPtr<C> value;
  EXPECT_EQ(S_OK, (object->*member)(index, value.put())) << "index " << index;
  EXPECT_TRUE(value);
  return value;
}

template <class T>
T sentinel() {
  if constexpr (std::is_pointer_v<T>)
    return reinterpret_cast<T>(uintptr_t{0x10});
  else
    return static_cast<T>(77);
}

// A get that must fail: E_UNEXPECTED, the out value emptied; returns the
// description of the error information.
template <class I, class T>
std::wstring failure(I* object, HRESULT (STDMETHODCALLTYPE I::*member)(T*)) {
  T value = sentinel<T>();
  EXPECT_EQ(E_UNEXPECTED, (object->*member)(&value));
  EXPECT_EQ(T{}, value);
  return takeErrorInfo().description;
}

template <class I, class T>
std::wstring failureAt(I* object, HRESULT (STDMETHODCALLTYPE I::*member)(long, T*), long index) {
  T value = sentinel<T>();
  EXPECT_EQ(E_UNEXPECTED, (object->*member)(index, &value)) << "index " << index;
  EXPECT_EQ(T{}, value);
  return takeErrorInfo().description;
}

template <class A, class B>
bool sameObject(const ComPtr<A>& a, const ComPtr<B>& b) {
  auto ua = a.template tryQuery<IUnknown>(IID_IUnknown);
  auto ub = b.template tryQuery<IUnknown>(IID_IUnknown);
  return ua.get() == ub.get();
}

// The root of a liquidation reply, through its envelope.
inline ComPtr<com::ILiquidacionDetalleRespuesta> rootOf(
    std::shared_ptr<contract::GenerarLiquidacionResp> message) {
  auto envelope = com::makeObject<com::TGenerarLiquidacionResp>(std::move(message));
  return child(envelope.get(), &com::IGenerarLiquidacionResp::Get_respuesta);
}

// Each test ends with every object released: nothing keeps the library loaded.
class ReplyTest : public testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(0, com::liveObjects());
    EXPECT_EQ(S_OK, DllCanUnloadNow());
  }
};

inline const std::wstring kNoElement =
    L"El objeto no contiene datos: la posici\u00f3n de la lista est\u00e1 vac\u00eda o la "
    L"respuesta "
    L"no trae este elemento";
inline const std::wstring kNoValue =
    L"El dato no tiene valor: no fue asignado o no vino en la respuesta";

}  // namespace corvel::test
