// What standard output is, and the sink that writes the console's bytes to it.
#pragma once

#include <string_view>

namespace veldrix::platform {

struct ConsoleSetup {
  bool is_terminal = false;  // standard output is a terminal (the screen)
  int width = 80;            // columns: stdout's terminal, else stderr's, else stdin's, else 80
};

ConsoleSetup detect_console();

// Writes bytes to standard output. Failures and short writes are ignored, and a closed pipe
// never stops the run.
void write_standard_output(std::string_view bytes);

}  // namespace veldrix::platform
