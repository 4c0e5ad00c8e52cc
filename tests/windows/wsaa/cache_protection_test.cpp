// DPAPI and the cache file on disk, under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "base/error.h"
#include "host.h"
#include "win/wsaa/cache_files.h"
#include "win/wsaa/dpapi_protector.h"
#include "win/wsaa/system.h"
#include "wsaa/ticket_cache.h"

namespace {

using namespace corvel;
using namespace wsaatest;

// Covers both directions: sealed bytes open again to the same text, while bytes that were altered
// or never sealed give nullopt and not an exception or garbage.
TEST(DpapiProtector, RoundTripsAndRefusesForeignBytes) {
  win::DpapiProtector dpapi;
  const std::string token(1500, 'T');
  const std::string sealed = dpapi.protect(token);
  // Sixteen characters in a row are enough to detect a copy of the token, and chance will not
  // produce them in sealed bytes.
  EXPECT_EQ(sealed.find(token.substr(0, 16)), std::string::npos);
  EXPECT_EQ(dpapi.unprotect(sealed), token);
  EXPECT_EQ(dpapi.unprotect(dpapi.protect("")), "");
  std::string damaged = sealed;
  // XOR with a nonzero value is sure to change the byte, so `damaged` differs from `sealed`
  // wherever the middle falls.
  damaged[damaged.size() / 2] ^= 0x55;
  EXPECT_EQ(dpapi.unprotect(damaged), std::nullopt);
  EXPECT_EQ(dpapi.unprotect("not protected at all"), std::nullopt);
}

TEST(CacheFile, TicketIsNotInTheFileInClear) {
  win::WindowsCacheFiles files;
  win::DpapiProtector dpapi;
  win::WindowsClock clock;
  const std::string path = scratchFolder() + "CORVEL.cache";
  wsaa::TicketCache cache(path, files, dpapi, clock, wsaa::kLoginFormatSettings);
  cache.save("20123456789.wslsphttps://x",
             {"PD94bWwgdmVyc2lvbj0iMS4wIj8+TOKEN", "SIGNc2lnbmF0dXJl"});

  const std::string text = readFile(path);
  // The search is case-sensitive, so it finds the end of the saved token but not the field name
  // "token=" that the file does contain.
  EXPECT_EQ(text.find("TOKEN"), std::string::npos) << text;
  EXPECT_EQ(text.find("SIGNc2ln"), std::string::npos) << text;
  // The prefix shows that the field was written in sealed form; without this check, a file that
  // left the token out would pass the two searches above.
  EXPECT_NE(text.find("token=DPAPI:"), std::string::npos) << text;
  EXPECT_EQ(cache.load("20123456789.wslsphttps://x")->token, "PD94bWwgdmVyc2lvbj0iMS4wIj8+TOKEN");
}

std::string section(int writer) {
  std::string s = "2012345678";
  s += std::to_string(writer);
  s += ".wslsphttps://x";
  return s;
}

// All writers save to one file, each to its own section. A save that wrote back a stale copy of
// the file would drop a section another thread had just added, and the loads at the end would miss
// it.
TEST(CacheFile, ConcurrentSavesKeepEverySection) {
  const std::string path = scratchFolder() + "CONCURRENT.cache";
  constexpr int kWriters = 8, kSaves = 15;
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    // `w` is captured by value because the loop changes it while the threads run. The rest is
    // captured by reference, which holds because the threads are joined before the test returns.
    writers.emplace_back([&, w] {
      // Each thread has its own objects and shares only the path, so the exclusion between writers
      // has to work through the file system.
      win::WindowsCacheFiles files;
      win::DpapiProtector dpapi;
      win::WindowsClock clock;
      wsaa::TicketCache cache(path, files, dpapi, clock, wsaa::kLoginFormatSettings);
      for (int i = 0; i < kSaves; ++i) {
        cache.save(section(w), {std::to_string(i), "S"});
        // A reader in between sees a whole file.
        EXPECT_TRUE(files.read(path).has_value());
      }
    });
  }
  for (std::thread& t : writers) t.join();

