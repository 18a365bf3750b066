// A file that cannot be read in the middle of a run: the first form ends in the failure trap, the
// second notes the file in its place and goes on with the next.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/driver.hpp"
#include "support/expected_output.hpp"
#include "support/memory_files.hpp"
#include "support/string_sink.hpp"
#include "support/tic_builder.hpp"

namespace veldrix::app {
namespace {

using namespace testing;  // the builders

struct Ran {
  int status;
  std::string output;
  std::string errors;
};

Ran run_on(const std::vector<std::string>& arguments, MemoryFiles& files) {
  StringSink sink;
  StringSink errors;
  int status = -1;
  {
    console::ConsoleWriter writer(console::Destination::stream, 80, sink);
    status = run_arguments(arguments, writer, files, errors);
  }
  EXPECT_EQ(files.open_count(), 0u);
  return {status, sink.text, errors.text};
}

// Two tics of one player, the first moving forward by forward.
Bytes two_tics(int forward) {
  return joined(
      {classic_header(109), short_record(forward, 0, 0), short_record(0, 0, 0), end_marker_byte});
}

TEST(ReadFailures, TheFirstFormTrapsAFileThatCannotBeRead) {
  for (const char* tail : {"demo", "demo -warp 3", "demo -view"}) {
    MemoryFiles files;
    files.files["DEMO.LMP"] = two_tics(10);
    files.unreadable_byte["DEMO.LMP"] = 4;
    const Bytes before = files.files["DEMO.LMP"];
    StringSink sink;
    StringSink errors;
    int status = -1;
    {
      console::ConsoleWriter writer(console::Destination::stream, 80, sink);
      status = run(tail, writer, files, errors);
    }
    EXPECT_EQ(status, 1) << tail;
    const std::string echo =
        std::string(tail).find("warp") != std::string::npos ? "DEMO -WARP 3\r\n" : "";
    EXPECT_EQ(sink.text, echo + trap_for("DEMO.LMP")) << tail;
    EXPECT_EQ(errors.text, "veldrix: DEMO.LMP: Input/output error\n") << tail;
    EXPECT_EQ(files.files["DEMO.LMP"], before) << tail;
    EXPECT_EQ(files.open_count(), 0u) << tail;
  }
}

TEST(ReadFailures, TheSecondFormNotesAFailingFileAndGoesOn) {
  MemoryFiles files;
  files.files["A.LMP"] = two_tics(10);
  files.files["B.LMP"] = two_tics(20);
  files.files["C.LMP"] = two_tics(30);
  files.unreadable_byte["B.LMP"] = 13;
  const Ran ran = run_on({"--tics", "a", "b", "missing", "c"}, files);
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.output, crlf("File Name   : A.LMP\n"
                             "     1 1   10    0      0\n"
                             "     2 1    0    0      0\n"
                             "\n"
                             "Error       : B.LMP: Input/output error\n"
                             "\n"
                             "Error       : MISSING.LMP: No such file or directory\n"
                             "\n"
                             "File Name   : C.LMP\n"
                             "     1 1   30    0      0\n"
                             "     2 1    0    0      0\n"));
  EXPECT_EQ(ran.errors,
            "veldrix: B.LMP: Input/output error\n"
            "veldrix: MISSING.LMP: No such file or directory\n");
}

// A statistics read that fails leaves nothing of the demo but its note, in its place: the
// figures are read before the report is printed. The next file is reported all the same and the
// trailer closes the run.
TEST(ReadFailures, AStatisticsReadThatFailsLeavesOnlyTheNote) {
  MemoryFiles files;
  Bytes long_demo = classic_header(109);
  for (int tic = 0; tic < 20000; ++tic) long_demo += short_record(25, 0, 0);
  long_demo += end_marker_byte;
  files.files["LONG.LMP"] = long_demo;
  files.files["C.LMP"] = two_tics(30);
  // The report reads the header and the last 16 KiB; the statistics read every byte.
  files.unreadable_byte["LONG.LMP"] = 40000;
  const Ran ran = run_on({"--stats", "long", "c"}, files);
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(
      ran.output.find("Error       : LONG.LMP: Input/output error\r\n\r\nFile Name   : C.LMP,"), 0u)
      << ran.output;
  EXPECT_TRUE(ran.output.ends_with(trailer));
  EXPECT_EQ(ran.errors, "veldrix: LONG.LMP: Input/output error\n");
}

}  // namespace
}  // namespace veldrix::app
