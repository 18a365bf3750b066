#include "app/driver.hpp"

#include <gtest/gtest.h>

#include "app/run_end.hpp"
#include "support/expected_output.hpp"
#include "support/memory_files.hpp"
#include "support/string_sink.hpp"

namespace veldrix::app {
namespace {

using testing::demo_bytes;
using testing::header_bytes;
using testing::MemoryFiles;
using testing::StringSink;
using testing::unix_lines;

using testing::plain_report;
using testing::printed_version;
using testing::trailer;
using testing::trap_for;
using testing::usage_screen;

struct RunOutcome {
  int status;
  std::string output;
  std::string errors;  // what the run told on standard error
};

// A run on tail; output_failure makes every write of the output fail with that reason.
RunOutcome run_on(std::string_view tail, MemoryFiles& files,
                  std::optional<std::string> output_failure = std::nullopt) {
  StringSink sink;
  sink.failure = std::move(output_failure);
  StringSink errors;
  int status = -1;
  {
    console::ConsoleWriter writer(console::Destination::stream, 80, sink);
    status = run(tail, writer, files, errors);
  }
  EXPECT_EQ(files.open_count(), 0u) << "a file was left open by: " << tail;
  return {status, sink.text, errors.text};
}

// A run of the program's arguments, such as the second form's; output_failure makes every write of
// the output fail with that reason, as a pipe's whose reader has gone when reader_gone.
RunOutcome run_arguments_on(std::span<const std::string> arguments, platform::FileAccess& files,
                            std::optional<std::string> output_failure = std::nullopt,
                            bool reader_gone = false) {
  StringSink sink;
  sink.failure = std::move(output_failure);
  sink.reader_gone = reader_gone;
  StringSink errors;
  int status = -1;
  {
    console::ConsoleWriter writer(console::Destination::stream, 80, sink);
    status = run_arguments(arguments, writer, files, errors);
  }
  return {status, sink.text, errors.text};
}

TEST(Driver, HelpRequestShowsTheUsageScreenOnly) {
  MemoryFiles files;
  for (const std::string_view tail : {"", "  ", "/?", "-?", "--help", "-H"}) {
    const RunOutcome result = run_on(tail, files);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, usage_screen);
    EXPECT_EQ(result.errors, "");
  }
  const RunOutcome version = run_on("--Version", files);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, printed_version + "\r\n");
  EXPECT_EQ(files.opens, 0u);
}

// Each failure tells its own reason on standard error, with the name as the trap shows it.
TEST(Driver, FailuresEndInTheTrapWithTheNameAsItStoodAndTellWhy) {
  MemoryFiles files;
  files.files["GAME.LMP"] = demo_bytes(header_bytes({109, 2, 1, 1, 0, 0, 0, 0, 0, 1}), 10);
  files.files["EMPTY.LMP"] = {};
  files.files["LATER.LMP"] = demo_bytes(header_bytes({203, 2, 1, 1, 0, 0, 0, 0, 0, 1}), 10);
  files.files["LOCKED.LMP"] = files.files["GAME.LMP"];
  files.read_only.insert("LOCKED.LMP");
  struct Case {
    std::string_view tail;
    std::string output;
    std::string reason;
  };
  const Case cases[] = {
      {"nofile", trap_for("NOFILE.LMP"), "NOFILE.LMP: No such file or directory"},
      {"/? GAME", trap_for("/? GAME.LMP"), "/? GAME.LMP: No such file or directory"},
      {"NOFILE -WARP 5", "NOFILE -WARP 5\r\n" + trap_for("NOFILE.LMP"),
       "NOFILE.LMP: No such file or directory"},
      {"GAME -WARP %", "GAME -WARP %\r\n" + trap_for("GAME"), "GAME: level text cannot be read"},
      {"GAME -VIEW -WARP %", "GAME -VIEW -WARP %\r\n" + trap_for("GAME -VIEW"),
       "GAME -VIEW: level text cannot be read"},
      {"GAME -WARP -5", "GAME -WARP -5\r\n" + trap_for("GAME.LMP"),
       "GAME.LMP: a negative level is no map"},
      {"GAME -WARP 33",
       "GAME -WARP 33\r\nError: Level number too high: 33\r\n\r\n" + std::string(usage_screen),
       "GAME: level 33 is higher than 32"},
      {"empty", trap_for("EMPTY.LMP"), "EMPTY.LMP: an empty file, not a demo"},
      {"locked -view", trap_for("LOCKED.LMP"), "LOCKED.LMP: Permission denied"},
      {"later -view", trap_for("LATER.LMP"),
       "LATER.LMP: unknown header format (version 203) cannot be rewritten"},
  };
  const testing::Bytes before = files.files["GAME.LMP"];
  for (const Case& c : cases) {
    const RunOutcome result = run_on(c.tail, files);
    EXPECT_EQ(result.status, 1) << c.tail;
    EXPECT_EQ(result.output, c.output) << c.tail;
    EXPECT_EQ(result.errors, "veldrix: " + c.reason + "\n") << c.tail;
  }
  EXPECT_EQ(files.files["GAME.LMP"], before);
  EXPECT_EQ(files.writes, 0u);
}

