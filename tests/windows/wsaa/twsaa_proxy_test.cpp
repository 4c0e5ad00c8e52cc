// Twsaa through the authenticating proxy. A program of its own: Wine pools
// HTTPS connections per host whatever the proxy, so a direct login earlier in
// the same process would carry this one past the proxy.
#include "twsaa_fixture.h"

namespace {

using corvel::win::Iwsaa;
using namespace wsaatest;

TEST_F(TwsaaTest, ThroughTheAuthenticatingProxy) {
  const std::string proxyLogPath =
      standin::hostPath(standin::env("CORVEL_SERVICES_DIR") + "/tinyproxy.log");
  const size_t logBefore = readFile(proxyLogPath).size();
  const std::string password = standin::env("CORVEL_PROXY_PASSWORD");
  Login login;
  EXPECT_EQ(login.p->Set_Proxy(Bstr(standin::env("CORVEL_PROXY")).b), S_OK);
  EXPECT_EQ(login.p->Set_ProxyUserName(Bstr(standin::env("CORVEL_PROXY_USER")).b), S_OK);
  EXPECT_EQ(login.p->Set_ProxyPassword(Bstr(password).b), S_OK);
  EXPECT_EQ(login.p->Set_ProxyEnabled(1), S_OK);
  VARIANT_BOOL enabled = 0;
  EXPECT_EQ(login.p->Get_ProxyEnabled(&enabled), S_OK);
  EXPECT_EQ(enabled, VARIANT_TRUE);

  ASSERT_TRUE(login.login("homo.crt", "homo.key", kHomologation))
      << login.read(&Iwsaa::Get_ErrorDesc);
  EXPECT_NE(readFile(proxyLogPath).find("CONNECT wsaahomo.afip.gov.ar:443", logBefore),
            std::string::npos);
  const std::vector<standin::Recorded> sent = logins();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_FALSE(sent[0].has("Proxy-Authorization"));
  EXPECT_FALSE(sent[0].has("Authorization"));
  EXPECT_EQ(sent[0].body.find(password), std::string::npos);

  // A wrong password fails at the proxy, and the text does not carry it.
  Login refused;
  refused.p->Set_Proxy(Bstr(standin::env("CORVEL_PROXY")).b);
  refused.p->Set_ProxyUserName(Bstr(standin::env("CORVEL_PROXY_USER")).b);
  refused.p->Set_ProxyPassword(Bstr("wrong-" + password).b);
  refused.p->Set_ProxyEnabled(VARIANT_TRUE);
  EXPECT_FALSE(refused.login("prod.crt", "prod.key", kProduction));
  EXPECT_EQ(refused.errorCode(), -1);
  EXPECT_EQ(refused.read(&Iwsaa::Get_ErrorDesc).find(password), std::string::npos);
  EXPECT_EQ(logins().size(), 1u);
}

}  // namespace
