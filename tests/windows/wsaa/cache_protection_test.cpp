// DPAPI and the cache file on disk, under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <memory>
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

TEST(DpapiProtector, RoundTripsAndRefusesForeignBytes) {
  win::DpapiProtector dpapi;
  // The 16-character search below is enough to spot clear text, since any stretch of this token is
  // the same run of T.
  const std::string token(1500, 'T');
  const std::string sealed = dpapi.protect(token);
  EXPECT_EQ(sealed.find(token.substr(0, 16)), std::string::npos);
  EXPECT_EQ(dpapi.unprotect(sealed), token);
  EXPECT_EQ(dpapi.unprotect(dpapi.protect("")), "");
  std::string damaged = sealed;
  // XOR with a nonzero mask is sure to change the byte, and the middle of the blob lies well
  // inside the sealed data. Both this and plain foreign text must come back as std::nullopt, not
  // as an exception or as altered text.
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
  // The markers searched for below, TOKEN and SIGNc2ln, are pieces of these two values. The search
  // is case-sensitive, so the key name in "token=" does not count as a find.
  cache.save("20123456789.wslsphttps://x",
             {"PD94bWwgdmVyc2lvbj0iMS4wIj8+TOKEN", "SIGNc2lnbmF0dXJl"});

  const std::string text = readFile(path);
  EXPECT_EQ(text.find("TOKEN"), std::string::npos) << text;
  EXPECT_EQ(text.find("SIGNc2ln"), std::string::npos) << text;
  EXPECT_NE(text.find("token=DPAPI:"), std::string::npos) << text;
  EXPECT_EQ(cache.load("20123456789.wslsphttps://x")->token, "PD94bWwgdmVyc2lvbj0iMS4wIj8+TOKEN");
}

std::string section(int writer) {
  std::string s = "2012345678";
  s += std::to_string(writer);
  s += ".wslsphttps://x";
  return s;
}

// No temporary file is left behind in the scratch folder (the lock files stay).
void expectNoLeftovers() {
  WIN32_FIND_DATAW found;
  // FindFirstFileW gives INVALID_HANDLE_VALUE when nothing matches, which is the wanted outcome
  // here. Names ending in ".lock" do not match the pattern.
  HANDLE h = FindFirstFileW(win::widePath(scratchFolder() + "*.tmp").c_str(), &found);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE) << "a temporary file is left";
  if (h != INVALID_HANDLE_VALUE) FindClose(h);
}