// x.lmp and X.LMP side by side: the name as typed is the file used; the report shows it
// upper-cased.
TEST(Driver, NameAsTypedIsLookedUpFirst) {
  MemoryFiles files;
  const testing::Bytes demo = demo_bytes(header_bytes({109, 2, 1, 3, 0, 0, 0, 0, 0, 1}), 4375);
  files.files["x.lmp"] = demo;
  files.files["X.LMP"] = demo;
  const RunOutcome result = run_on("x.lmp -warp 5", files);
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.output.starts_with("X.LMP -WARP 5\r\nFile Name   : X.LMP,")) << result.output;
  EXPECT_EQ(files.files["x.lmp"][3], 5);
  EXPECT_EQ(files.files["X.LMP"], demo);
  run_on("x -warp 7", files);  // x.LMP is not there: the upper-cased name is next
  EXPECT_EQ(files.files["X.LMP"][3], 7);
  EXPECT_EQ(files.files["x.lmp"][3], 5);
}

// Output the sink cannot take is a failure told on standard error; the rewrite stays done.
TEST(Driver, OutputThatCannotBeWrittenIsAFailure) {
  MemoryFiles files;
  files.files["DEMO1.LMP"] = demo_bytes(header_bytes({109, 2, 1, 3, 0, 0, 0, 0, 0, 1}), 4375);
  const std::string full = "No space left on device";
  struct Case {
    std::string_view tail;
    std::string errors;
  };
  const Case cases[] = {
      {"demo1", "veldrix: write error: " + full + "\n"},
      {"/?", "veldrix: write error: " + full + "\n"},
      {"--version", "veldrix: write error: " + full + "\n"},
      {"nofile",
       "veldrix: NOFILE.LMP: No such file or directory\nveldrix: write error: " + full + "\n"},
      {"demo1 -warp 9", "veldrix: write error: " + full + " (the header was rewritten)\n"},
  };
  for (const Case& c : cases) {
    const RunOutcome result = run_on(c.tail, files, full);
    EXPECT_EQ(result.status, 1) << c.tail;
    EXPECT_EQ(result.errors, c.errors) << c.tail;
  }
  EXPECT_EQ(files.files["DEMO1.LMP"][3], 9);
}

