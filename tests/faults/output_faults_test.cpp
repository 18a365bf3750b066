// Standard output that takes nothing: the run still does its work on the file, then ends with
// status 1 and tells on standard error that its output was lost. A pipe whose reader has gone
// ends the run quietly, as it ends cat; a non-blocking pipe is waited for.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>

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
};

// A pipe whose reader went before the run began.
const BrokenOutput reader_gone = {
    "pipe with its reader gone",
    "pipe(my $r, my $w) or die; close $r; open(STDOUT, '>&', $w) or die; close $w;", ""};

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

// The first lines of text.
std::string read_lines_of(const std::string& text, int lines) {
  std::size_t end = 0;
  while (lines-- > 0 && end < text.size()) {
    const std::size_t line_feed = text.find('\n', end);
    end = line_feed == std::string::npos ? text.size() : line_feed + 1;
  }
  return text.substr(0, end);
}

// How a run whose reader went away ends: on POSIX by SIGPIPE, as cat ends; on Windows, which has
// no such signal, with status 1. Nothing is told either way.
void expect_quiet_end(const RunResult& result, const std::string& label) {
  if (testing_windows_build()) {
    EXPECT_EQ(result.status, 1) << label;
  } else {
    EXPECT_EQ(result.signal, SIGPIPE) << label;
  }
}

TEST(OutputFaults, ReaderThatWentEndsTheRunQuietlyAndTheRewriteStaysDone) {
  const std::string sample = read_file(fs::path(VELDRIX_EXAMPLES) / "FD1DEMO1.LMP");
  std::string warped = sample;
  warped[3] = 7;
  const ScratchFolder folder;
  write_file(folder.path() / "FD1DEMO1.LMP", sample);
  const RunSettings settings = with_output(reader_gone, folder.path());
  struct Case {
    std::vector<std::string> args;
    std::string errors;  // a failure of the run itself is still told
    std::string file_after;
  };
  for (const Case& c : {
           Case{{"fd1demo1"}, "", sample},
           Case{{"fd1demo1", "-WARP", "7"}, "", warped},
           Case{{"MISSING"}, "veldrix: MISSING.LMP: No such file or directory\n", warped},
           Case{{"--version"}, "", warped},
           Case{{"--json", "fd1demo1.lmp"}, "", warped},
       }) {
    const std::string label = c.args.front();
    const RunResult result = run_veldrix(c.args, settings);
    expect_quiet_end(result, label);
    EXPECT_EQ(result.errors, c.errors) << label;
    EXPECT_EQ(read_file(folder.path() / "FD1DEMO1.LMP"), c.file_after) << label;
  }
}

// The run's standard output is a pipe read by reader, which closes it when it returns.
RunResult run_into_pipe(const std::vector<std::string>& args, const fs::path& directory,
                        const std::function<void(int)>& reader, bool non_blocking = false) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return {};
  if (non_blocking) fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK);
  RunSettings settings{.directory = directory, .run_as = {}};
  settings.standard_output = ends[1];
  StartedRun run(args, settings);
  ::close(ends[1]);
  reader(ends[0]);
  ::close(ends[0]);
  return run.finish();
}

// Reads lines lines of text from fd, as head does.
std::string read_lines(int fd, int lines) {
  std::string text;
  char byte = 0;
  while (lines > 0 && ::read(fd, &byte, 1) == 1) {
    text += byte;
    if (byte == '\n') --lines;
  }
  return text;
}

// `veldrix --tics DEMO | head -3`, and `--json` over many demos into `head -1`: the run ends at
// its first write after the reader went, reading no demo after it (an empty file last in the
// folder would be told on standard error).
TEST(OutputFaults, ReaderThatTookItsLinesEndsTheRunAtTheNextWrite) {
  const std::string sample = read_file(fs::path(VELDRIX_EXAMPLES) / "FD2DEMO2.LMP");
  const ScratchFolder folder;
  write_file(folder.path() / "FD2DEMO2.LMP", sample);
  fs::create_directory(folder.path() / "many");
  for (int i = 0; i < 400; ++i) {
    write_file(folder.path() / "many" / ("D" + std::to_string(1000 + i) + ".LMP"), sample);
  }
  write_file(folder.path() / "many" / "ZZ.LMP", "");

  std::string head;
  const RunResult tics = run_into_pipe({"--tics", "fd2demo2.lmp"}, folder.path(),
                                       [&](int fd) { head = read_lines(fd, 3); });
  expect_quiet_end(tics, "--tics");
  EXPECT_EQ(tics.errors, "");
  EXPECT_EQ(head, read_lines_of(run_veldrix({"--tics", "fd2demo2.lmp"},
                                            {.directory = folder.path(), .run_as = {}})
                                    .output,
                                3));

  const RunResult json =
      run_into_pipe({"--json", "many"}, folder.path(), [&](int fd) { head = read_lines(fd, 1); });
  expect_quiet_end(json, "--json");
  EXPECT_EQ(json.errors, "");
  EXPECT_TRUE(head.starts_with("{\"file\":\"many/D1000.LMP\"")) << head;
}

// A non-blocking pipe that is full is waited on: a slow reader gets every byte.
TEST(OutputFaults, NonBlockingPipeIsWaitedForAndGetsEveryByte) {
  const std::string sample = read_file(fs::path(VELDRIX_EXAMPLES) / "FD2DEMO2.LMP");
  const ScratchFolder folder;
  write_file(folder.path() / "FD2DEMO2.LMP", sample);
  const RunResult whole =
      run_veldrix({"--tics", "fd2demo2.lmp"}, {.directory = folder.path(), .run_as = {}});
  ASSERT_GT(whole.output.size(), std::size_t{2 * 65536});
  std::string got;
  const RunResult result = run_into_pipe(
      {"--tics", "fd2demo2.lmp"}, folder.path(),
      [&](int fd) {
        char chunk[4096];
        for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) {
          got.append(chunk, static_cast<std::size_t>(n));
          if (got.size() < 65536 + 8192) poll(nullptr, 0, 20);  // slow while the pipe fills
        }
      },
      true);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(got, whole.output);
}

}  // namespace
}  // namespace veldrix::testing
