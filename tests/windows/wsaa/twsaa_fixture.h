// Helpers of the Twsaa tests: BSTR handling, one login object over the
// scratch folder, and a fixture with the test PKI's files copied there.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "base/utf.h"
#include "host.h"
#include "support/standin.h"
#include "win/wsaa/twsaa.h"
#include "wsaa/login_cms.h"

namespace wsaatest {

inline const std::string kHomologation = corvel::wsaa::kHomologationLoginUrl;
inline const std::string kProduction = "https://wsaa.afip.gov.ar/ws/services/LoginCms";

// Owns a BSTR made from UTF-8.
struct Bstr {
  explicit Bstr(const std::string& utf8) {
    const std::u16string w = corvel::fromUtf8(utf8);
    b = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(w.data()), static_cast<UINT>(w.size()));
  }
  ~Bstr() { SysFreeString(b); }
  BSTR b;
};

inline std::string utf8(BSTR b) {
  std::string s =
      corvel::toUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(b), SysStringLen(b)));
  SysFreeString(b);
  return s;
}

// One login object over the scratch folder (or the module folder given),
// released with the wrapper.
class Login {
 public:
  explicit Login(const std::string& moduleFolder = scratchFolder()) {
    EXPECT_EQ(corvel::win::Twsaa::create({moduleFolder, "Corvel.dll"}, &p), S_OK);
    EXPECT_EQ(p->Set_CUIT(Bstr("20123456789").b), S_OK);
  }
  ~Login() { p->Release(); }
  bool login(const std::string& cert, const std::string& key, const std::string& url = "") {
    VARIANT_BOOL result = 7;
    EXPECT_EQ(p->login(Bstr(cert).b, Bstr(key).b, Bstr(url).b, Bstr("wslsp").b, &result), S_OK);
    EXPECT_TRUE(result == VARIANT_TRUE || result == VARIANT_FALSE);
    return result == VARIANT_TRUE;
  }
  std::string read(HRESULT (STDMETHODCALLTYPE corvel::win::Iwsaa::*get)(BSTR*)) {
    BSTR b = nullptr;
    EXPECT_EQ((p->*get)(&b), S_OK);
    return utf8(b);
  }
  LONG errorCode() {
    LONG code = 0;
    EXPECT_EQ(p->Get_ErrorCode(&code), S_OK);
    return code;
  }
  corvel::win::Iwsaa* p = nullptr;
};

class TwsaaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::reset();
    DeleteFileA(cachePath().c_str());
    // Bare names are taken from the module folder, here the scratch folder.
    copy("CORVEL_TAXPAYER_HOMO_CERT", "homo.crt");
    copy("CORVEL_TAXPAYER_HOMO_KEY_PKCS8", "homo.key");
    copy("CORVEL_TAXPAYER_PROD_CERT", "prod.crt");
    copy("CORVEL_TAXPAYER_PROD_KEY_PKCS1", "prod.key");
  }
  static std::string cachePath() { return scratchFolder() + "CORVEL.cache"; }
  static void copy(const char* variable, const std::string& name) {
    writeFile(scratchFolder() + name, readFile(standin::hostPath(standin::env(variable))));
  }
  static std::vector<standin::Recorded> logins() {
    std::vector<standin::Recorded> found;
    for (standin::Recorded& r : standin::requests()) {
      if (r.path == "/ws/services/LoginCms") found.push_back(std::move(r));
    }
    return found;
  }
};

}  // namespace wsaatest