// The first write that fails ends the second form before its next demo; a pipe whose reader has
// gone ends any run quietly, the driver handing that end to main.
TEST(Driver, FailedWriteEndsTheRunAtTheNextDemo) {
  MemoryFiles files;
  for (int i = 0; i < 200; ++i) {
    files.files["many/D" + std::to_string(100 + i) + ".LMP"] =
        demo_bytes(header_bytes({109, 2, 1, 3, 0, 0, 0, 0, 0, 1}), 400);
  }
  files.files["DEMO1.LMP"] = files.files["many/D100.LMP"];
  const std::string full = "No space left on device";
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--json", "many"}, {"--stats", "--tics", "many"}}) {
    files.opens = 0;
    const RunOutcome told = run_arguments_on(arguments, files, full);
    EXPECT_EQ(told.status, 1) << arguments.front();
    EXPECT_EQ(told.errors, "veldrix: write error: " + full + "\n") << arguments.front();
    EXPECT_GT(files.opens, 0u);
    EXPECT_LT(files.opens, 100u) << arguments.front() << ": read on after the write failed";

    const RunOutcome quiet = run_arguments_on(arguments, files, "Broken pipe", true);
    EXPECT_EQ(quiet.status, exit_reader_gone) << arguments.front();
    EXPECT_EQ(quiet.errors, "") << arguments.front();
  }
  const std::vector<std::string> first_form = {"demo1", "-warp", "9"};
  const RunOutcome rewritten = run_arguments_on(first_form, files, "Broken pipe", true);
  EXPECT_EQ(rewritten.status, exit_reader_gone);
  EXPECT_EQ(rewritten.errors, "");
  EXPECT_EQ(files.files["DEMO1.LMP"][3], 9);
}

TEST(Driver, ReportIsFollowedByTheTrailer) {
  MemoryFiles files;
  files.files["DEMO1.LMP"] = demo_bytes(header_bytes({109, 2, 1, 3, 0, 0, 0, 0, 0, 1}), 4375);
  const RunOutcome result = run_on("demo1", files);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, plain_report + trailer);
}

TEST(Driver, RewriteComesBeforeTheReport) {
  MemoryFiles files;
  files.files["DEMO2.LMP"] = demo_bytes(header_bytes({109, 3, 1, 1, 0, 0, 1, 0, 0, 1}), 2065);
  files.files["COOP.LMP"] =
      demo_bytes(header_bytes({109, 4, 2, 5, 0, 0, 0, 0, 3, 1, 1, 1, 1}), 14700);
  const RunOutcome warp = run_on("demo2 -warp 12", files);
  EXPECT_EQ(warp.status, 0);
  EXPECT_TRUE(unix_lines(warp.output)
                  .starts_with("DEMO2 -WARP 12\nFile Name   : DEMO2.LMP,   Version      : "
                               "109\nGame        : Doom 2\n"
                               "Episode     : 1 \nMission     : 1 --> 12 \n"))
      << warp.output;
  const RunOutcome view = run_on("coop -view", files);
  EXPECT_NE(unix_lines(view.output).find("\nPerspective : 4 - Red --> 1 - Green\n"),
            std::string::npos)
      << view.output;
  EXPECT_EQ(files.files["DEMO2.LMP"][3], 12);
  EXPECT_EQ(files.files["COOP.LMP"][8], 0);
}

TEST(Driver, HeaderWithNoPlayerPresentFailsWithoutAReportLine) {
  MemoryFiles files;
  files.files["EMPTY.LMP"] = {};
  files.files["NOONE.LMP"] = demo_bytes(header_bytes({109, 2, 1, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0}), 0);
  const testing::Bytes before = files.files["NOONE.LMP"];
  EXPECT_EQ(run_on("empty", files).output, trap_for("EMPTY.LMP"));
  const RunOutcome refused = run_on("noone -view", files);
  EXPECT_EQ(refused.output, trap_for("NOONE.LMP"));
  EXPECT_EQ(refused.errors, "veldrix: NOONE.LMP: no player present in the header\n");
  EXPECT_EQ(files.files["NOONE.LMP"], before);
}

}  // namespace
}  // namespace veldrix::app

namespace veldrix::app {
namespace {

// A file access that breaks in a way no operation raises as a run failure.
class BrokenFiles final : public platform::FileAccess {
 public:
  explicit BrokenFiles(bool out_of_memory) : out_of_memory_(out_of_memory) {}

