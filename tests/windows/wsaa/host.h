// The Linux side of a Wine test run: a scratch folder both sides see, and
// shell commands (openssl) run there; and this test program run again as
// another program.
#pragma once

#include <optional>
#include <string>

namespace wsaatest {

// A new empty folder for this test program, as a Windows path ("Z:\tmp\...")
// ending in a backslash.
const std::string& scratchFolder();

// The same folder as the Linux shell sees it, ending in '/'.
std::string scratchUnixFolder();

struct ShellResult {
  int status = -1;
  std::string output;  // stdout and stderr
};

// Runs `script` with /bin/sh in the scratch folder and waits for it.
ShellResult shell(const std::string& script);

// An entry of the scratch folder that not even root may change (the
// immutable attribute), for as long as the object lives.
class Immutable {
 public:
  // A new folder, whose path ends in a backslash, or with `contents` a file
  // (in a folder of the scratch folder when `name` says so).
  explicit Immutable(const std::string& name,
                     const std::optional<std::string>& contents = std::nullopt);
  ~Immutable();
  Immutable(const Immutable&) = delete;
  Immutable& operator=(const Immutable&) = delete;
  // The entry as a Windows path.
  const std::string& path() const { return path_; }
  // The failure of making it immutable, "" when it is: chattr's output where
  // the file system refuses the attribute (overlayfs, some tmpfs), for the
  // test to skip with.
  const std::string& failure() const { return failure_; }

 private:
  std::string name_, path_, failure_;
};

// This test program started again as another program that runs only `test`
// in the same scratch folder, with `variable` (when given) set to `value`:
// for a TEST that skips unless it is set. Ended with the object if it still
// runs.
class ChildProcess {
 public:
  explicit ChildProcess(const std::string& test, const std::string& variable = "",
                        const std::string& value = "");
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Its exit code once it has ended, waiting up to `ms` for it; std::nullopt
  // while it runs.
  std::optional<unsigned long> exitCode(unsigned long ms);

 private:
  void* process_ = nullptr;
};

// Reads or writes a whole file given by Windows path.
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

// A fixture of tests/data/wsaa, as a Windows path.
std::string fixturePath(const std::string& name);

}  // namespace wsaatest
