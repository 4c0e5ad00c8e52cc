// guardarPDF: the exact bytes, replacing what was there only once all are
// written; files that cannot be written name themselves and the system's
// reason and leave nothing behind; no PDF shows the notice to a desktop user
// and fails wherever no box shows.
#include <algorithm>
#include <vector>

#include "com/reply_platform.h"
#include "reply_support.h"

using namespace corvel;
using namespace corvel::com;
using namespace corvel::test;

namespace {

// The library's own station question and box, kept before the tests put
// stand-ins in their place.
const DesktopQuery kOnVisibleStation = gOnVisibleDesktop;
const NoticeHandler kMessageBox = gNoticeHandler;

std::vector<std::wstring> gNotices;
bool gBoxShows = true;
bool recordNotice(std::wstring_view text) {
  gNotices.emplace_back(text);
  return gBoxShows;
}
bool gDesktop = true;
bool onDesktop() {
  return gDesktop;
}

// Writers that stop short: half the bytes reported as all there is, and a
// disk that fills up after half.
bool writeHalf(void* file, const uint8_t* data, uint32_t size, uint32_t* written) {
  DWORD done = 0;
  const BOOL ok = WriteFile(file, data, size / 2, &done, nullptr);
  *written = done;
  return ok;
}
bool fillDisk(void* file, const uint8_t* data, uint32_t size, uint32_t* written) {
  writeHalf(file, data, size, written);
  SetLastError(ERROR_DISK_FULL);
  return false;
}

// Binary mode stops line-end translation, which would hide differences in the bytes. A file that
// cannot be opened reads as "".
std::string readAll(const std::wstring& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class Pdf : public ReplyTest {
 protected:
  void SetUp() override {
    gNotices.clear();
    gNoticeHandler = recordNotice;
    gBoxShows = true;
    gDesktop = true;
    gOnVisibleDesktop = onDesktop;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    folder_ = std::wstring(temp) + L"corvel-pdf-" + std::to_wstring(GetCurrentProcessId());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    gFileWriter = savedWriter_;
    gNoticeHandler = kMessageBox;
    gOnVisibleDesktop = kOnVisibleStation;
    std::filesystem::remove_all(folder_);
    ReplyTest::TearDown();
  }

  HRESULT save(ILiquidacionDetalleRespuesta* reply, const std::wstring& name) {
    BSTR b = SysAllocStringLen(name.data(), static_cast<UINT>(name.size()));
    HRESULT hr = reply->guardarPDF(b);
    SysFreeString(b);
    return hr;
  }
  std::wstring path(const wchar_t* name) const { return folder_ + L"\\" + name; }
  // The names in the test's folder.
  std::vector<std::wstring> entries() const {
    std::vector<std::wstring> found;
    for (const auto& e : std::filesystem::directory_iterator(folder_))
      found.push_back(e.path().filename().wstring());
    std::sort(found.begin(), found.end());
    return found;
  }

  std::wstring folder_;
  const FileWriter savedWriter_ = gFileWriter;
};

TEST_F(Pdf, WritesTheExactBytesOverWhateverWasThere) {
  auto message = readReply<contract::GenerarLiquidacionResp>("generarLiquidacion", "default");
  const std::vector<uint8_t>& pdf = message->respuesta->pdf;
  // Guards against a fixture with an empty or token PDF, for which the comparisons below would
  // prove little.
  ASSERT_GT(pdf.size(), 100u);
  std::string expected(pdf.begin(), pdf.end());
  auto reply = rootOf(message);

  // The blank and the accented letter check that the name reaches the file system as wide text.
  std::wstring file = path(L"liquidaci\u00f3n 42.pdf");
  ASSERT_EQ(S_OK, save(reply.get(), file));
  EXPECT_EQ(expected, readAll(file));
  EXPECT_EQ(0, expected.compare(0, 5, "%PDF-"));

  // Three times the PDF's length, so writing without truncating first would leave a tail of x. The
  // temporary stream closes at the end of the statement and does not hold the file during the
  // save.
  std::ofstream(std::filesystem::path(file), std::ios::binary) << std::string(pdf.size() * 3, 'x');
  ASSERT_EQ(S_OK, save(reply.get(), file));
  EXPECT_EQ(expected, readAll(file));  // no old tail
  EXPECT_TRUE(gNotices.empty());
}

TEST_F(Pdf, AFileThatCannotBeWrittenFailsNamingIt) {
  auto reply = rootOf(readReply<contract::GenerarLiquidacionResp>("generarLiquidacion", "default"));
  std::wstring held = path(L"abierto.pdf");
  std::ofstream(std::filesystem::path(held), std::ios::binary) << "previo";
  HANDLE holder = CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);

  const std::wstring names[] = {
      path(L"no-existe\\liquidacion.pdf"),             // a missing folder
      held,                                            // held by another opener
      folder_,                                         // a folder
      path(L"a") + std::wstring(1, L'\0') + L"b.pdf",  // a name the system would cut short
  };
  for (const std::wstring& name : names) {
    EXPECT_EQ(E_UNEXPECTED, save(reply.get(), name)) << name.c_str();
    std::wstring description = takeErrorInfo().description;
    std::wstring shown = name;  // a NUL shows as \0
    if (size_t nul = shown.find(L'\0'); nul != std::wstring::npos) shown.replace(nul, 1, L"\\0");
    EXPECT_THAT(description,
                testing::StartsWith(L"No se puede crear el archivo \"" + shown + L"\": "));
    EXPECT_GT(description.size(), name.size() + 33) << "the system's reason follows";
  }
  CloseHandle(holder);
  EXPECT_EQ("previo", readAll(held));
  EXPECT_EQ(entries(), std::vector<std::wstring>{L"abierto.pdf"});  // nothing half-made
}

TEST_F(Pdf, AShortWriteLeavesTheOldFileAndNoPartOfTheNew) {
  auto reply = rootOf(readReply<contract::GenerarLiquidacionResp>("generarLiquidacion", "default"));
  const std::wstring old = path(L"previa.pdf");
  std::ofstream(std::filesystem::path(old), std::ios::binary) << "previo";
  const struct {
    const char* name;
    FileWriter writer;
  } cases[] = {{"half reported as done", writeHalf}, {"disk full", fillDisk}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gFileWriter = c.writer;
    for (const std::wstring& target : {old, path(L"nueva.pdf")}) {
      EXPECT_EQ(E_UNEXPECTED, save(reply.get(), target));
      EXPECT_THAT(takeErrorInfo().description,
                  testing::StartsWith(L"No se pudo escribir el archivo \"" + target + L"\": "));
    }
    EXPECT_EQ("previo", readAll(old));
    EXPECT_EQ(entries(), std::vector<std::wstring>{L"previa.pdf"});
  }
}

TEST_F(Pdf, NoPdfShowsTheNoticeToADesktopUserAndTouchesNoFile) {
  auto message = readReply<contract::GenerarLiquidacionResp>("generarLiquidacion", "errores");
  ASSERT_TRUE(message->respuesta->pdf.empty());
  auto reply = rootOf(message);
  std::wstring file = path(L"sin.pdf");
  EXPECT_EQ(S_OK, save(reply.get(), file));
  EXPECT_EQ(std::vector<std::wstring>{L"PDF Inexistente."}, gNotices);
  EXPECT_FALSE(std::filesystem::exists(file));

  // Also when the reply carried an empty pdf element.
  message->respuesta->SetSpecified_pdf({});
  EXPECT_EQ(S_OK, reply->guardarPDF(nullptr));
  EXPECT_EQ(2u, gNotices.size());
}

// A service or a task has nobody to close a box, and a box that cannot be
// made shows nothing: the call fails so that the caller does not take the
// PDF for saved.
TEST_F(Pdf, NoPdfWhereNoBoxShowsFailsWithTheNoticesText) {
  const struct {
    const char* where;
    bool desktop, boxShows;
    size_t boxesTried;
  } cases[] = {{"away from the desktop", false, true, 0}, {"the box not shown", true, false, 1}};
  auto reply = rootOf(readReply<contract::GenerarLiquidacionResp>("generarLiquidacion", "errores"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    gNotices.clear();
    gDesktop = c.desktop;
    gBoxShows = c.boxShows;
    EXPECT_EQ(E_UNEXPECTED, save(reply.get(), path(L"sin.pdf")));
    EXPECT_EQ(L"PDF Inexistente.", takeErrorInfo().description);
    EXPECT_EQ(c.boxesTried, gNotices.size());
    EXPECT_TRUE(entries().empty());
  }
}

// The system's own answers under Wine: its station "WinSta0" is visible, one
// made by the process is not, and without a display the box cannot be made.
TEST_F(Pdf, TheSystemsStationAndBox) {
  EXPECT_TRUE(kOnVisibleStation());
  HWINSTA own = GetProcessWindowStation();
  HWINSTA invisible = CreateWindowStationW(L"CorvelSinEscritorio", 0, WINSTA_ALL_ACCESS, nullptr);
  ASSERT_NE(nullptr, invisible);
  ASSERT_TRUE(SetProcessWindowStation(invisible));
  const bool onInvisible = kOnVisibleStation();
  ASSERT_TRUE(SetProcessWindowStation(own));
  CloseWindowStation(invisible);
  EXPECT_FALSE(onInvisible);
  EXPECT_TRUE(kOnVisibleStation());

  // A real box would wait for someone to close it: only Wine without a
  // display cannot show one.
  if (!GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version"))
    GTEST_SKIP() << "not under Wine: a real box would wait to be closed";
  if (GetEnvironmentVariableW(L"DISPLAY", nullptr, 0) != 0)
    GTEST_SKIP() << "DISPLAY is set: a real box would wait to be closed";
  gNoticeHandler = kMessageBox;
  gOnVisibleDesktop = kOnVisibleStation;
  auto reply = rootOf(readReply<contract::GenerarLiquidacionResp>("generarLiquidacion", "errores"));
  EXPECT_EQ(E_UNEXPECTED, save(reply.get(), path(L"sin.pdf")));
  EXPECT_EQ(L"PDF Inexistente.", takeErrorInfo().description);
  EXPECT_TRUE(entries().empty());
}

}  // namespace
