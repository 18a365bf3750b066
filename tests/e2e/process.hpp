// Runs the real veldrix binary the way a user's shell would, and collects what it wrote.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace veldrix::testing {

struct RunResult {
  int status = -1;     // exit status, or -1 when the process did not exit normally
  int signal = 0;      // the signal that ended the process, when one did
  std::string output;  // every byte written to standard output
  std::string errors;  // every byte written to standard error
};

struct RunSettings {
  std::filesystem::path directory = ".";  // working directory of the run
  std::vector<std::string> run_as;        // a command that runs the binary, e.g. setpriv ...;
                                          // it runs a copy of the binary in a folder all may read
  int standard_input = -1;                // a descriptor to read from instead of /dev/null
  int standard_output = -1;               // a descriptor to write to instead of the capture
};

// The command that runs the binary under test: VELDRIX_UNDER_TEST (words split at blanks, such as
// "wine build/windows/veldrix.exe") when it is set, else the binary this test was built with.
std::vector<std::string> veldrix_command();

// Whether the binary under test is the Windows build (run under Wine).
bool testing_windows_build();

// Runs veldrix with args, standard output and standard error redirected to files, standard
// input on /dev/null.
RunResult run_veldrix(const std::vector<std::string>& args, const RunSettings& settings = {});

// A fresh, empty folder that is removed with its contents when the object goes.
class ScratchFolder {
 public:
  ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A run of veldrix started and not yet waited for, set up as run_veldrix sets it up.
class StartedRun {
 public:
  StartedRun(const std::vector<std::string>& args, const RunSettings& settings);
  StartedRun(const StartedRun&) = delete;
  StartedRun& operator=(const StartedRun&) = delete;
  ~StartedRun();
  // Waits for the end of the run and collects what it wrote.
  RunResult finish();

 private:
  ScratchFolder capture_;
  int child_ = -1;
};

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);

}  // namespace veldrix::testing
