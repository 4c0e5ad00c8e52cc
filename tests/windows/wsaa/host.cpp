/*
 * Gives the tests a scratch folder under two names, a Unix path for shell scripts and the matching
 * Z: path for Windows calls, and starts other programs in it. The folder's name is settled on
 * first use and kept for the whole run; child processes inherit it through CORVEL_SCRATCH_FOLDER,
 * and the process that chose it removes it at the end. Unix programs cannot be waited for by
 * handle, so their completion is seen by polling for files.
 */
#include "host.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace wsaatest {
namespace {

// Widens byte by byte without decoding, so only ASCII text comes through unchanged.
std::wstring wide(const std::string& s) {
  return std::wstring(s.begin(), s.end());
}

// Wine maps Z: to the Unix root, so "/tmp/a/" becomes "Z:\tmp\a\".
std::string unixToWindows(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return "Z:" + path;
}

// Removes the scratch folder when the program ends.
class ScratchCleanup : public ::testing::Environment {
 public:
  void TearDown() override {
    if (std::getenv("CORVEL_SCRATCH_FOLDER")) return;  // the parent's to remove
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::wstring command = L"/bin/rm -rf " + wide(scratchUnixFolder());
    if (!CreateProcessW(L"Z:\\bin\\rm", command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &si, &pi)) {
      return;
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    const std::wstring folder = wide(scratchFolder());
    // Polls for up to 5 seconds (250 times 20 ms) until rm has removed the folder.
    for (int i = 0; i < 250 && GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES; ++i)
      Sleep(20);
  }
};
// The initializer registers the cleanup before main runs; googletest then owns the object.
const auto* const kCleanup = ::testing::AddGlobalTestEnvironment(new ScratchCleanup);

}  // namespace

std::string scratchUnixFolder() {
  // A child process of a test works in its parent's folder.
  static const std::string folder = [] {
    if (const char* inherited = std::getenv("CORVEL_SCRATCH_FOLDER")) return std::string(inherited);
    // The tick count tells apart runs that get the same process id. It also makes the static
    // necessary, since a second computation would give another name.
    return "/tmp/corvel-wsaa-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(GetTickCount64()) + "/";
  }();
  return folder;
}

const std::string& scratchFolder() {
  static const std::string folder = [] {
    const std::string f = unixToWindows(scratchUnixFolder());
    CreateDirectoryW(wide(f).c_str(), nullptr);
    return f;
  }();
  return folder;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

ShellResult shell(const std::string& script) {
  const std::string& folder = scratchFolder();
  // Wine gives no waitable handle and no exit status for a Unix program, so
  // the script leaves its status in a file, renamed into place when complete.
  writeFile(folder + "run.sh",
            "cd '" + scratchUnixFolder() + "' || exit 1\n(\n" + script +
                "\n) > run.out 2>&1\necho $? > run.status.tmp\nmv run.status.tmp run.status\n");
  // A status left by an earlier script would end the wait below at once, so it has to go before
  // the shell starts.
  DeleteFileW(wide(folder + "run.status").c_str());
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  std::wstring command = L"/bin/sh " + wide(scratchUnixFolder()) + L"run.sh";
  if (!CreateProcessW(L"Z:\\bin\\sh", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &si, &pi)) {
    throw std::runtime_error("cannot run /bin/sh");
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  const std::wstring statusFile = wide(folder + "run.status");
  // Allows 60 seconds (3000 times 20 ms). If no status appears, the result is -1 with whatever
  // output there is.
  for (int i = 0; i < 3000 && GetFileAttributesW(statusFile.c_str()) == INVALID_FILE_ATTRIBUTES;
       ++i)
    Sleep(20);
  ShellResult r;
  const std::string status = readFile(folder + "run.status");
  r.status = status.empty() ? -1 : std::stoi(status);
  r.output = readFile(folder + "run.out");
  return r;
}

Immutable::Immutable(const std::string& name, const std::optional<std::string>& contents)
    : name_(name), path_(scratchFolder() + name + (contents ? "" : "\\")) {
  // chattr runs in the scratch folder and needs the relative name with forward slashes; path_
  // keeps the Windows form.
  for (char& c : name_) {
    if (c == '\\') c = '/';
  }
  if (contents)
    writeFile(path_, *contents);
  else
    CreateDirectoryW(wide(path_).c_str(), nullptr);
  // Comes last, because the contents could not be written once the attribute is set.
  const ShellResult made = shell("chattr +i '" + name_ + "'");
  if (made.status != 0) failure_ = "chattr +i: " + made.output;
}

Immutable::~Immutable() {
  // Until the attribute is cleared, the final rm could not remove the entry.
  shell("chattr -i '" + name_ + "'");
}

ChildProcess::ChildProcess(const std::string& test, const std::string& variable,
                           const std::string& value) {
  wchar_t self[MAX_PATH];
  if (GetModuleFileNameW(nullptr, self, MAX_PATH) == 0) throw std::runtime_error("no module name");
  // The scratch folder's name comes from the process id, so pass ours on.
  if (!variable.empty()) SetEnvironmentVariableW(wide(variable).c_str(), wide(value).c_str());
  SetEnvironmentVariableW(L"CORVEL_SCRATCH_FOLDER", wide(scratchUnixFolder()).c_str());
  std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=" + wide(test);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  const bool started =
      CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  // The child received its copy of the environment when it was created. Clearing both variables
  // before the check below keeps them from later children even when the start failed.
  if (!variable.empty()) SetEnvironmentVariableW(wide(variable).c_str(), nullptr);
  SetEnvironmentVariableW(L"CORVEL_SCRATCH_FOLDER", nullptr);
  if (!started) throw std::runtime_error("cannot start " + test);
  CloseHandle(pi.hThread);
  process_ = pi.hProcess;
}

ChildProcess::~ChildProcess() {
  // Tests whether there is an exit code, not its value, so a child that ended with 0 is not
  // terminated.
  if (!exitCode(0)) {
    TerminateProcess(process_, 1);
    WaitForSingleObject(process_, 10000);  // its files are closed
  }
  CloseHandle(process_);
}

std::optional<unsigned long> ChildProcess::exitCode(unsigned long ms) {
  if (WaitForSingleObject(process_, ms) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  return code;
}

std::string fixturePath(const std::string& name) {
  return unixToWindows(std::string(CORVEL_TEST_DATA_DIR) + "/wsaa/" + name);
}

}  // namespace wsaatest
