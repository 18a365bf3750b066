#include <windows.h>

#include <string>

#include "platform/console_device.hpp"

namespace veldrix::platform {

namespace {

// Standard output is the screen when it is a character device that is a console.
bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode) != 0;
}

bool buffer_columns(HANDLE output, int& columns) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(output, &info) == 0) return false;
  int width = info.srWindow.Right - info.srWindow.Left + 1;
  if (width <= 0) width = info.dwSize.X;
  columns = width <= 0 ? 80 : width;
  return true;
}

// The columns of the console that standard input reads from: its input handle has no screen
// buffer, so the console's active one is asked.
bool input_console_columns(int& columns) {
  if (!is_console(GetStdHandle(STD_INPUT_HANDLE))) return false;
  const HANDLE screen =
      CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (screen == INVALID_HANDLE_VALUE) return false;
  const bool found = buffer_columns(screen, columns);
  CloseHandle(screen);
  return found;
}

bool standard_output_is_console() {
  static const bool console = is_console(GetStdHandle(STD_OUTPUT_HANDLE));
  return console;
}

// The screen gets the writer's UTF-8 as UTF-16, whatever the console's code page. The console's
// own wrap at the end of a row is off while writing: the writer wraps at W itself, so a row
// filled exactly and then ended stays one row.
void write_console(HANDLE output, std::string_view bytes) {
  const int size = static_cast<int>(bytes.size());
  const int wide_size = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, nullptr, 0);
  if (wide_size <= 0) return;
  std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, wide.data(), wide_size);

  DWORD mode = 0;
  const bool have_mode = GetConsoleMode(output, &mode) != 0;
  if (have_mode) SetConsoleMode(output, mode & ~static_cast<DWORD>(ENABLE_WRAP_AT_EOL_OUTPUT));
  const wchar_t* next = wide.data();
  DWORD left = static_cast<DWORD>(wide.size());
  while (left > 0) {
    DWORD written = 0;
    if (WriteConsoleW(output, next, left, &written, nullptr) == 0 || written == 0) break;
    next += written;
    left -= written;
  }
  if (have_mode) SetConsoleMode(output, mode);
}

// Anything else gets the exact bytes; a failed or short write ends the attempt quietly.
void write_bytes(HANDLE output, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD piece = bytes.size() > 0x10000000u ? 0x10000000u : static_cast<DWORD>(bytes.size());
    if (WriteFile(output, bytes.data(), piece, &written, nullptr) == 0 || written == 0) return;
    bytes.remove_prefix(written);
  }
}

}  // namespace

ConsoleSetup detect_console() {
  ConsoleSetup setup;
  setup.is_terminal = standard_output_is_console();
  if (!buffer_columns(GetStdHandle(STD_OUTPUT_HANDLE), setup.width) &&
      !buffer_columns(GetStdHandle(STD_ERROR_HANDLE), setup.width) &&
      !input_console_columns(setup.width)) {
    setup.width = 80;
  }
  return setup;
}

void write_standard_output(std::string_view bytes) {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE || bytes.empty()) return;
  if (standard_output_is_console()) {
    write_console(output, bytes);
  } else {
    write_bytes(output, bytes);
  }
}

}  // namespace veldrix::platform
