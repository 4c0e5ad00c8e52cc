// Calls through a proxy that authenticates by connection (squid with NTLM,
// $CORVEL_NTLM_PROXY, the same user and password as the Basic proxy). A
// program of its own: the process remembers such a proxy, and Wine keeps the
// tunnels through it for reuse, which the other programs' checks of one
// connection per request must not meet.
#include <gmock/gmock.h>
#include <windows.h>

#include <fstream>
#include <iterator>

#include "twsaa_fixture.h"
#include "win/wininet_transport.h"

namespace {

using corvel::soap::HttpRequest;
using corvel::soap::HttpResponse;
using corvel::soap::TransportError;
using corvel::soap::TransportOptions;
using corvel::win::Iwsaa;
using corvel::win::WinInetTransport;
using namespace wsaatest;

const std::string kWslsp = "https://fwshomo.afip.gov.ar/wslsp/LspService";

TransportOptions viaNtlmProxy(const std::string& password) {
  TransportOptions o;
  o.proxy = standin::env("CORVEL_NTLM_PROXY");
  o.proxyUserName = standin::env("CORVEL_PROXY_USER");
  o.proxyPassword = password;
  return o;
}

HttpRequest post(const std::string& body, const std::string& url = kWslsp) {
  HttpRequest r;
  r.url = url;
  r.soapAction = "http://serviciosjava.afip.gob.ar/wslsp/dummy";
  r.contentType = "text/xml; charset=utf-8";
  r.body = body;
  return r;
}

// What squid logged since `from`: a line for each refusal as it happens, and
// one for each tunnel when it closes.
std::string proxyLog(size_t from = 0) {
  std::ifstream in(standin::hostPath(standin::env("CORVEL_NTLM_PROXY_DIR") + "/access.log"));
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return from < all.size() ? all.substr(from) : "";
}

class NtlmProxyTest : public TwsaaTest {
 protected:
  void SetUp() override {
    TwsaaTest::SetUp();
    standin::script(
        R"({"path": "/wslsp/LspService", "contentType": "text/xml;charset=utf-8", "body": "<ok/>", "times": 0})");
  }
  WinInetTransport transport;
};

// Each call is answered, and the service sees each request once: also the
// first, which meets the proxy's refusal of a connection that is to close.
TEST_F(NtlmProxyTest, OneCall) {
  const size_t logBefore = proxyLog().size();
  const HttpResponse response =
      transport.post(post("<eins/>"), viaNtlmProxy(standin::env("CORVEL_PROXY_PASSWORD")));
  ASSERT_EQ(response.status, 200) << response.statusText;
  EXPECT_EQ(response.body, "<ok/>");
  const auto seen = standin::requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].body, "<eins/>");
  EXPECT_FALSE(seen[0].has("Proxy-Authorization"));
  EXPECT_THAT(proxyLog(logBefore), ::testing::HasSubstr("CONNECT fwshomo.afip.gov.ar:443"));
}

TEST_F(NtlmProxyTest, SeveralCallsInOneProcess) {
  const TransportOptions options = viaNtlmProxy(standin::env("CORVEL_PROXY_PASSWORD"));
  std::string large(100000, 'g');
  const std::vector<std::string> bodies = {"<a/>", "<b/>", "<c/>", large, "<d/>"};
  for (const std::string& body : bodies) {
    const HttpResponse response = transport.post(post(body), options);
    ASSERT_EQ(response.status, 200) << response.statusText;
    EXPECT_EQ(response.body, "<ok/>");
  }
  const auto seen = standin::requests();
  ASSERT_EQ(seen.size(), bodies.size());
  for (size_t i = 0; i < bodies.size(); ++i) EXPECT_TRUE(seen[i].body == bodies[i]) << i;
}