// Eight threads make 15 saves each to one file, 120 in all, and every save rewrites a file that
// holds the others' sections too. A save that wrote back a stale copy would drop another writer's
// section or return it to an older number.
TEST(CacheFile, ConcurrentSavesKeepEverySection) {
  const std::string path = scratchFolder() + "CONCURRENT.cache";
  constexpr int kWriters = 8, kSaves = 15;
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    // `w` is captured by value because the loop goes on changing it while the threads run; `path`
    // is captured by reference and outlives them through the joins below.
    writers.emplace_back([&, w] {
      // Each thread builds its own objects, as unrelated users of the cache would; the path is
      // what they have in common.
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
    // Saves count from 0, so the last of 15 leaves "14". A smaller number would mean that a later
    // save was overwritten by older contents.
    EXPECT_EQ(ticket->token, std::to_string(kSaves - 1));
  }
  expectNoLeftovers();
}

// One writer of ConcurrentProcessesKeepEverySection, run in a child process;
// skipped in a normal run.
TEST(CacheFileChild, SavesItsSection) {
  const char* writer = std::getenv("CORVEL_CACHE_WRITER");
  if (!writer) GTEST_SKIP();
  win::WindowsCacheFiles files;
  win::DpapiProtector dpapi;
  win::WindowsClock clock;
  // ChildProcess hands down the parent's scratch folder, so this is the same file that the parent
  // loads from afterwards.
  wsaa::TicketCache cache(scratchFolder() + "PROCESSES.cache", files, dpapi, clock,
                          wsaa::kLoginFormatSettings);
  // The last of the 20 saves writes "19", the value the parent expects; the two have to change
  // together.
  for (int i = 0; i < 20; ++i) cache.save(section(std::atoi(writer)), {std::to_string(i), "S"});
}

TEST(CacheFile, ConcurrentProcessesKeepEverySection) {
  constexpr int kProcesses = 8;
  std::vector<std::unique_ptr<ChildProcess>> children;
  for (int w = 0; w < kProcesses; ++w) {
    // All the children are started before any is waited for, so that their saves overlap. They are
    // held by pointer because a ChildProcess can be neither copied nor moved.
    children.push_back(std::make_unique<ChildProcess>("CacheFileChild.SavesItsSection",
                                                      "CORVEL_CACHE_WRITER", std::to_string(w)));
  }
  // Waits up to 60 seconds for each child. One still running gives std::nullopt, which does not
  // equal 0 and fails the check. A child that skipped its test would also exit with 0, so the
  // loads below are what prove that the saves took place.
  for (const auto& child : children) EXPECT_EQ(child->exitCode(60000), 0u);

  win::WindowsCacheFiles files;
  win::DpapiProtector dpapi;
  win::WindowsClock clock;
  wsaa::TicketCache cache(scratchFolder() + "PROCESSES.cache", files, dpapi, clock,
                          wsaa::kLoginFormatSettings);
  for (int w = 0; w < kProcesses; ++w) {
    const auto ticket = cache.load(section(w));
    ASSERT_TRUE(ticket) << w;
    EXPECT_EQ(ticket->token, "19");
  }
}

std::string replaceWith(const char* text, win::WindowsCacheFiles& files, const std::string& path) {
  try {
    // The callback ignores the old contents, so the file is replaced whole. The text of a refusal
    // is returned so that callers can compare it, while exceptions other than Error still fail the
    // test.
    files.update(path, [&](const std::optional<std::string>&) { return std::string(text); });
    return "";
  } catch (const Error& e) {
    return e.what();
  }
}

// Nothing that refuses these saves will pass, so they fail at once, without waiting.
TEST(CacheFile, AFileOrFolderThatRefusesTheWriteFailsAtOnce) {
  Immutable readOnly("solo-lectura");
  if (!readOnly.failure().empty()) GTEST_SKIP() << readOnly.failure();
  Immutable immutableCache("INMUTABLE.cache", "[viejo]\r\n");
  if (!immutableCache.failure().empty()) GTEST_SKIP() << immutableCache.failure();
  const std::string folderInItsPlace = scratchFolder() + "carpeta.cache";
  // A folder under the cache's own name makes the final replacement impossible, although the
  // scratch folder around it is writable.
  ASSERT_TRUE(CreateDirectoryW(win::widePath(folderInItsPlace).c_str(), nullptr));
  // (Wine replaces a file with the read-only attribute, which Windows refuses
  // as access denied, so that case cannot be shown here.)
  for (const std::string& path :
       {scratchFolder() + "no such folder\\CORVEL.cache", readOnly.path() + "CORVEL.cache",
        immutableCache.path(), folderInItsPlace}) {
    // A new object for each path keeps the wait count to that path alone. The expected message
    // names the cache file, whichever step was refused.
    win::WindowsCacheFiles files;
    EXPECT_EQ(replaceWith("x", files, path), "Unable to write to " + path);
    EXPECT_EQ(files.waits(), 0u) << path;
  }
  EXPECT_EQ(readFile(immutableCache.path()), "[viejo]\r\n");
  expectNoLeftovers();
}

// Another save's lock or an older writer's, a reader that still has the old
// file open, or a program that holds it without sharing, is waited for; the
// save goes through once they let go.
TEST(CacheFile, AFileHeldByAnotherOpenerIsWaitedFor) {
  const std::string path = scratchFolder() + "HELD.cache";
  writeFile(path, "[viejo]\r\n");
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  // `held` is opened with the four values that follow it; `locked` says whether a byte of it is
  // locked as well.
  struct Case {
    const char* what;
    std::string held;
    DWORD access, share, disposition, flags;
    bool locked;
  } cases[] = {
      {"another save's lock", path + ".lock", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
       OPEN_ALWAYS, 0, true},
      // Older versions of this library open the lock file unshared and delete it on close.
      {"an older writer's lock", path + ".lock", GENERIC_WRITE, 0, OPEN_ALWAYS,
       FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, false},
      {"a reader", path, GENERIC_READ, kShareAll, OPEN_EXISTING, 0, false},
      {"a reader that does not share deletion", path, GENERIC_READ,
       FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, 0, false},
      {"a program that shares nothing", path, GENERIC_READ, 0, OPEN_EXISTING, 0, false},
  };
  for (const Case& c : cases) {
    HANDLE holder = CreateFileW(win::widePath(c.held).c_str(), c.access, c.share, nullptr,
                                c.disposition, c.flags, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE) << c.what;
    OVERLAPPED at{};
    if (c.locked) {
      // This holder shares reading and writing, so its open handle alone would not keep a save
      // out; the lock on the byte at offset 0 does.
      ASSERT_TRUE(LockFileEx(holder, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at)) << c.what;
    }
    // Closing the handle ends everything it held: the share mode, the byte lock and, for the older
    // writer, the lock file itself. The 300 ms give the save time to run into the holder first.
    std::thread release([holder] {
      Sleep(300);
      CloseHandle(holder);
    });
    win::WindowsCacheFiles files;
    // The case's own name is written as the contents, so the read below cannot be satisfied by
    // what an earlier case left.
    EXPECT_EQ(replaceWith(c.what, files, path), "") << c.what;
    release.join();
    // Without this check a save that never met the holder would pass as well.
    EXPECT_GT(files.waits(), 0u) << c.what;
    EXPECT_EQ(readFile(path), c.what);
  }
  expectNoLeftovers();
}

// Which refusals a save waits for, from what the system answered about the
// file; Wine cannot show some of these, such as a file being deleted.
TEST(CacheFile, WhichRefusalsPass) {
  constexpr unsigned long kFile = FILE_ATTRIBUTE_ARCHIVE;
  constexpr long kAccessDenied = static_cast<long>(0xC0000022);
  constexpr long kDeletePending = static_cast<long>(0xC0000056);
  constexpr long kIsAFolder = static_cast<long>(0xC00000BA);
  // ERROR_ACCESS_DENIED alone does not decide: with kDeletePending the refusal passes, with
  // kAccessDenied or kIsAFolder it does not. Attributes count too: a sharing violation passes for
  // an ordinary file but not for a read-only one, which would still refuse once the other opener
  // had gone.
  const struct {
    const char* what;
    win::Refusal refusal;
    bool passes;
  } cases[] = {
      {"let go just now", {kFile, ERROR_SUCCESS, 0}, true},
      {"held by another opener", {kFile, ERROR_SHARING_VIOLATION, 0}, true},
      {"being deleted", {kFile, ERROR_ACCESS_DENIED, kDeletePending}, true},
      {"gone just now", {INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND, 0}, true},
      {"an ACL, or an immutable file", {kFile, ERROR_ACCESS_DENIED, kAccessDenied}, false},
      {"a read-only file",
       {kFile | FILE_ATTRIBUTE_READONLY, ERROR_ACCESS_DENIED, kAccessDenied},
       false},
      {"a read-only file held by another opener",
       {FILE_ATTRIBUTE_READONLY, ERROR_SHARING_VIOLATION, 0},
       false},
      {"a folder", {FILE_ATTRIBUTE_DIRECTORY, ERROR_ACCESS_DENIED, kIsAFolder}, false},
      {"any other error", {INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND, 0}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(win::refusalPasses(c.refusal), c.passes) << c.what;
}

// While a save holds the lock, neither another save nor an older writer
// gets in; afterwards the lock file stays for the next one.
TEST(CacheFile, ASaveKeepsOtherWritersOut) {
  const std::string path = scratchFolder() + "EXCLUSIVE.cache";
  const std::wstring lockPath = win::widePath(path + ".lock");
  win::WindowsCacheFiles files;
  // The callback runs while update holds the lock, so the attempts inside it meet a save in
  // progress without a second thread.
  files.update(path, [&](const std::optional<std::string>&) {
    // Asking for no sharing conflicts with the handle the save already has open, so the open
    // itself fails.
    HANDLE older = CreateFileW(lockPath.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    EXPECT_EQ(older, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    if (older != INVALID_HANDLE_VALUE) CloseHandle(older);

    HANDLE other = CreateFileW(lockPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(other, INVALID_HANDLE_VALUE);
    if (other != INVALID_HANDLE_VALUE) {
      OVERLAPPED at{};
      // LOCKFILE_FAIL_IMMEDIATELY is essential: a waiting call would never return, because the
      // lock is released only after this callback does. The lock belongs to the handle that took
      // it, so a second handle in the same process is refused too.
      EXPECT_FALSE(
          LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at));
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_LOCK_VIOLATION));
      CloseHandle(other);
    }
    return std::string("[nuevo]\r\n");
  });
  EXPECT_EQ(readFile(path), "[nuevo]\r\n");
  EXPECT_NE(GetFileAttributesW(lockPath.c_str()), INVALID_FILE_ATTRIBUTES);
  // `old` can be dereferenced because the first update created the file. Appending to it shows
  // that the callback is given the current contents.
  files.update(path, [](const std::optional<std::string>& old) { return *old + "[otro]\r\n"; });
  EXPECT_EQ(readFile(path), "[nuevo]\r\n[otro]\r\n");
  // The lock file left by the first save must not hold up the second.
  EXPECT_EQ(files.waits(), 0u);
}

}  // namespace
