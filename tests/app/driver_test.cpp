#include "app/driver.hpp"

#include <gtest/gtest.h>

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
using testing::trailer;
using testing::trap_for;
using testing::usage_screen;

struct RunOutcome {
  int status;
  std::string output;
};

RunOutcome run_on(std::string_view tail, MemoryFiles& files) {
  StringSink sink;
  int status = -1;
  {
    console::ConsoleWriter writer(console::Destination::stream, 80, sink);
    status = run(tail, writer, files);
  }
  EXPECT_EQ(files.open_count(), 0u) << "a file was left open by: " << tail;
  return {status, sink.text};
}

TEST(Driver, HelpRequestShowsTheUsageScreenOnly) {
  MemoryFiles files;
  for (const std::string_view tail : {"", "  ", "/?", "-?"}) {
    const RunOutcome result = run_on(tail, files);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, usage_screen);
  }
  EXPECT_EQ(files.opens, 0u);
}

TEST(Driver, FailuresEndInTheTrapWithTheNameAsItStood) {
  MemoryFiles files;
  files.files["GAME.LMP"] = demo_bytes(header_bytes({109, 2, 1, 1, 0, 0, 0, 0, 0, 1}), 10);
  const std::pair<std::string_view, std::string> cases[] = {
      {"nofile", trap_for("NOFILE.LMP")},
      {"/? GAME", trap_for("/? GAME.LMP")},
      {"NOFILE -WARP 5", "NOFILE -WARP 5\r\n" + trap_for("NOFILE.LMP")},
      {"GAME -WARP %", "GAME -WARP %\r\n" + trap_for("GAME")},
      {"GAME -WARP -5", "GAME -WARP -5\r\n" + trap_for("GAME.LMP")},
      {"GAME -WARP 33",
       "GAME -WARP 33\r\nError: Level number too high: 33\r\n\r\n" + std::string(usage_screen)},
  };
  const testing::Bytes before = files.files["GAME.LMP"];
  for (const auto& [tail, output] : cases) {
    const RunOutcome result = run_on(tail, files);
    EXPECT_EQ(result.status, 1) << tail;
    EXPECT_EQ(result.output, output) << tail;
  }
  EXPECT_EQ(files.files["GAME.LMP"], before);
  EXPECT_EQ(files.writes, 0u);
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
  EXPECT_EQ(run_on("noone -view", files).output, trap_for("NOONE.LMP"));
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
  std::optional<platform::FileHandle> open_file(const std::string&, platform::OpenMode) override {
    if (out_of_memory_) throw std::bad_alloc();
    throw std::logic_error("broken");
  }
  std::optional<std::size_t> read_at(platform::FileHandle, std::uint64_t,
                                     std::span<std::uint8_t>) override {
    return std::nullopt;
  }
  std::optional<std::uint64_t> file_length(platform::FileHandle) override { return std::nullopt; }
  bool write_at(platform::FileHandle, std::uint64_t, std::span<const std::uint8_t>) override {
    return false;
  }
  bool close_file(platform::FileHandle) override { return false; }

 private:
  bool out_of_memory_;
};

TEST(Driver, UntrappedFailureIsReportedAndEndsWithStatusOne) {
  for (const bool out_of_memory : {true, false}) {
    BrokenFiles files(out_of_memory);
    testing::StringSink sink;
    int status = -1;
    {
      console::ConsoleWriter writer(console::Destination::stream, 80, sink);
      status = run("demo", writer, files);
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(sink.text, out_of_memory ? "\r\nOut of memory in module VELDRIX\r\n"
                                       : "\r\nInternal error in module VELDRIX\r\n");
  }
}

}  // namespace
}  // namespace veldrix::app