 private:
  Outcome<std::unique_ptr<platform::OpenFile>> open_file(const platform::FileName&,
                                                         platform::OpenMode) override {
    if (out_of_memory_) throw std::bad_alloc();
    throw std::logic_error("broken");
  }

  bool out_of_memory_;
};

TEST(Driver, UntrappedFailureIsReportedAndEndsWithStatusOne) {
  for (const bool out_of_memory : {true, false}) {
    BrokenFiles files(out_of_memory);
    testing::StringSink sink;
    testing::StringSink errors;
    int status = -1;
    {
      console::ConsoleWriter writer(console::Destination::stream, 80, sink);
      status = run("demo", writer, files, errors);
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(errors.text, out_of_memory ? "veldrix: DEMO.LMP: out of memory\n"
                                         : "veldrix: DEMO.LMP: internal error\n");
    EXPECT_EQ(sink.text, out_of_memory ? "\r\nOut of memory in module VELDRIX\r\n"
                                       : "\r\nInternal error in module VELDRIX\r\n");
  }
  // In the second form memory that runs out is the demo's failure, noted in its place, and the
  // output stays what the form prints (JSON Lines with --json); any other fault ends the run under
  // the program's name.
  for (const bool out_of_memory : {true, false}) {
    BrokenFiles files(out_of_memory);
    const std::vector<std::string> arguments = {"--stats", "demo"};
    const RunOutcome result = run_arguments_on(arguments, files);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors, out_of_memory ? "veldrix: DEMO.LMP: out of memory\n"
                                           : "veldrix: VELDRIX: internal error\n");
    EXPECT_EQ(result.output, out_of_memory ? "Error       : DEMO.LMP: out of memory\r\n" + trailer
                                           : "\r\nInternal error in module VELDRIX\r\n");
  }
  BrokenFiles files(true);
  const std::vector<std::string> json = {"--json", "demo"};
  const RunOutcome result = run_arguments_on(json, files);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors, "veldrix: DEMO.LMP: out of memory\n");
  EXPECT_EQ(result.output, "{\"file\":\"demo\",\"member\":null,\"error\":\"out of memory\"}\n");
}

// A read that fails while a demo's report and figures are being read leaves nothing of that demo
// but its note, whichever read it is; the demo after it prints as it prints alone.
TEST(Driver, SecondFormNotesAFailedReadInPlaceOfTheDemo) {
  MemoryFiles files;
  files.files["A.LMP"] = demo_bytes(header_bytes({109, 2, 1, 3, 0, 0, 0, 0, 0, 1}), 35);
  files.files["B.LMP"] = demo_bytes(header_bytes({109, 2, 1, 4, 0, 0, 0, 0, 0, 1}), 70);
  const std::vector<std::string> a_alone = {"--stats", "a"};
  ASSERT_EQ(run_arguments_on(a_alone, files).status, 0);
  const std::size_t reads_of_a = files.reads;
  const std::vector<std::string> b_alone = {"--stats", "b"};
  const std::string b_output = run_arguments_on(b_alone, files).output;
  // Its first bytes, then one reading of a small file in one read: each read is failed in turn
  // below.
  ASSERT_GE(reads_of_a, 2u);

  // The names are read in turn: A's first bytes and its reading come before anything of B.
  const std::vector<std::string> both = {"--stats", "a", "b"};
  for (std::size_t read = 0; read < reads_of_a; ++read) {
    SCOPED_TRACE(read);
    files.reads = 0;
    files.failing_read = read;
    const RunOutcome result = run_arguments_on(both, files);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors, "veldrix: A.LMP: Input/output error\n");
    EXPECT_EQ(result.output, "Error       : A.LMP: Input/output error\r\n\r\n" + b_output);
  }
}

}  // namespace
}  // namespace veldrix::app
