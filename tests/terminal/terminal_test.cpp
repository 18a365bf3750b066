// The screen destination in a real terminal: veldrix runs in a tmux pane and the captured rows
// are compared with the screen it must show. Rows are captured with their trailing blanks kept
// (report lines 3, 4 and 9 end in a blank), so every comparison is exact, blanks included.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/process.hpp"
#include "support/expected_output.hpp"
#include "support/footer_builder.hpp"
#include "terminal/terminal_session.hpp"

namespace veldrix::testing {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::string>;

// The lines of a redirected stream, each of which must end in the bytes 13 10.
Rows stream_lines(const std::string& bytes) {
  Rows lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "stream does not end in a line end: " << bytes.substr(start);
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

Rows concat(Rows rows, const Rows& more) {
  rows.insert(rows.end(), more.begin(), more.end());
  return rows;
}

const Rows usage_rows = stream_lines(usage_screen);

// The report on the bundled FD1DEMO1.LMP, with the trailer.
const Rows sample_report = concat(
    {
        "File Name   : FD1DEMO1.LMP,   Version      : 109",
        "Game        : Doom, or Doom 2",
        "Episode     : 1 ",
        "Mission     : 4 ",
        "Skill Level : 4 - Ultra-Violence.",
        "-NoMonsters : No",
        "-Respawn    : No",
        "-Fast       : No",
        "# of Players: 1 ",
        "Perspective : 1 - Green",
        "Duration    : 1531 (Game Tics), 0:44 (Minutes)",
    },
    stream_lines(trailer));

// Report line 1 is 36 characters plus the name: 56 characters make it 92, 44 make it exactly 80.
constexpr const char* long_name = "FREEDOOM_PHASE_ONE_E1M4_ULTRA_VIOLENCE_SPEEDRUN_DEMO.LMP";
const Rows long_name_line = {
    "File Name   : FREEDOOM_PHASE_ONE_E1M4_ULTRA_VIOLENCE_SPEEDRUN_DEMO.LMP,   Versio",
    "n      : 109",
};
constexpr const char* row_filling_name = "FREEDOOM_E1M4_ULTRA_VIOLENCE_SPEED_DEMO1.LMP";
const Rows row_filling_line = {
    "File Name   : FREEDOOM_E1M4_ULTRA_VIOLENCE_SPEED_DEMO1.LMP,   Version      : 109",
};

// The sample report with its line 1 replaced by the given rows.
Rows report_with_first_line(const Rows& first_line) {
  return concat(first_line, Rows(sample_report.begin() + 1, sample_report.end()));
}

Rows with_trap_line(const std::string& name) {
  return stream_lines(trap_for(name));
}

// What a missing file shows on the terminal: the diagnostic from standard error, then the trap.
Rows missing_file_screen(const std::string& shown_name) {
  return concat({"veldrix: " + shown_name + ": No such file or directory"},
                with_trap_line(shown_name));
}

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(fs::path(VELDRIX_EXAMPLES) / "FD1DEMO1.LMP", folder() / "FD1DEMO1.LMP");
  }

  const fs::path& folder() const { return scratch_.path(); }

  PaneCapture run(const std::vector<std::string>& args, int columns = 80,
                  const std::string& before = "", const std::string& redirections = "") const {
    return run_in_terminal({.columns = columns,
                            .directory = folder(),
                            .args = args,
                            .before = before,
                            .redirections = redirections});
  }

  // The run with standard output and standard error redirected to files in a pane of the given
  // width; returns the lines of standard output's file.
  Rows run_to_stream(const std::vector<std::string>& args, int columns = 80) const {
    const PaneCapture capture = run(args, columns, "", ">stream.out 2>stream.err");
    EXPECT_TRUE(capture.rows.empty()) << "a redirected run showed rows on the screen";
    return stream_lines(read_file(folder() / "stream.out"));
  }

  void copy_sample_as(const std::string& name) const {
    fs::copy_file(folder() / "FD1DEMO1.LMP", folder() / name);
  }

 private:
  ScratchFolder scratch_;
};

TEST_F(TerminalTest, ReportOnTheScreenReadsAsTheRedirectedReport) {
  const PaneCapture screen = run({"FD1DEMO1"});
  EXPECT_EQ(screen.status, 0);
  EXPECT_EQ(screen.rows, sample_report);
  EXPECT_EQ(run_to_stream({"FD1DEMO1"}), screen.rows);
}

