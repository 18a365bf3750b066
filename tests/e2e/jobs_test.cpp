// The second form on a folder of a few hundred varied demos gives the same bytes and status
// whatever the number of jobs: the demos read on workers are handed on in the order named.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/process.hpp"

namespace veldrix::testing {
namespace {

namespace fs = std::filesystem;

// Every fixture and reading variant, and each cut at a few lengths, damaged or a few bytes
// changed, spread over nested folders; a WAD and an empty file among them.
void fill(const fs::path& folder) {
  std::vector<fs::path> sources;
  for (const char* root :
       {VELDRIX_FORMAT_FIXTURES, VELDRIX_STATS_FIXTURES, VELDRIX_READING_FIXTURES}) {
    for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
      if (entry.path().extension() == ".LMP") sources.push_back(entry.path());
    }
  }
  std::sort(sources.begin(), sources.end());
  std::size_t count = 0;
  for (const fs::path& source : sources) {
    const std::string bytes = read_file(source);
    const fs::path sub =
        folder / ("d" + std::to_string(count % 7)) / ("e" + std::to_string(count % 3));
    fs::create_directories(sub);
    const std::string stem = source.stem().string();
    write_file(sub / (stem + ".LMP"), bytes);
    write_file(sub / (stem + "_CUT.lmp"), bytes.substr(0, bytes.size() * 2 / 3));
    std::string changed = bytes;
    changed[changed.size() / 2] = '\x80';
    write_file(sub / (stem + "_80.Lmp"), changed);
    ++count;
  }
  write_file(folder / "d0" / "WAD.LMP", "PWAD\0\0\0\0\x0c\0\0\0");
  write_file(folder / "d1" / "EMPTY.LMP", "");
}

TEST(Jobs, EveryNumberOfJobsGivesTheSameBytes) {
  const ScratchFolder scratch;
  fill(scratch.path() / "demos");
  for (const char* form : {"--json", "--stats", "--tics"}) {
    SCOPED_TRACE(form);
    RunSettings settings;
    settings.directory = scratch.path();
    const RunResult serial = run_veldrix({form, "--jobs", "1", "demos", "missing"}, settings);
    EXPECT_EQ(serial.status, 1);  // the WAD, the empty file and the missing name fail
    EXPECT_GT(serial.output.size(), 10000u);
    for (const std::vector<std::string>& jobs :
         {std::vector<std::string>{"--jobs", "2"}, std::vector<std::string>{"--jobs=7"},
          std::vector<std::string>{}}) {
      std::vector<std::string> args = {form};
      args.insert(args.end(), jobs.begin(), jobs.end());
      args.insert(args.end(), {"demos", "missing"});
      const RunResult run = run_veldrix(args, settings);
      EXPECT_EQ(run.status, serial.status) << args[1];
      EXPECT_EQ(run.output, serial.output) << args[1];
      EXPECT_EQ(run.errors, serial.errors) << args[1];
    }
  }
}

TEST(Jobs, ACountThatIsNoneIsRefused) {
  const RunResult run = run_veldrix({"--json", "--jobs", "0", "x"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "veldrix: --jobs: takes a whole number from 1 to 1024\n");
}

}  // namespace
}  // namespace veldrix::testing
