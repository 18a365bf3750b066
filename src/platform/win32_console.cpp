#include <windows.h>

#include <string>

#include "platform/console_device.hpp"
#include "platform/win32_error_text.hpp"
#include "platform/win32_transfer_size.hpp"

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

bool standard_output_is_console() {
  static const bool console = is_console(GetStdHandle(STD_OUTPUT_HANDLE));
  return console;
}

// The screen gets the writer's UTF-8 as UTF-16, whatever the console's code page. The console's
// own wrap at the end of a row is off while writing: the writer wraps at W itself, so a row
// filled exactly and then ended stays one row. Gives the error code of a failed write, else 0.
DWORD write_console(HANDLE output, std::string_view bytes) {
  const int size = static_cast<int>(bytes.size());
  const int wide_size = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, nullptr, 0);
  if (wide_size <= 0) return GetLastError();
  std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, wide.data(), wide_size);

  DWORD mode = 0;
  const bool have_mode = GetConsoleMode(output, &mode) != 0;
  if (have_mode) SetConsoleMode(output, mode & ~static_cast<DWORD>(ENABLE_WRAP_AT_EOL_OUTPUT));
  const wchar_t* next = wide.data();
  DWORD left = static_cast<DWORD>(wide.size());
  DWORD error = 0;
  while (left > 0) {
    DWORD written = 0;
    if (WriteConsoleW(output, next, left, &written, nullptr) == 0 || written == 0) {
      error = written == 0 ? ERROR_WRITE_FAULT : GetLastError();
      break;
    }
    next += written;
    left -= written;
  }
  if (have_mode) SetConsoleMode(output, mode);
  return error;
}

// Anything else gets the exact bytes. Gives the error code of a failed write, else 0.
DWORD write_bytes(HANDLE output, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (WriteFile(output, bytes.data(), transfer_size(bytes.size()), &written, nullptr) == 0) {
      return GetLastError();
    }
    if (written == 0) return ERROR_WRITE_FAULT;
    bytes.remove_prefix(written);
  }
  return 0;
}

bool is_handle(HANDLE handle) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

}  // namespace

// The stream is 80 columns wide whatever consoles are attached elsewhere.
// A write to a closed pipe fails with an error here; there is no signal to set aside.
void prepare_output() {}

ConsoleSetup detect_console() {
  ConsoleSetup setup;
  setup.is_terminal = standard_output_is_console();
  if (!setup.is_terminal || !buffer_columns(GetStdHandle(STD_OUTPUT_HANDLE), setup.width)) {
    setup.width = 80;
  }
  return setup;
}

std::optional<OutputFailure> write_standard_output(std::string_view bytes) {
  if (bytes.empty()) return std::nullopt;
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!is_handle(output)) return OutputFailure{win32_error_text(ERROR_INVALID_HANDLE)};
  const DWORD error =
      standard_output_is_console() ? write_console(output, bytes) : write_bytes(output, bytes);
  if (error == 0) return std::nullopt;
  // A pipe whose reader closed its end.
  return OutputFailure{win32_error_text(error), error == ERROR_NO_DATA ||
                                                    error == ERROR_BROKEN_PIPE ||
                                                    error == ERROR_PIPE_NOT_CONNECTED};
}

// No signal tells a parent on Windows: the run ends with status 1, quietly.
int end_for_reader_gone() {
  return 1;
}

void write_standard_error(std::string_view bytes) {
  const HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
  if (!is_handle(errors) || bytes.empty()) return;
  if (is_console(errors)) {
    write_console(errors, bytes);
  } else {
    write_bytes(errors, bytes);
  }
}

}  // namespace veldrix::platform
