#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/console_device.hpp"

namespace veldrix::platform {

namespace {

bool terminal_columns(int fd, int& columns) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return false;
  columns = size.ws_col == 0 ? 80 : size.ws_col;
  return true;
}

}  // namespace

ConsoleSetup detect_console() {
  ConsoleSetup setup;
  setup.is_terminal = terminal_columns(STDOUT_FILENO, setup.width);
  if (!setup.is_terminal && !terminal_columns(STDERR_FILENO, setup.width) &&
      !terminal_columns(STDIN_FILENO, setup.width)) {
    setup.width = 80;
  }
  return setup;
}

void write_standard_output(std::string_view bytes) {
  static bool pipe_signal_ignored = false;
  if (!pipe_signal_ignored) {
    std::signal(SIGPIPE, SIG_IGN);
    pipe_signal_ignored = true;
  }
  while (!bytes.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace veldrix::platform