TEST_F(TerminalTest, UsageScreenAndFailureWithTheirExitStatus) {
  struct Case {
    std::vector<std::string> args;
    int status;
    Rows screen;
  };
  const Case cases[] = {
      {{}, 0, usage_rows},
      {{"/?"}, 0, usage_rows},
      {{"NOSUCH"}, 1, missing_file_screen("NOSUCH.LMP")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(no argument)" : c.args[0]);
    const PaneCapture screen = run(c.args);
    EXPECT_EQ(screen.status, c.status);
    EXPECT_EQ(screen.rows, c.screen);
  }
}

// A line longer than the row fills it completely and goes on at column 1 of the next row; a line
// that fills a row exactly and then ends takes that one row, with no empty row after it.
TEST_F(TerminalTest, LongLineWrapsAtTheWidthAndAFullRowTakesOneRow) {
  struct Case {
    std::string name;
    Rows first_line;
  };
  const Case cases[] = {{long_name, long_name_line}, {row_filling_name, row_filling_line}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    copy_sample_as(c.name);
    const PaneCapture screen = run({c.name});
    EXPECT_EQ(screen.status, 0);
    EXPECT_EQ(screen.rows, report_with_first_line(c.first_line));
    EXPECT_EQ(screen.joined, screen.rows) << "the terminal wrapped a row, not the tool";
  }
}

// At 40 columns the duration line's last item moves to the next row whole, while line 1 (one item)
// and the credit line wrap inside; a line of exactly 40 characters takes one row. Every break is
// the tool's own line end: none of them is the terminal's wrap.
TEST_F(TerminalTest, NarrowTerminalSetsTheWidth) {
  const Rows lines_2_to_10(sample_report.begin() + 1, sample_report.begin() + 10);
  const Rows expected =
      concat(concat({"File Name   : FD1DEMO1.LMP,   Version   ", "   : 109"}, lines_2_to_10),
             {
                 "Duration    : 1531 (Game Tics), 0:44",
                 " (Minutes)",
                 " == ",
                 printed_credit,
                 "Use /? for a list of Command-Line option",
                 "s",
             });
  const PaneCapture screen = run({"FD1DEMO1"}, 40);
  EXPECT_EQ(screen.status, 0);
  EXPECT_EQ(screen.rows, expected);
  EXPECT_EQ(screen.joined, expected);
}

// The pane is 40 columns wide but its terminal reports 0 columns, which counts as 80: the tool
// breaks line 1 after 80 characters and nowhere else, and the rest of the wrapping at 40 is the
// terminal's own (joined again in the capture).
TEST_F(TerminalTest, TerminalReportingNoColumnsCountsAsEighty) {
  copy_sample_as(long_name);
  const PaneCapture screen = run({long_name}, 40, "stty cols 0");
  EXPECT_EQ(screen.status, 0);
  EXPECT_EQ(screen.joined, report_with_first_line(long_name_line));
  const std::string wrapped_by_the_terminal = "Duration    : 1531 (Game Tics), 0:44 (Mi";
  EXPECT_NE(std::find(screen.rows.begin(), screen.rows.end(), wrapped_by_the_terminal),
            screen.rows.end());
}

// Redirected output is 80 columns wide whatever the terminal around it: the same bytes under a
// 40- and a 200-column terminal, standard error and input on the terminal or not.
TEST_F(TerminalTest, RedirectedOutputIsTheSameBytesInEveryTerminal) {
  std::string first;
  for (const int columns : {40, 200}) {
    for (const std::string redirections : {">stream.out", ">stream.out </dev/null 2>/dev/null"}) {
      SCOPED_TRACE(std::to_string(columns) + " columns, " + redirections);
      const PaneCapture screen = run({"FD1DEMO1"}, columns, "", redirections);
      EXPECT_EQ(screen.status, 0);
      EXPECT_TRUE(screen.rows.empty()) << "a redirected run showed rows on the screen";
      const std::string bytes = read_file(folder() / "stream.out");
      EXPECT_EQ(stream_lines(bytes), sample_report);
      if (first.empty()) first = bytes;
      EXPECT_EQ(bytes, first);
    }
  }
}

// Control characters in a file name show as ^X and bytes that are not UTF-8 as \xHH, so no escape
// sequence reaches the terminal; the redirected stream gets the bytes as printed. The name is
// upper-cased, so "\x1b[31m" arrives as "\x1b[31M" (which would delete rows if it got through).
TEST_F(TerminalTest, ControlCharactersInANameShowVisibly) {
  struct Case {
    std::string arg;
    std::string shown;
    std::string written;
  };
  const Case cases[] = {
      {"A\tB\x1b[31mC", "A^IB^[[31MC.LMP", "A\tB\x1b[31MC.LMP"},
      {"\x7f\xff\x01Z", "^?\\xFF^AZ.LMP", "\x7f\xff\x01Z.LMP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    const PaneCapture screen = run({c.arg});
    EXPECT_EQ(screen.status, 1);
    EXPECT_EQ(screen.rows, missing_file_screen(c.shown));
    EXPECT_EQ(screen.styled.find('\x1b'), std::string::npos) << screen.styled;
    EXPECT_EQ(run_to_stream({c.arg}), with_trap_line(c.written));
  }
}

// Control bytes inside a footer's command line reach neither the screen nor the stream raw: they
// show as blanks, and the report keeps its rows.
TEST_F(TerminalTest, ControlBytesInTheFooterShowAsBlanks) {
  const std::string demo = read_file(folder() / "FD1DEMO1.LMP");
  write_file(folder() / "FOOTER.LMP",
             demo + dsda_footer("dsda-doom 0.25.6\n",
                                "-iwad \"freedoom1.wad\"\x1b[31m -skill\t4\r\n-fast\x07 "));
  const Rows footer_lines = {
      "Recorded by : dsda-doom 0.25.6",
      "Command line: -iwad \"freedoom1.wad\" [31m -skill 4  -fast",
  };
  const Rows report = concat(concat({"File Name   : FOOTER.LMP,   Version      : 109"},
                                    Rows(sample_report.begin() + 1, sample_report.begin() + 11)),
                             concat(footer_lines, stream_lines(trailer)));
  const PaneCapture screen = run({"footer"});
  EXPECT_EQ(screen.status, 0);
  EXPECT_EQ(screen.rows, report);
  EXPECT_EQ(screen.styled.find('\x1b'), std::string::npos) << screen.styled;
  EXPECT_EQ(run_to_stream({"footer"}), report);
}

}  // namespace
}  // namespace veldrix::testing
