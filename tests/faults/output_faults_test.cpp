// Standard output that takes nothing: the run still does its work on the file, then ends with
// status 1 and tells on standard error that its output was lost.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/process.hpp"

namespace veldrix::testing {
namespace {

namespace fs = std::filesystem;

// Each starts the binary (its arguments follow) with standard output broken one way, SIGPIPE at
// its default action so that the binary has to survive a broken pipe by itself.
struct BrokenOutput {
  std::string label;
  std::string perl_script;
  std::string reason;  // the operating system's message for the failed write
};
const BrokenOutput broken_outputs[] = {
    {"closed", "close STDOUT;", "Bad file descriptor"},
    {"/dev/full", "open(STDOUT, '>', '/dev/full') or die;", "No space left on device"},
    {"pipe with its reader gone",
     "pipe(my $r, my $w) or die; close $r; open(STDOUT, '>&', $w) or die; close $w;",
     "Broken pipe"},
};

RunSettings with_output(const BrokenOutput& output, const fs::path& directory) {
  return {directory,
          {"perl", "-e", "$SIG{PIPE} = 'DEFAULT'; " + output.perl_script + " exec @ARGV;"}};
}

TEST(OutputFaults, LostOutputIsAFailureAndTheRewriteStaysDone) {
  const std::string sample = read_file(fs::path(VELDRIX_EXAMPLES) / "FD1DEMO1.LMP");
  ASSERT_GT(sample.size(), 13u);
  std::string warped = sample;
  warped[3] = 7;
  for (const BrokenOutput& output : broken_outputs) {
    SCOPED_TRACE(output.label);
    const ScratchFolder folder;
    write_file(folder.path() / "FD1DEMO1.LMP", sample);
    const RunSettings settings = with_output(output, folder.path());

    const RunResult report = run_veldrix({"fd1demo1"}, settings);
    EXPECT_EQ(report.status, 1);
    EXPECT_EQ(report.errors, "veldrix: write error: " + output.reason + "\n");
    EXPECT_EQ(read_file(folder.path() / "FD1DEMO1.LMP"), sample);

    const RunResult warp = run_veldrix({"fd1demo1", "-WARP", "7"}, settings);
    EXPECT_EQ(warp.status, 1);
    EXPECT_EQ(warp.errors,
              "veldrix: write error: " + output.reason + " (the header was rewritten)\n");
    // With descriptor 1 closed the demo file may be opened as 1: no report text may land in it.
    EXPECT_EQ(read_file(folder.path() / "FD1DEMO1.LMP"), warped);

    const RunResult missing = run_veldrix({"MISSING"}, settings);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.errors,
              "veldrix: MISSING.LMP: No such file or directory\n"
              "veldrix: write error: " +
                  output.reason + "\n");

    const RunResult version = run_veldrix({"--version"}, settings);
    EXPECT_EQ(version.status, 1);
    EXPECT_EQ(version.errors, "veldrix: write error: " + output.reason + "\n");
  }
}

}  // namespace
}  // namespace veldrix::testing
