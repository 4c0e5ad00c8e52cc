// Twsaa through Iwsaa under Wine, against the WSAA stand-in on the agency's
// host names (the test namespace maps them to loopback).
#include <cstdlib>
#include <memory>

#include "soap/messages.h"
#include "twsaa_fixture.h"
#include "win/wininet_transport.h"
#include "win/wsaa/cache_files.h"
#include "wsaa/login_client.h"
#include "wsaa/messages.h"

namespace {

using corvel::win::Iwsaa;
using corvel::win::Twsaa;
using namespace wsaatest;

// Three logins run in turn against one cache file: the first fetches a ticket, the second reads it
// back, and the third is refused once the file is gone. Each step relies on what the one before
// left behind, so they cannot be reordered.
TEST_F(TwsaaTest, LogsInThenReusesTheCachedTicket) {
  std::string token;
  {
    // The block destroys this object before the next login, so a ticket found later cannot come
    // from its fields.
    Login first;
    ASSERT_TRUE(first.login("homo.crt", "homo.key")) << first.read(&Iwsaa::Get_ErrorDesc);
    token = first.read(&Iwsaa::Get_Token);
    EXPECT_FALSE(token.empty());
    EXPECT_FALSE(first.read(&Iwsaa::Get_Sign).empty());
    EXPECT_NE(
        first.read(&Iwsaa::Get_XMLRequest).find("<loginCms xmlns=\"" + kHomologation + "\"><in0>"),
        std::string::npos);
    EXPECT_NE(first.read(&Iwsaa::Get_XMLResponse).find("loginCmsReturn"), std::string::npos);
  }
  const std::vector<standin::Recorded> sent = logins();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].host, "wsaahomo.afip.gov.ar");
  // The expected value is two quote characters, not an empty header.
  EXPECT_EQ(sent[0].header("SOAPAction"), "\"\"");

  const std::string cache = readFile(cachePath());
  // The section name joins the CUIT, a dot, the service name and the service address, with no
  // separator before the address.
  EXPECT_NE(cache.find("[20123456789.wslsp" + kHomologation + "]"), std::string::npos) << cache;
  EXPECT_EQ(cache.find(token), std::string::npos) << "the token is in the cache in clear";

  Login second;
  ASSERT_TRUE(second.login("homo.crt", "homo.key"));
  EXPECT_EQ(second.read(&Iwsaa::Get_Token), token);
  // A login answered from the cache builds no request, so both XML properties stay empty although
  // the token is there.
  EXPECT_EQ(second.read(&Iwsaa::Get_XMLRequest), "");
  EXPECT_EQ(second.read(&Iwsaa::Get_XMLResponse), "");
  EXPECT_EQ(logins().size(), 1u) << "a cached ticket makes no connection";

  // Without the cache the service refuses a second ticket while the first lasts.
  ASSERT_TRUE(DeleteFileA(cachePath().c_str()));
  Login third;
  EXPECT_FALSE(third.login("homo.crt", "homo.key"));
  // The code stays -1 here and the fault's text goes to the description.
  EXPECT_EQ(third.errorCode(), -1);
  EXPECT_EQ(third.read(&Iwsaa::Get_ErrorDesc),
            "El CEE ya posee un TA valido para el acceso al WSN solicitado");
  EXPECT_EQ(third.read(&Iwsaa::Get_Token), "");
}

