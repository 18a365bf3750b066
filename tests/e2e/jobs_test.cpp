// The second form on a folder of a few hundred varied demos gives the same bytes and status
// whatever the number of jobs: the demos read on workers are handed on in the order named.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/process.hpp"
#include "support/zip_builder.hpp"

namespace veldrix::testing {
namespace {

namespace fs = std::filesystem;

// Every fixture and reading variant, and each cut at a few lengths, damaged or a few bytes
// changed, spread over nested folders; a WAD and an empty file among them, and every fifth demo
// zipped too, beside its cut and a member whose CRC is wrong.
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
    if (count % 5 == 0) {
      const Bytes demo(bytes.begin(), bytes.end());
      const Bytes cut(demo.begin(), demo.begin() + static_cast<std::ptrdiff_t>(demo.size() / 3));
      const Bytes zipped = zip_archive(
          {{"a.lmp", demo}, {"b/cut.LMP", cut, 0}, {"c.lmp", demo, 8, 0, crc_of(demo) ^ 1}});
      write_file(sub / (stem + ".zip"), std::string(zipped.begin(), zipped.end()));
    }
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

// A tree of one demo a folder holds a descriptor for each demo in hand: under a small limit of
// open files the pool holds fewer, and no open fails that a run of one job would not. Long demos
// first keep every job busy while the others wait in hand.
TEST(Jobs, ASmallLimitOfOpenFilesFailsNoDemo) {
  if (testing_windows_build()) GTEST_SKIP() << "no ulimit under Wine";
  const ScratchFolder scratch;
  const std::string sample = read_file(fs::path(VELDRIX_EXAMPLES) / "FD1DEMO1.LMP");
  const std::size_t records_end = sample.find('\x80', 13);
  std::string long_demo = sample.substr(0, 13);
  while (long_demo.size() < (std::size_t{4} << 20)) {
    long_demo += sample.substr(13, (records_end - 13) / 4 * 4);
  }
  long_demo += '\x80';
  fs::create_directories(scratch.path() / "demos" / "f0000");
  for (int i = 0; i < 16; ++i) {
    write_file(scratch.path() / "demos" / "f0000" / ("long" + std::to_string(10 + i) + ".lmp"),
               long_demo);
  }
  for (int i = 0; i < 400; ++i) {
    const fs::path sub = scratch.path() / "demos" / ("f" + std::to_string(1000 + i));
    fs::create_directories(sub);
    write_file(sub / "a.lmp", sample);
  }
  const RunSettings limited{.directory = scratch.path(),
                            .run_as = {"sh", "-c", "ulimit -n 128 && exec \"$0\" \"$@\""}};
  const RunResult serial = run_veldrix({"--json", "--jobs", "1", "demos"}, limited);
  EXPECT_EQ(serial.status, 0);
  EXPECT_EQ(serial.errors, "");
  const RunResult many = run_veldrix({"--json", "--jobs", "15", "demos"}, limited);
  EXPECT_EQ(many.status, 0);
  EXPECT_EQ(many.errors, "");
  EXPECT_EQ(many.output, serial.output);
}

TEST(Jobs, ACountThatIsNoneIsRefused) {
  const RunResult run = run_veldrix({"--json", "--jobs", "0", "x"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "veldrix: --jobs: takes a whole number from 1 to 1024\n");
}

}  // namespace
}  // namespace veldrix::testing
