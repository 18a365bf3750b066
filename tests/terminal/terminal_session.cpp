#include "terminal/terminal_session.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "e2e/process.hpp"

extern char** environ;

namespace veldrix::testing {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto command_limit = 10s;  // one tmux command
constexpr auto run_limit = 20s;      // veldrix, from the pane's start to its end
constexpr auto poll_interval = 50ms;
constexpr std::string_view session_name = "veldrix";

// What the pane runs, as sh -c SCRIPT sh SOCKET VELDRIX ARGS...: the shell runs veldrix, then lets
// go of the terminal and waits until tmux has read everything and marked the pane dead, and only
// then exits with veldrix's status, which tmux gives as the pane's exit status.
// Letting veldrix itself be the pane's process loses that status now and then: tmux updates the
// login records when the terminal closes, through a helper that it waits for with SIGCHLD at
// its default, and an exit signal falling into that moment is dropped (the pane shows dead, the
// status never comes). Keeping the terminal open past the exit instead makes tmux close the pane
// on the signal, possibly before it has read veldrix's last output.
// Closing the pane's terminal hangs up the shell, which therefore ignores the hangup; it stops
// waiting when the server is gone, and after ten seconds at the most.
constexpr std::string_view pane_script_text = R"sh(sock=$1; shift
BEFORE
"$@" REDIRECTIONS
status=$?
trap '' HUP
exec </dev/null >/dev/null 2>&1
tries=0
while dead=$(tmux -S "$sock" display-message -p -t SESSION '#{pane_dead}') &&
      [ "$dead" != 1 ] && [ $tries -lt 1000 ]; do
  sleep 0.01; tries=$((tries + 1))
done
exit $status
)sh";

std::string pane_script(const TerminalRun& run) {
  std::string script(pane_script_text);
  const auto fill = [&](std::string_view placeholder, std::string_view text) {
    script.replace(script.find(placeholder), placeholder.size(), text);
  };
  fill("BEFORE", run.before);
  fill("REDIRECTIONS", run.redirections);
  fill("SESSION", session_name);
  return script;
}

struct CommandResult {
  int status = -1;
  std::string output;
  std::string errors;
};

std::string command_text(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// The environment of this test without the variables that tie tmux to a terminal it runs in.
std::vector<char*> clean_environment() {
  std::vector<char*> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string_view entry(*variable);
    if (entry.starts_with("TMUX=") || entry.starts_with("TMUX_PANE=")) continue;
    variables.push_back(*variable);
  }
  variables.push_back(nullptr);
  return variables;
}

// Runs a command with standard input from /dev/null and its output in files of folder; a
// command still running after limit is killed and reported.
CommandResult run_command(std::vector<std::string> words, const fs::path& folder,
                          Clock::duration limit) {
  const fs::path output_path = folder / "command.out";
  const fs::path errors_path = folder / "command.err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, errors_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<char*> environment = clean_environment();

  pid_t child = 0;
  const int spawned =
      posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environment.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned == ENOENT) {
    throw std::runtime_error(words[0] + " is not installed: these tests need it (apt-get install " +
                             words[0] + ")");
  }
  if (spawned != 0) {
    throw std::runtime_error("cannot start " + words[0] + ": " + std::strerror(spawned));
  }

  const Clock::time_point deadline = Clock::now() + limit;
  int wait_status = 0;
  while (true) {
    const pid_t ended = waitpid(child, &wait_status, WNOHANG);
    if (ended == child) break;
    if (ended < 0 && errno != EINTR) throw std::runtime_error("lost " + command_text(words));
    if (Clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &wait_status, 0);
      throw std::runtime_error("no answer in time from " + command_text(words));
    }
    std::this_thread::sleep_for(5ms);
  }
  CommandResult result;
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  result.output = read_file(output_path);
  result.errors = read_file(errors_path);
  return result;
}

