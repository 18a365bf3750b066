/*
 * Runs the program under test as a child process and hands back its exit status, signal and
 * printed bytes. A run is spawned on construction with its output sent to files in a scratch
 * folder of its own, and finishing it waits for the child and then reads those files. Files rather
 * than pipes mean a child that prints a lot never blocks on a reader.
 */
#include "e2e/process.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace veldrix::testing {

namespace fs = std::filesystem;

// The variable is split at blanks, so "wine veldrix.exe" gives two words, a launcher and its
// program; quotes are not understood. Unset or empty, it yields the built binary.
std::vector<std::string> veldrix_command() {
  std::vector<std::string> words;
  if (const char* under_test = std::getenv("VELDRIX_UNDER_TEST"); under_test && *under_test) {
    std::istringstream split(under_test);
    for (std::string word; split >> word;) words.push_back(word);
  } else {
    words.push_back(VELDRIX_BINARY);
  }
  return words;
}

// Looks at the last word, since a launcher may stand before the program.
bool testing_windows_build() {
  return veldrix_command().back().ends_with(".exe");
}

StartedRun::StartedRun(const std::vector<std::string>& args, const RunSettings& settings) {
  std::vector<std::string> words = settings.run_as;
  std::vector<std::string> command = veldrix_command();
  if (!settings.run_as.empty() && command.size() == 1) {
    // Another user may not reach the build folder (a checkout under /root, say): run a copy.
    const fs::path copy = capture_.path() / fs::path(command.front()).filename();
    fs::copy_file(command.front(), copy);
    command.front() = copy.string();
  }
  words.insert(words.end(), command.begin(), command.end());
  words.insert(words.end(), args.begin(), args.end());
  // These pointers reach into the strings of `words`, which must not change or grow until the
  // spawn is done.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const fs::path output_path = capture_.path() / "stdout";
  const fs::path errors_path = capture_.path() / "stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (settings.standard_input >= 0) {
    posix_spawn_file_actions_adddup2(&actions, settings.standard_input, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  if (settings.standard_output >= 0) {
    posix_spawn_file_actions_adddup2(&actions, settings.standard_output, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0666);
  }
  posix_spawn_file_actions_addopen(&actions, 2, errors_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0666);
  // File actions run in the order added, so the child changes folder only after its streams are
  // open.
  posix_spawn_file_actions_addchdir_np(&actions, fs::absolute(settings.directory).c_str());

  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns its error number instead of setting errno.
  if (spawned != 0) throw std::runtime_error("cannot start " + words[0]);
  child_ = child;
}

StartedRun::~StartedRun() {
  if (child_ > 0) finish();
}

RunResult StartedRun::finish() {
  int wait_status = 0;
  while (waitpid(child_, &wait_status, 0) < 0 && errno == EINTR) {
  }
  // Marks the child as reaped, so the destructor does not wait for it a second time.
  child_ = -1;
  RunResult result;
  // A child ended by signal 11 gives status -1 and signal 11; one that exits with 1 gives status 1
  // and signal 0.
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  result.signal = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
  result.output = read_file(capture_.path() / "stdout");
  result.errors = read_file(capture_.path() / "stderr");
  return result;
}

RunResult run_veldrix(const std::vector<std::string>& args, const RunSettings& settings) {
  return StartedRun(args, settings).finish();
}

ScratchFolder::ScratchFolder() {
  std::string pattern = (fs::temp_directory_path() / "veldrix-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
  path_ = pattern;
  // mkdtemp gives access to the owner alone; a run under another user must also enter and read.
  fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
}

ScratchFolder::~ScratchFolder() {
  // The error code form keeps a failed removal from throwing out of a destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

// A file that cannot be opened reads as empty, as does "stdout" when the caller supplied its own
// descriptor.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace veldrix::testing
