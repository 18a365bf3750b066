#include "app/usage_screen.hpp"

#include "common/version.hpp"

namespace veldrix::app {

using console::PrintEnding;

std::string version_line() {
  std::string line(program_name);
  line += ' ';
  line += version_prefix;
  line += version_number;
  return line;
}

void print_credit_line(console::ConsoleWriter& console) {
  console.print_joined({program_name, " ", version_prefix, version_number, ", by ", credit_text},
                       PrintEnding::end_line);
}

void print_usage_screen(console::ConsoleWriter& console) {
  console.print_joined({"Syntax: ", program_name, " [FILENAME] [Options]"}, PrintEnding::end_line);
  const std::string_view lines[] = {
      "You do not need to add the extenstion .LMP\r",
      "Available Options are:",
      "-WARP [Level #] - Changes the Level number in the LMP",
      "-VIEW           - Changes the player from which the LMP is viewed",
      "\rOr, before the names of any number of LMPs and folders of them:",
      "--stats         - Reports on each LMP and what its players' input shows",
      "--tics          - Lists every tic of each LMP, one line a player",
      "\rRead the text file for more information.",
      " == ",
  };
  for (const std::string_view line : lines) console.print_text(line, PrintEnding::end_line);
  print_credit_line(console);
}

void print_trailer(console::ConsoleWriter& console) {
  console.print_text(" == ", PrintEnding::end_line);
  print_credit_line(console);
  console.print_text("Use /? for a list of Command-Line options", PrintEnding::end_line);
}

}  // namespace veldrix::app
