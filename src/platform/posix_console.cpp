#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/console_device.hpp"

namespace veldrix::platform {

namespace {

bool terminal_columns(int fd, int& columns) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return false;
  columns = size.ws_col == 0 ? 80 : size.ws_col;
  return true;
}

// Waits until fd, which is non-blocking, takes more; gives the error number of a failed wait.
int wait_until_writable(int fd) {
  pollfd wanted{fd, POLLOUT, 0};
  while (poll(&wanted, 1, -1) < 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// Writes every byte to fd, waiting while a non-blocking fd is full; gives the error number of a
// failed write, 0 when all were written. A reader that has gone is told by the next write.
int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (const int error = wait_until_writable(fd); error != 0) return error;
      continue;
    }
    if (written < 0) return errno;
    if (written == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace

void prepare_output() {
  std::signal(SIGPIPE, SIG_IGN);
}

// The stream is 80 columns wide whatever terminals are attached elsewhere.
ConsoleSetup detect_console() {
  ConsoleSetup setup;
  setup.is_terminal = terminal_columns(STDOUT_FILENO, setup.width);
  if (!setup.is_terminal) setup.width = 80;
  return setup;
}

std::optional<OutputFailure> write_standard_output(std::string_view bytes) {
  const int error = write_all(STDOUT_FILENO, bytes);
  if (error == 0) return std::nullopt;
  return OutputFailure{std::strerror(error), error == EPIPE};
}

// SIGPIPE was set aside at start-up: its default action is put back, and it is raised unblocked,
// so that whoever started the run sees it ended by the signal, as a pipeline's other programs
// end. exit(141) would look the same to a shell, not to a parent that asks how its child ended.
int end_for_reader_gone() {
  std::signal(SIGPIPE, SIG_DFL);
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigprocmask(SIG_UNBLOCK, &pipe_signal, nullptr);
  std::raise(SIGPIPE);
  return 128 + SIGPIPE;  // only if the signal did not end the process
}

void write_standard_error(std::string_view bytes) {
  write_all(STDERR_FILENO, bytes);
}

}  // namespace veldrix::platform