  win::WindowsCacheFiles files;
  win::DpapiProtector dpapi;
  win::WindowsClock clock;
  wsaa::TicketCache cache(path, files, dpapi, clock, wsaa::kLoginFormatSettings);
  for (int w = 0; w < kWriters; ++w) {
    const auto ticket = cache.load(section(w));
    ASSERT_TRUE(ticket) << w;
    // The saves count from 0 to 14, so "14" must be the last value; a lower one would mean that
    // another writer restored an old state.
    EXPECT_EQ(ticket->token, std::to_string(kSaves - 1));
  }
  // No temporary or lock file is left behind.
  for (const char* pattern : {"*.tmp", "*.lock"}) {
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(win::widePath(scratchFolder() + pattern).c_str(), &found);
    // FindFirstFileW returns INVALID_HANDLE_VALUE when nothing matches, so here the "failure" is
    // the wanted result.
    EXPECT_EQ(h, INVALID_HANDLE_VALUE) << pattern;
    if (h != INVALID_HANDLE_VALUE) FindClose(h);
  }
}

// One writer of ConcurrentProcessesKeepEverySection, run in a child process;
// skipped in a normal run.
TEST(CacheFileChild, SavesItsSection) {
  const char* writer = std::getenv("CORVEL_CACHE_WRITER");
  if (!writer) GTEST_SKIP();
  win::WindowsCacheFiles files;
  win::DpapiProtector dpapi;
  win::WindowsClock clock;
  wsaa::TicketCache cache(scratchFolder() + "PROCESSES.cache", files, dpapi, clock,
                          wsaa::kLoginFormatSettings);
  // Twenty saves numbered from 0, so the parent expects "19" as the final token.
  for (int i = 0; i < 20; ++i) cache.save(section(std::atoi(writer)), {std::to_string(i), "S"});
}

TEST(CacheFile, ConcurrentProcessesKeepEverySection) {
  constexpr int kProcesses = 4;
  wchar_t self[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  std::vector<HANDLE> children;
  for (int w = 0; w < kProcesses; ++w) {
    // The scratch folder's name comes from the process id, so pass ours on.
    SetEnvironmentVariableW(L"CORVEL_CACHE_WRITER", std::to_wstring(w).c_str());
    SetEnvironmentVariableW(L"CORVEL_SCRATCH_FOLDER", win::widePath(scratchUnixFolder()).c_str());
    // CreateProcessW may write to the command line it is given, so this must be a modifiable
    // string and not a literal.
    std::wstring command =
        L"\"" + std::wstring(self) + L"\" --gtest_filter=CacheFileChild.SavesItsSection";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &si, &pi));
    CloseHandle(pi.hThread);
    children.push_back(pi.hProcess);
  }
  // Cleared again so that processes started later from this program do not inherit them.
  SetEnvironmentVariableW(L"CORVEL_CACHE_WRITER", nullptr);
  SetEnvironmentVariableW(L"CORVEL_SCRATCH_FOLDER", nullptr);
  for (HANDLE child : children) {
    EXPECT_EQ(WaitForSingleObject(child, 60000), WAIT_OBJECT_0);
    // Starts at 1 so that a failed query counts as a failed child. A child still running after the
    // 60 second wait reports a nonzero code as well.
    DWORD code = 1;
    GetExitCodeProcess(child, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(child);
  }

  win::WindowsCacheFiles files;
  win::DpapiProtector dpapi;
  win::WindowsClock clock;
  wsaa::TicketCache cache(scratchFolder() + "PROCESSES.cache", files, dpapi, clock,
                          wsaa::kLoginFormatSettings);
  for (int w = 0; w < kProcesses; ++w) {
    const auto ticket = cache.load(section(w));
    // A child that skipped its test would also exit with 0; the missing section is what gives it
    // away.
    ASSERT_TRUE(ticket) << w;
    EXPECT_EQ(ticket->token, "19");
  }
}

TEST(CacheFile, UnwritableFolderGivesTheWriteError) {
  win::WindowsCacheFiles files;
  const std::string path = scratchFolder() + "no such folder\\CORVEL.cache";
  try {
    // The callback gets the current content, if there is any, and returns the new one. It ignores
    // its argument here, since the write into a folder that does not exist is what has to fail.
    files.update(path, [](const std::optional<std::string>&) { return std::string("x"); });
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
  }
  // Reading a file that does not exist is no error: it gives nullopt.
  EXPECT_EQ(files.read(path), std::nullopt);
}

}  // namespace
