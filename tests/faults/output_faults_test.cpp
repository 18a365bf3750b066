// Standard output that takes nothing: the run still does its work and exits as it would.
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
};
const BrokenOutput broken_outputs[] = {
    {"closed", "close STDOUT;"},
    {"/dev/full", "open(STDOUT, '>', '/dev/full') or die;"},
    {"pipe with its reader gone",
     "pipe(my $r, my $w) or die; close $r; open(STDOUT, '>&', $w) or die; close $w;"},
};

RunSettings with_output(const BrokenOutput& output, const fs::path& directory) {
  return {directory,
          {"perl", "-e", "$SIG{PIPE} = 'DEFAULT'; " + output.perl_script + " exec @ARGV;"}};
}

TEST(OutputFaults, RewriteCompletesWhateverStandardOutputDoes) {
  const std::string sample = read_file(fs::path(VELDRIX_EXAMPLES) / "FD1DEMO1.LMP");
  ASSERT_GT(sample.size(), 13u);
  std::string warped = sample;
  warped[3] = 7;
  for (const BrokenOutput& output : broken_outputs) {
    const ScratchFolder folder;
    write_file(folder.path() / "FD1DEMO1.LMP", sample);
    const RunSettings settings = with_output(output, folder.path());
    EXPECT_EQ(run_veldrix({"fd1demo1", "-WARP", "7"}, settings).status, 0) << output.label;
    // With descriptor 1 closed the demo file may be opened as 1: no report text may land in it.
    EXPECT_EQ(read_file(folder.path() / "FD1DEMO1.LMP"), warped) << output.label;
    EXPECT_EQ(run_veldrix({"MISSING"}, settings).status, 1) << output.label;
  }
}

}  // namespace
}  // namespace veldrix::testing