// The ticket is good even where it cannot be kept; the login says why, at once.
TEST_F(TwsaaTest, ACacheThatCannotBeWrittenKeepsTheTicketAndSaysWhy) {
  Immutable readOnly("solo-lectura");
  if (!readOnly.failure().empty()) GTEST_SKIP() << readOnly.failure();
  const std::string folderInItsPlace = scratchFolder() + "carpeta\\";
  ASSERT_TRUE(CreateDirectoryA(folderInItsPlace.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((folderInItsPlace + "CORVEL.cache").c_str(), nullptr));
  const std::string withImmutableCache = scratchFolder() + "inmutable\\";
  ASSERT_TRUE(CreateDirectoryA(withImmutableCache.c_str(), nullptr));
  Immutable immutableCache("inmutable\\CORVEL.cache", "");
  if (!immutableCache.failure().empty()) GTEST_SKIP() << immutableCache.failure();

  for (const std::string& folder : {readOnly.path(), folderInItsPlace, withImmutableCache}) {
    standin::reset();
    Login login(folder);
    const ULONGLONG start = GetTickCount64();
    ASSERT_TRUE(login.login(scratchFolder() + "homo.crt", scratchFolder() + "homo.key")) << folder;
    // A retry loop would wait 10 s for something that will not pass.
    EXPECT_LT(GetTickCount64() - start, 5000u) << folder;
    EXPECT_FALSE(login.read(&Iwsaa::Get_Token).empty()) << folder;
    EXPECT_FALSE(login.read(&Iwsaa::Get_Sign).empty()) << folder;
    EXPECT_EQ(login.errorCode(), 0) << folder;
    EXPECT_EQ(login.read(&Iwsaa::Get_ErrorDesc), "Unable to write to " + folder + "CORVEL.cache");
    EXPECT_EQ(logins().size(), 1u) << folder;
  }
}

// Refusals that pass: on Windows a lock file closed with delete-on-close
// refuses every open while a scanner still holds it, and the rename is
// refused while a scanner holds the new file. Both fail a few times here.
int gLockRefusals = 0, gReplaceRefusals = 0;
const corvel::win::LockFileOpener kOpenLockFile = corvel::win::gOpenLockFile;
const corvel::win::FileReplacer kReplaceFile = corvel::win::gReplaceFile;
void* refusedLockFile(const wchar_t* path) {
  if (gLockRefusals > 0) {
    --gLockRefusals;
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  return kOpenLockFile(path);
}
bool refusedReplace(const wchar_t* from, const wchar_t* to) {
  if (gReplaceRefusals > 0) {
    --gReplaceRefusals;
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return kReplaceFile(from, to);
}

TEST_F(TwsaaTest, RefusalsThatPassAreWaitedFor) {
  gLockRefusals = gReplaceRefusals = 3;
  corvel::win::gOpenLockFile = refusedLockFile;
  corvel::win::gReplaceFile = refusedReplace;
  Login login;
  const bool loggedIn = login.login("homo.crt", "homo.key");
  corvel::win::gOpenLockFile = kOpenLockFile;
  corvel::win::gReplaceFile = kReplaceFile;
  ASSERT_TRUE(loggedIn) << login.read(&Iwsaa::Get_ErrorDesc);
  EXPECT_EQ(gLockRefusals, 0);
  EXPECT_EQ(gReplaceRefusals, 0);
  EXPECT_EQ(login.errorCode(), 0);
  EXPECT_EQ(login.read(&Iwsaa::Get_ErrorDesc), "");

  Login next;  // finds the ticket kept
  ASSERT_TRUE(next.login("homo.crt", "homo.key"));
  EXPECT_EQ(next.read(&Iwsaa::Get_Token), login.read(&Iwsaa::Get_Token));
  EXPECT_EQ(logins().size(), 1u);
}

// The other program of the tests below: holds the cache open without
// sharing it (as a backup tool or an editor may) for CORVEL_HOLD_MS.
TEST(TwsaaChild, HoldsTheCacheUnshared) {
  const char* ms = std::getenv("CORVEL_HOLD_MS");
  if (!ms) GTEST_SKIP() << "run by the held-cache tests";
  const HANDLE held = CreateFileA((scratchFolder() + "CORVEL.cache").c_str(), GENERIC_READ, 0,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Sleep(std::strtoul(ms, nullptr, 10));
  CloseHandle(held);
}

// Another CUIT's ticket, in a cache that another program then holds.
const std::string kOtherSection =
    "[30712345671.wslsp" + kHomologation + "]\r\ntoken=T\r\nsign=S\r\ndate=46000\r\n";

// Starts the other program and waits until it holds the cache.
std::unique_ptr<ChildProcess> holdTheCache(unsigned long ms) {
  auto holder = std::make_unique<ChildProcess>("TwsaaChild.HoldsTheCacheUnshared", "CORVEL_HOLD_MS",
                                               std::to_string(ms));
  for (int i = 0; i < 500; ++i) {
    const HANDLE probe = CreateFileA((scratchFolder() + "CORVEL.cache").c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION) return holder;
    if (probe != INVALID_HANDLE_VALUE) CloseHandle(probe);
    Sleep(20);
  }
  ADD_FAILURE() << "the other program never held the cache";
  return holder;
}

// A program that holds the cache without sharing it and lets go within the
// save's 10 s is waited for: the ticket is kept, beside what was there.
TEST_F(TwsaaTest, ACacheHeldWithoutSharingIsWaitedFor) {
  writeFile(cachePath(), kOtherSection);
  std::string token;
  {
    const auto holder = holdTheCache(3000);
    const ULONGLONG start = GetTickCount64();
    Login login;
    ASSERT_TRUE(login.login("homo.crt", "homo.key")) << login.read(&Iwsaa::Get_ErrorDesc);
    EXPECT_GE(GetTickCount64() - start, 2000u) << "the save did not wait for the holder";
    EXPECT_EQ(login.errorCode(), 0);
    EXPECT_EQ(login.read(&Iwsaa::Get_ErrorDesc), "");
    token = login.read(&Iwsaa::Get_Token);
    EXPECT_EQ(holder->exitCode(5000), 0u);
  }
  EXPECT_NE(readFile(cachePath()).find(kOtherSection.substr(0, kOtherSection.find('\r'))),
            std::string::npos);

  Login next;  // finds the ticket kept
  ASSERT_TRUE(next.login("homo.crt", "homo.key"));
  EXPECT_EQ(next.read(&Iwsaa::Get_Token), token);
  EXPECT_EQ(logins().size(), 1u);
}

// One that does not let go within the 10 s: the login keeps its ticket and
// says why it was not kept; the cache is left as it was.
TEST_F(TwsaaTest, ACacheHeldPastTheWaitIsLeftAsItWas) {
  writeFile(cachePath(), kOtherSection);
  {
    const auto holder = holdTheCache(60000);
    const ULONGLONG start = GetTickCount64();
    Login login;
    ASSERT_TRUE(login.login("homo.crt", "homo.key")) << login.read(&Iwsaa::Get_ErrorDesc);
    const ULONGLONG elapsed = GetTickCount64() - start;
    EXPECT_GE(elapsed, 10000u);
    EXPECT_LT(elapsed, 15000u);
    EXPECT_FALSE(login.read(&Iwsaa::Get_Token).empty());
    EXPECT_EQ(login.errorCode(), 0);
    EXPECT_EQ(login.read(&Iwsaa::Get_ErrorDesc), "Unable to write to " + cachePath());
  }
  EXPECT_EQ(readFile(cachePath()), kOtherSection);
  EXPECT_EQ(logins().size(), 1u);
}

TEST_F(TwsaaTest, FileNamesAreShownInFull) {
  char current[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, current), 0u);
  ASSERT_TRUE(SetCurrentDirectoryA(scratchFolder().c_str()));
  struct Case {
    std::string cert, shown;
  } cases[] = {
      {"certs\\no-existe.crt", scratchFolder() + "certs\\no-existe.crt"},
      {"no-existe.crt", scratchFolder() + "no-existe.crt"},
      {std::string("homo.crt\0x", 10), scratchFolder() + "homo.crt\\0x"},
  };
  for (const Case& c : cases) {
    Login login;
    EXPECT_FALSE(login.login(c.cert, "homo.key"));
    EXPECT_EQ(login.errorCode(), -1);
    const std::string desc = login.read(&Iwsaa::Get_ErrorDesc);
    EXPECT_NE(desc.find("\"" + c.shown + "\""), std::string::npos) << desc;
  }
  SetCurrentDirectoryA(current);
  EXPECT_TRUE(logins().empty());
}

TEST_F(TwsaaTest, CertificateOfTheOtherEnvironment) {
  struct Case {
    const char* cert;
    const char* key;
    // An empty address means the testing service, yet the error sentence quotes it as given. That
    // is why the first row expects two spaces after "URL".
    std::string url;
    // Texts are compared as UTF-8, where \xC3\xB3 is one accented o. The escape ends at the n
    // because n is no hex digit; a letter from a to f there would be taken into it.
    std::string sentence;
  } cases[] = {
      {"prod.crt", "prod.key", "",
       "El certificado " + scratchFolder() +
           "prod.crt es de entorno de producci\xC3\xB3n y la URL  es de entorno de testing"},
      {"homo.crt", "homo.key", kProduction,
       "El certificado " + scratchFolder() + "homo.crt es de entorno de testing y la URL " +
           kProduction + " es de entorno de producci\xC3\xB3n"},
  };
  for (const Case& c : cases) {
    Login login;
    EXPECT_FALSE(login.login(c.cert, c.key, c.url));
    EXPECT_EQ(login.errorCode(), -1);
    // The description has two lines: the untrusted-certificate text, then the sentence naming the
    // certificate file, its environment and that of the address.
    EXPECT_EQ(login.read(&Iwsaa::Get_ErrorDesc),
              "Certificado no emitido por AC de confianza\n" + c.sentence);
    EXPECT_NE(login.read(&Iwsaa::Get_XMLResponse).find("ns1:cms.cert.untrusted"),
              std::string::npos);
  }
  // Checked after both cases, so neither failed login may have created the cache file.
  EXPECT_EQ(GetFileAttributesA(cachePath().c_str()), INVALID_FILE_ATTRIBUTES);
}

// The mismatch is found on this side, before a request is built: the request text is empty and the
// service records no login.
TEST_F(TwsaaTest, KeyOfAnotherPairSendsNothing) {
  Login login;
  EXPECT_FALSE(login.login("homo.crt", "prod.key"));
  EXPECT_EQ(login.errorCode(), -1);
  EXPECT_EQ(login.read(&Iwsaa::Get_ErrorDesc), corvel::wsaa::messages::kIncompatibleKey);
  EXPECT_EQ(login.read(&Iwsaa::Get_XMLRequest), "");
  EXPECT_TRUE(logins().empty());
}

// Each script is set just before the login it shapes. The first answers with a bare HTTP error,
// the second with a SOAP fault whose code is a number.
TEST_F(TwsaaTest, HttpErrorAndFaultNumbers) {
  standin::script(R"({"path": "/ws/services/LoginCms", "kind": "reply", "status": 503,
                      "reason": "Service Unavailable", "contentType": "text/html", "body": "down"})");
  {
    Login login;
    EXPECT_FALSE(login.login("homo.crt", "homo.key"));
    EXPECT_EQ(login.errorCode(), -1);
    // The text is made of the reason, the status in brackets and the address; the body "down" is
    // not used. The status does not become the error code, which stays -1.
    EXPECT_EQ(login.read(&Iwsaa::Get_ErrorDesc),
              "Service Unavailable (503) - '" + kHomologation + "'");
  }
  standin::script(R"({"path": "/ws/services/LoginCms", "kind": "wsaaFault", "faultcode": "600",
                      "faultstring": "Fallo numerado"})");
  Login login;
  EXPECT_FALSE(login.login("homo.crt", "homo.key"));
  // A numeric faultcode becomes the error code itself, so "600" gives 600 instead of -1.
  EXPECT_EQ(login.errorCode(), 600);
  EXPECT_EQ(login.read(&Iwsaa::Get_ErrorDesc), "Fallo numerado");
}

// WSAA issues the ticket, but its chunked answer is cut before the last
// chunk: no reply arrived, so the login fails as for a lost connection and
// shows none, and WSAA was asked once.
TEST_F(TwsaaTest, AChunkedAnswerCutShortFailsTheLoginAsNoReply) {
  standin::script(
      R"({"path": "/ws/services/LoginCms", "kind": "cut", "chunked": true, "bytes": 300})");
  Login login;
  EXPECT_FALSE(login.login("homo.crt", "homo.key"));
  EXPECT_EQ(login.errorCode(), -1);
  EXPECT_EQ(login.read(&Iwsaa::Get_ErrorDesc),
            corvel::format(corvel::soap::messages::kCutBeforeItsEnd, {"300"}) +
                " - URL:" + kHomologation + " - SOAPAction:\"\"");
  EXPECT_EQ(login.read(&Iwsaa::Get_XMLResponse), "");
  EXPECT_NE(login.read(&Iwsaa::Get_XMLRequest).find("loginCms"), std::string::npos);
  EXPECT_EQ(standin::requests().size(), 1u);
  EXPECT_EQ(GetFileAttributesA(cachePath().c_str()), INVALID_FILE_ATTRIBUTES);
}

// The login's timeouts are fixed at two minutes; this transport shortens the
// receive timeout so that a slow service can be tested in seconds.
class ShortReceiveTimeout : public corvel::soap::Transport {
 public:
  corvel::soap::HttpResponse post(const corvel::soap::HttpRequest& request,
                                  const corvel::soap::TransportOptions& options) override {
    // The options arrive const, so a copy is changed. The other settings reach the real transport
    // as the login chose them.
    corvel::soap::TransportOptions shorter = options;
    shorter.receiveTimeoutMs = 2000;
    return inner_.post(request, shorter);
  }

 private:
  corvel::win::WinInetTransport inner_;
};

// WinINet may report the expired timeout up to 6 s late, as Microsoft
// documents: the bound allows for that, and the reply comes later still.
TEST_F(TwsaaTest, SlowServiceTimesOut) {
  standin::script(R"({"path": "/ws/services/LoginCms", "kind": "pass", "delay": 10})");
  corvel::win::WindowsCacheFiles files;
  corvel::win::DpapiProtector protector;
  corvel::win::WindowsClock clock;
  corvel::win::CryptoApiSigner signer;
  ShortReceiveTimeout transport;
  corvel::wsaa::LoginClient client({files, protector, clock, signer, transport,
                                    corvel::wsaa::randomUniqueId, corvel::wsaa::loginCms},
                                   {scratchFolder(), "Corvel.dll"},
                                   corvel::wsaa::kLoginFormatSettings);
  client.setCuit("20123456789");
  const ULONGLONG start = GetTickCount64();
  EXPECT_FALSE(client.login("homo.crt", "homo.key", "", "wslsp"));
  EXPECT_LT(GetTickCount64() - start, 2000u + 6000u + 1000u);
  EXPECT_EQ(client.errorCode(), -1);
  EXPECT_NE(client.errorDesc().find(" - URL:" + kHomologation + " - SOAPAction:\"\""),
            std::string::npos)
      << client.errorDesc();
  EXPECT_EQ(client.xmlResponse(), "");
  EXPECT_EQ(GetFileAttributesA(cachePath().c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(TwsaaObject, ComSurface) {
  Iwsaa* p = nullptr;
  ASSERT_EQ(Twsaa::create({scratchFolder(), "Corvel.dll"}, &p), S_OK);
  IDispatch* dispatch = nullptr;
  ASSERT_EQ(p->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
  // Starts at 9 so that the 0 below proves the call wrote it.
  UINT count = 9;
  EXPECT_EQ(dispatch->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  dispatch->Release();
  IUnknown* other = nullptr;
  EXPECT_EQ(p->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&other)), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);

  BSTR b = nullptr;
  EXPECT_EQ(p->Get_CUIT(&b), S_OK);
  EXPECT_EQ(utf8(b), "0");
  // This CUIT is too large for 32 bits, so reading back the same digits shows that nothing was cut
  // off.
  EXPECT_EQ(p->Set_CUIT(Bstr("30712345671").b), S_OK);
  EXPECT_EQ(p->Get_CUIT(&b), S_OK);
  EXPECT_EQ(utf8(b), "30712345671");

  // A CUIT that is no number fails the call with error information, and changes nothing.
  EXPECT_EQ(p->Set_CUIT(Bstr("30-71234567-1").b), E_UNEXPECTED);
  IErrorInfo* info = nullptr;
  // GetErrorInfo hands over the thread's error object and clears it, so it is read right after the
  // failing call. Without one it returns S_FALSE, and the ASSERT stops before info is used.
  ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
  BSTR description = nullptr;
  info->GetDescription(&description);
  EXPECT_EQ(utf8(description), "'30-71234567-1' is not a valid floating point value");
  info->Release();
  EXPECT_EQ(p->Get_CUIT(&b), S_OK);
  EXPECT_EQ(utf8(b), "30712345671");

  EXPECT_EQ(p->Set_ProxyPassword(Bstr("s3cret").b), S_OK);
  EXPECT_EQ(p->Get_ProxyPassword(&b), S_OK);
  EXPECT_EQ(utf8(b), "s3cret");
  // 5 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so the result must have been written by
  // the call.
  VARIANT_BOOL enabled = 5;
  EXPECT_EQ(p->Get_ProxyEnabled(&enabled), S_OK);
  EXPECT_EQ(enabled, VARIANT_FALSE);
  EXPECT_EQ(p->Get_Token(nullptr), E_POINTER);
  // Zero shows that the references are balanced: the IDispatch one was released above, and the
  // refused QueryInterface must not have added one.
  EXPECT_EQ(p->Release(), 0u);
}

}  // namespace