// Each run of this program's OneCall is a process of its own that meets the
// proxy afresh.
TEST_F(NtlmProxyTest, OneCallInEachOfSeveralProcesses) {
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    ChildProcess child("NtlmProxyTest.OneCall");
    EXPECT_EQ(child.exitCode(120000), 0u);
  }
}

// A wrong password is refused at the proxy, after at most one more try; the
// service sees nothing and the text does not carry the password. (To a host
// of its own: a tunnel to another, authenticated before, may be reused.)
TEST_F(NtlmProxyTest, WrongCredentialsNeverReachTheService) {
  const std::string password = "no-es-la-clave-4471";
  std::string outcome;
  try {
    const HttpResponse response = transport.post(
        post("<x/>", "https://serviciosjava.afip.gob.ar/wslsp/LspService"), viaNtlmProxy(password));
    outcome = std::to_string(response.status) + " " + response.statusText;
    EXPECT_EQ(response.status, 407) << outcome;
  } catch (const TransportError& e) {
    outcome = e.what();
  }
  EXPECT_EQ(outcome.find(password), std::string::npos) << outcome;
  EXPECT_TRUE(standin::requests().empty());
}

// Enables the login object's proxy: `proxy`, or the system's when empty,
// with the test proxy's credentials.
void useProxy(Login& login, const std::string& proxy) {
  EXPECT_EQ(login.p->Set_Proxy(Bstr(proxy).b), S_OK);
  EXPECT_EQ(login.p->Set_ProxyUserName(Bstr(standin::env("CORVEL_PROXY_USER")).b), S_OK);
  EXPECT_EQ(login.p->Set_ProxyPassword(Bstr(standin::env("CORVEL_PROXY_PASSWORD")).b), S_OK);
  EXPECT_EQ(login.p->Set_ProxyEnabled(VARIANT_TRUE), S_OK);
}

TEST_F(NtlmProxyTest, LoginThroughTheLoginObjectsProxy) {
  const size_t logBefore = proxyLog().size();
  Login login;
  useProxy(login, standin::env("CORVEL_NTLM_PROXY"));
  ASSERT_TRUE(login.login("homo.crt", "homo.key", kHomologation))
      << login.read(&Iwsaa::Get_ErrorDesc);
  EXPECT_EQ(logins().size(), 1u);
  EXPECT_THAT(proxyLog(logBefore), ::testing::HasSubstr("CONNECT wsaahomo.afip.gov.ar:443"));
}

// The system's proxy setting (the prefix's Internet Settings), with the
// login object's credentials.
TEST_F(NtlmProxyTest, LoginThroughTheSystemsProxy) {
  HKEY settings = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER,
                            L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", 0,
                            nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &settings, nullptr),
            ERROR_SUCCESS);
  const std::string server = standin::env("CORVEL_NTLM_PROXY");
  const std::wstring wideServer(server.begin(), server.end());
  const DWORD enable = 1;
  RegSetValueExW(settings, L"ProxyEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&enable),
                 sizeof enable);
  RegSetValueExW(settings, L"ProxyServer", 0, REG_SZ,
                 reinterpret_cast<const BYTE*>(wideServer.c_str()),
                 static_cast<DWORD>((wideServer.size() + 1) * sizeof(wchar_t)));
  struct Restore {
    HKEY key;
    ~Restore() {
      RegDeleteValueW(key, L"ProxyServer");
      const DWORD off = 0;
      RegSetValueExW(key, L"ProxyEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off),
                     sizeof off);
      RegCloseKey(key);
    }
  } restore{settings};

  const size_t logBefore = proxyLog().size();
  Login login;
  useProxy(login, "");
  ASSERT_TRUE(login.login("prod.crt", "prod.key", kProduction))
      << login.read(&Iwsaa::Get_ErrorDesc);
  EXPECT_EQ(logins().size(), 1u);
  EXPECT_THAT(proxyLog(logBefore), ::testing::HasSubstr("CONNECT wsaa.afip.gov.ar:443"));
}

}  // namespace
