#include "entry_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/utf.h"

namespace entrytest {
namespace {

class ComEnvironment : public testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
  void TearDown() override { CoUninitialize(); }
};
// Registered during static initialisation, so COM is ready before the first test; googletest owns
// the object and deletes it.
testing::Environment* const kCom = testing::AddGlobalTestEnvironment(new ComEnvironment);

std::wstring winePath(const char* unixPath) {
  std::wstring out = L"Z:";
  // Widens byte by byte, so the path has to be ASCII: /a/b.dll becomes Z:\a\b.dll.
  for (const char* c = unixPath; *c; ++c) out.push_back(*c == '/' ? L'\\' : wchar_t(*c));
  return out;
}

using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);

GetClassObject loadCopy() {
  HMODULE module = LoadLibraryW((dllFolder() + L"Corvel.dll").c_str());
  if (!module) return nullptr;
  // The step through void (*)() avoids the compiler's warning about casting between unrelated
  // function types.
  return reinterpret_cast<GetClassObject>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, "DllGetClassObject")));
}

}  // namespace

const std::wstring& dllFolder() {
  static const std::wstring folder = [] {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // GetTempPathW ends its result with a backslash, so the name follows directly; the process id
    // keeps test programs running at once apart.
    std::wstring f =
        std::wstring(temp) + L"corvel-entry-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(f.c_str(), nullptr);
    CopyFileW(winePath(CORVEL_DLL_PATH).c_str(), (f + L"Corvel.dll").c_str(), FALSE);
    return f;
  }();
  return folder;
}

ComPtr<Iwslsp> newEntry() {
  // Loaded once; a failed load is remembered as null, and each later call reports it again.
  static const GetClassObject getClassObject = loadCopy();
  ComPtr<Iwslsp> entry;
  if (!getClassObject) {
    ADD_FAILURE() << "cannot load the DLL copy";
    return entry;
  }
  ComPtr<IClassFactory> factory;
  EXPECT_EQ(getClassObject(corvel::com::CLSID_wslsp, IID_IClassFactory,
                           reinterpret_cast<void**>(factory.put())),
            S_OK);
  if (factory) {
    EXPECT_EQ(factory->CreateInstance(nullptr, corvel::com::IID_Iwslsp,
                                      reinterpret_cast<void**>(entry.put())),
              S_OK);
  }
  return entry;
}

std::wstring take(BSTR b) {
  // The length comes from SysStringLen, so NUL characters inside the text are kept; a null BSTR
  // counts as empty.
  std::wstring s = b ? std::wstring(b, SysStringLen(b)) : std::wstring();
  SysFreeString(b);
  return s;
}

std::wstring wide(const std::string& utf8) {
  const std::u16string w = corvel::fromUtf8(utf8);
  return std::wstring(w.begin(), w.end());
}

std::string narrow(const std::wstring& text) {
  return corvel::toUtf8(std::u16string(text.begin(), text.end()));
}

std::wstring text(Iwslsp* entry, HRESULT (STDMETHODCALLTYPE Iwslsp::*get)(BSTR*)) {
  BSTR b = nullptr;
  EXPECT_EQ((entry->*get)(&b), S_OK);
  return take(b);
}

Failure takeFailure() {
  Failure f;
  ComPtr<IErrorInfo> info;
  // GetErrorInfo clears the thread's error object as it hands it over, so a second call in a row
  // gives an empty Failure.
  if (GetErrorInfo(0, info.put()) != S_OK || !info) return f;
  BSTR b = nullptr;
  if (SUCCEEDED(info->GetSource(&b))) f.source = take(b);
  b = nullptr;
  if (SUCCEEDED(info->GetDescription(&b))) f.description = take(b);
  return f;
}

bool exists(const std::wstring& name) {
  // True for a folder of that name as well as for a file.
  return GetFileAttributesW((dllFolder() + name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string readFile(const std::wstring& name) {
  // Binary mode keeps line ends as written; a missing file reads as "".
  std::ifstream in(std::filesystem::path(dllFolder() + name), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void removeFile(const std::wstring& name) {
  DeleteFileW((dllFolder() + name).c_str());
}

bool login(Iwslsp* entry, const std::string& cert, const std::string& key) {
  const std::wstring c =
      wide(cert.empty() ? standin::hostPath(standin::env("CORVEL_TAXPAYER_HOMO_CERT")) : cert);
  const std::wstring k =
      wide(key.empty() ? standin::hostPath(standin::env("CORVEL_TAXPAYER_HOMO_KEY_PKCS1")) : key);
  BSTR cb = SysAllocString(c.c_str()), kb = SysAllocString(k.c_str());
  // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a login that leaves the result
  // unwritten fails the check below.
  VARIANT_BOOL result = 7;
  EXPECT_EQ(entry->login(cb, kb, &result), S_OK);
  SysFreeString(cb);
  SysFreeString(kb);
  EXPECT_TRUE(result == VARIANT_TRUE || result == VARIANT_FALSE) << result;
  return result == VARIANT_TRUE;
}

void freshStart() {
  standin::reset();
  removeFile(L"CORVEL.cache");
}

std::vector<standin::Recorded> wslspRequests() {
  std::vector<standin::Recorded> out;
  for (standin::Recorded& r : standin::requests())
    if (r.path == "/wslsp/LspService") out.push_back(std::move(r));
  return out;
}

std::string element(const std::string& xml, const std::string& name) {
  const std::string open = "<" + name + ">", close = "</" + name + ">";
  const size_t start = xml.find(open);
  if (start == std::string::npos) return "";
  const size_t end = xml.find(close, start);
  // For <cuit>5</cuit>, start is 0, end is 7 and the opening tag takes 6, so one character, "5",
  // is cut out. Only the first match counts, and a tag with a prefix or attributes is not found.
  return end == std::string::npos ? "" : xml.substr(start + open.size(), end - start - open.size());
}

void scriptFixtureReply(const std::string& operation, const std::string& fixtureCase) {
  const std::string body = standin::fixture(operation, fixtureCase);
  standin::script(R"({"path": "/wslsp/LspService", "kind": "reply", "status": 200,
                      "contentType": "text/xml;charset=utf-8", "body": )" +
                  standin::quote(body) + "}");
}

}  // namespace entrytest
