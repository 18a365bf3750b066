/*
 * Runs a program as a child process and does the file, folder and path work that goes with it.
 * run_program prepares arguments, environment and redirected streams, forks, learns through a pipe
 * whether the exec worked, then polls until the child ends or its time runs out. System errors
 * come back as a RunFailure with the error's text where the caller needs the reason, and as an
 * empty optional where a plain miss is enough. The functions keep no state between calls, but they
 * do read the process's environment.
 */
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>

#include "common/ascii_case.hpp"
#include "platform/process.hpp"

extern char** environ;

namespace veldrix::platform {

namespace {

std::string error_text(int error) {
  char buffer[256];
  // The GNU strerror_r gives back its text, the POSIX one fills the buffer.
  const auto result = strerror_r(error, buffer, sizeof buffer);
  if constexpr (std::is_same_v<decltype(result), int>) {
    return buffer;
  } else {
    return result;
  }
}

RunFailure failure(FailureKind kind, int error) {
  return RunFailure{kind, error_text(error)};
}

// Every variable of this process's environment, with those of the run set on top, as NAME=VALUE.
std::vector<std::string> environment_of(const ProgramRun& run) {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string_view text(*entry);
    const std::size_t equals = text.find('=');
    // An entry without an equals sign has no name to file it under and is left out. The split is
    // at the first sign, so A=b=c gives the name A and the value b=c.
    if (equals == std::string_view::npos) continue;
    variables[std::string(text.substr(0, equals))] = std::string(text.substr(equals + 1));
  }
  // Runs after the inherited variables are in the map, so a name present in both ends up once,
  // with the run's value.
  for (const auto& [name, value] : run.environment) variables[name] = value;
  std::vector<std::string> entries;
  entries.reserve(variables.size());
  for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
  return entries;
}

int open_output(const std::string& path) {
  // An existing file is emptied, and a new one can be read and written by its owner alone. The
  // descriptor closes on exec, so the program sees the file only through the stream it is
  // duplicated onto.
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

}  // namespace

Outcome<ProgramEnd> run_program(const ProgramRun& run) {
  // Everything the child needs is made before it is forked: after fork it only calls what is
  // safe in a copy of a process with threads.
  std::vector<std::string> words{run.program};
  words.insert(words.end(), run.arguments.begin(), run.arguments.end());
  std::vector<char*> argv;
  // argv points into the strings of words, and envp likewise into variables, so neither vector may
  // change or go away before the exec.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables = environment_of(run);
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int output = open_output(run.output_file);
  const int errors = open_output(run.error_file);
  const int open_error = errno;
  const auto close_all = [&] {
    // Skips descriptors that never opened, so it also serves when only some of the three opens
    // succeeded.
    for (const int descriptor : {input, output, errors}) {
      if (descriptor >= 0) ::close(descriptor);
    }
  };
  if (input < 0 || output < 0 || errors < 0) {
    close_all();
    return failure(FailureKind::open_failed, open_error);
  }
  // A pipe closed on exec tells the parent why an exec failed.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    // Saved first, because the close calls that follow can overwrite errno.
    const int error = errno;
    close_all();
    return failure(FailureKind::open_failed, error);
  }
  const pid_t child = ::fork();
  if (child < 0) {
    const int error = errno;
    close_all();
    ::close(report[0]);
    ::close(report[1]);
    return failure(FailureKind::open_failed, error);
  }
  // Both child and parent call setpgid, so the group exists whichever of them runs first. The
  // descriptors made by dup2 lack the close-on-exec flag and stay open in the program.
  if (child == 0) {
    // A group of its own, so that the time limit ends whatever the program starts too.
    ::setpgid(0, 0);
    ::dup2(input, STDIN_FILENO);
    ::dup2(output, STDOUT_FILENO);
    ::dup2(errors, STDERR_FILENO);
    // execve returns only on failure, so the lines below run when either the folder change or the
    // exec failed, and errno belongs to the one that did.
    if (::chdir(run.folder.c_str()) == 0) ::execve(argv[0], argv.data(), envp.data());
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(report[1], &error, sizeof error);
    ::_exit(127);
  }
  ::setpgid(child, child);
  // The parent must also give up its write end of the pipe before reading. While it held one, the
  // read would never reach end of file after a successful exec.
  close_all();
  ::close(report[1]);
  int exec_error = 0;
  ssize_t got;
  do {
    got = ::read(report[0], &exec_error, sizeof exec_error);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  // A whole int means the child reported an error and is about to exit, so it is reaped here and
  // the call fails. After a successful exec the pipe closes unwritten and the read gives 0.
  if (got == static_cast<ssize_t>(sizeof exec_error)) {
    int status;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return failure(FailureKind::open_failed, exec_error);
  }

  // Waits in short naps, a millisecond at first and at most ten: an engine's play lasts a
  // fraction of a second.
  const auto deadline = std::chrono::steady_clock::now() + run.time_limit;
  auto nap = std::chrono::microseconds(500);
  ProgramEnd end;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) {
      // A program ended by a signal gets 128 plus the signal's number, as shells do: SIGKILL,
      // which is 9, gives 137.
      end.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    // The child's status can't be had, so 127 stands in for it rather than looping until the
    // deadline.
    if (done < 0 && errno != EINTR) {
      end.exit_code = 127;
      break;
    }
    // Checked after waitpid, so a program already found ended is not marked as timed out, even
    // when the deadline has passed.
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(-child, SIGKILL);
      ::kill(child, SIGKILL);
      while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      end.timed_out = true;
      end.exit_code = 128 + SIGKILL;
      break;
    }
    std::this_thread::sleep_for(nap);
    // The naps run 0.5, 1, 2, 4 and 8 milliseconds, then stay at 10. A short run is noticed
    // quickly and a long one costs few wakeups.
    nap = std::min(nap * 2, std::chrono::microseconds(10000));
  }
  // What the program left running in its group goes with it.
  ::kill(-child, SIGKILL);
  return end;
}

