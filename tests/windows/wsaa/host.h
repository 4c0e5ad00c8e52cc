// The Linux side of a Wine test run: a scratch folder both sides see, and
// shell commands (openssl) run there.
#pragma once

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

// A folder of the scratch folder that not even root may write into (the
// immutable attribute), for as long as the object lives.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const std::string& name);
  ~ReadOnlyFolder();
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
  // The folder as a Windows path ending in a backslash.
  const std::string& path() const { return path_; }
  // The failure of making it read-only, "" when it is.
  const std::string& failure() const { return failure_; }

 private:
  std::string name_, path_, failure_;
};

// Reads or writes a whole file given by Windows path.
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

// A fixture of tests/data/wsaa, as a Windows path.
std::string fixturePath(const std::string& name);

}  // namespace wsaatest
