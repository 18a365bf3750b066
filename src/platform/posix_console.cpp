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

// Writes every byte to fd; gives the error number of a failed write, 0 when all were written.
int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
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

std::optional<std::string> write_standard_output(std::string_view bytes) {
  const int error = write_all(STDOUT_FILENO, bytes);
  if (error == 0) return std::nullopt;
  return std::string(std::strerror(error));
}

void write_standard_error(std::string_view bytes) {
  write_all(STDERR_FILENO, bytes);
}

}  // namespace veldrix::platform