Outcome<std::string> make_private_folder(std::string_view prefix) {
  const std::optional<std::string> temporary = environment_variable("TMPDIR");
  // An empty TMPDIR counts as unset. With the prefix job- and no TMPDIR, the pattern is
  // /tmp/job-XXXXXX.
  std::string pattern = joined_path(temporary && !temporary->empty() ? *temporary : "/tmp",
                                    std::string(prefix) + "XXXXXX");
  // mkdtemp writes the chosen name over the six X characters in place, so pattern then holds the
  // real path.
  if (::mkdtemp(pattern.data()) == nullptr) return failure(FailureKind::open_failed, errno);
  return pattern;
}

// Deletes the contents depth first, since rmdir only takes an empty folder. Failures aren't
// reported: whatever can't be removed stays, along with the folders above it.
void remove_folder(const std::string& path) {
  DIR* folder = ::opendir(path.c_str());
  if (folder != nullptr) {
    while (const dirent* entry = ::readdir(folder)) {
      const std::string_view name(entry->d_name);
      if (name == "." || name == "..") continue;
      const std::string below = joined_path(path, name);
      struct stat status;
      // lstat looks at a link itself, so a link to a folder is unlinked and the folder it points
      // to is left alone.
      if (::lstat(below.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        remove_folder(below);
      } else {
        ::unlink(below.c_str());
      }
    }
    ::closedir(folder);
  }
  ::rmdir(path.c_str());
}

std::optional<std::string> environment_variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

char folder_list_separator() {
  return ':';
}

std::string joined_path(std::string_view folder, std::string_view name) {
  std::string path(folder);
  // Adds a slash only where one is needed: /tmp and /tmp/ both give /tmp/a for the name a, and an
  // empty folder gives just a.
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

std::string program_file_name(std::string_view name) {
  return std::string(name);
}

std::string absolute_path(const std::string& path) {
  if (path.starts_with('/')) return path;
  char* resolved = ::realpath(path.c_str(), nullptr);
  // realpath fails for a path that doesn't exist, which is then returned still relative. On
  // success it allocates the result, which has to be freed here.
  if (resolved == nullptr) return path;
  std::string absolute(resolved);
  std::free(resolved);
  return absolute;
}

Outcome<void> make_folder(const std::string& path) {
  // An existing folder counts as a failure, and missing parent folders are not made.
  if (::mkdir(path.c_str(), 0700) != 0) return failure(FailureKind::open_failed, errno);
  return {};
}

bool is_program(const std::string& path) {
  struct stat status;
  // Folders usually carry execute permission too, so the check for a regular file is what keeps
  // them out.
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> file_in_folder(const std::string& folder, std::string_view name) {
  const auto regular = [](const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
  };
  // A name with a slash could lead out of the folder, so it finds nothing.
  if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
  // The exact spelling wins without listing the folder, even if another spelling comes earlier in
  // byte order.
  if (const std::string exact = joined_path(folder, name); regular(exact)) return exact;
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return std::nullopt;
  std::optional<std::string> found;
  std::string best;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view entry_name(entry->d_name);
    if (!equal_ignoring_case(entry_name, name)) continue;
    // Of several spellings, the first in byte order, whatever order the folder lists them in.
    if (found && entry_name >= best) continue;
    const std::string path = joined_path(folder, entry_name);
    // Tested before best is set, so a folder called README doesn't hide a regular file called
    // Readme.
    if (!regular(path)) continue;
    best = std::string(entry_name);
    found = path;
  }
  ::closedir(listing);
  return found;
}

std::optional<std::string> read_small_file(const std::string& path, std::size_t largest) {
  // O_NOFOLLOW makes the open fail when the path's last part is a symbolic link.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (descriptor < 0) return std::nullopt;
  std::string bytes;
  char buffer[8192];
  for (;;) {
    const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // The sign is tested before the cast, which would turn -1 into a huge size. A file of exactly
    // largest bytes passes; with a largest of 10000, reads of 8192 and then 1809 bytes make 10001
    // and give nothing, not a cut-off text.
    if (got < 0 || bytes.size() + static_cast<std::size_t>(got) > largest) {
      ::close(descriptor);
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(descriptor);
  return bytes;
}

Outcome<void> write_new_file(const std::string& path, std::span<const std::uint8_t> bytes) {
  // O_EXCL makes the open fail if the path already exists, so no earlier file is overwritten.
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (descriptor < 0) return failure(FailureKind::write_failed, errno);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(descriptor, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) {
      const int error = errno;
      ::close(descriptor);
      return failure(FailureKind::write_failed, error);
    }
    // A write may take fewer bytes than it was offered, so the next one starts where this one
    // stopped.
    done += static_cast<std::size_t>(wrote);
  }
  // Some file systems report a failed write only on close, so its result counts too.
  if (::close(descriptor) != 0) return failure(FailureKind::write_failed, errno);
  return {};
}

}  // namespace veldrix::platform