// One tmux server of its own: its socket and configuration live in a scratch folder, and it is
// stopped when the object goes.
class TmuxServer {
 public:
  explicit TmuxServer(const fs::path& folder) : folder_(folder), socket_(folder / "tmux.sock") {
    // remain-on-exit is set here, before the pane starts, so that a fast exit cannot race it;
    // an empty remain-on-exit-format keeps the dead-pane message from scrolling the screen.
    write_file(folder / "tmux.conf",
               "set -g remain-on-exit on\n"
               "set -g remain-on-exit-format ''\n"
               "set -g status off\n"
               "set -g history-limit 0\n"
               "set -g default-shell /bin/sh\n");
  }
  TmuxServer(const TmuxServer&) = delete;
  TmuxServer& operator=(const TmuxServer&) = delete;

  ~TmuxServer() {
    try {
      call({"kill-server"});
    } catch (...) {
    }
    std::error_code ignored;
    fs::remove(socket_, ignored);
  }

  const fs::path& socket() const { return socket_; }

  CommandResult call(const std::vector<std::string>& words) const {
    std::vector<std::string> command = {"tmux", "-S", socket_.string(), "-f",
                                        (folder_ / "tmux.conf").string()};
    command.insert(command.end(), words.begin(), words.end());
    return run_command(command, folder_, command_limit);
  }

  std::string call_checked(const std::vector<std::string>& words) const {
    const CommandResult result = call(words);
    if (result.status != 0) {
      throw std::runtime_error("tmux " + command_text(words) + " failed: " + result.errors);
    }
    return result.output;
  }

 private:
  fs::path folder_;
  fs::path socket_;
};

std::vector<std::string> screen_rows(const std::string& capture) {
  std::vector<std::string> rows;
  std::size_t start = 0;
  while (start < capture.size()) {
    std::size_t end = capture.find('\n', start);
    if (end == std::string::npos) end = capture.size();
    rows.push_back(capture.substr(start, end - start));
    start = end + 1;
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

// Waits until the pane's process has ended and its exit status is known; returns that status.
// Until the pane exists the query fails, which counts as not ended yet.
int wait_for_dead_pane(const TmuxServer& server) {
  const std::string target(session_name);
  const Clock::time_point deadline = Clock::now() + run_limit;
  CommandResult state;
  while (Clock::now() <= deadline) {
    state = server.call({"display-message", "-p", "-t", target,
                         "#{pane_dead}:#{pane_dead_status}:#{pane_dead_signal}"});
    // The answer is "dead:status:signal"; a status or a signal follows once the pane has ended.
    if (state.status == 0 && state.output.starts_with("1:")) {
      const std::size_t colon = state.output.find(':', 2);
      const std::string status = state.output.substr(2, colon - 2);
      const std::string signal = colon == std::string::npos ? "" : state.output.substr(colon + 1);
      if (!status.empty()) return std::stoi(status);
      if (signal.size() > 1) throw std::runtime_error("veldrix was ended by signal " + signal);
    }
    std::this_thread::sleep_for(poll_interval);
  }
  throw std::runtime_error("veldrix did not end in the terminal in time; the pane's state: " +
                           state.output + state.errors);
}

}  // namespace

PaneCapture run_in_terminal(const TerminalRun& run) {
  const ScratchFolder scratch;
  const TmuxServer server(scratch.path());
  std::vector<std::string> start = {"new-session",
                                    "-d",
                                    "-s",
                                    std::string(session_name),
                                    "-x",
                                    std::to_string(run.columns),
                                    "-y",
                                    std::to_string(run.rows),
                                    "-c",
                                    fs::absolute(run.directory).string(),
                                    "/bin/sh",
                                    "-c",
                                    pane_script(run),
                                    "sh",
                                    server.socket().string(),
                                    VELDRIX_BINARY};
  start.insert(start.end(), run.args.begin(), run.args.end());
  server.call_checked(start);

  PaneCapture capture;
  capture.status = wait_for_dead_pane(server);
  const std::string target(session_name);
  capture.rows = screen_rows(server.call_checked({"capture-pane", "-p", "-N", "-t", target}));
  capture.joined = screen_rows(server.call_checked({"capture-pane", "-p", "-J", "-t", target}));
  capture.styled = server.call_checked({"capture-pane", "-p", "-e", "-t", target});
  return capture;
}

}  // namespace veldrix::testing
