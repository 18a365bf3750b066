/*
 * Writes the fixed closing and help texts to the caller's console, line by line in source order,
 * with the program name and version coming from constants joined at compile time.
 */
#include "app/usage_screen.hpp"

namespace veldrix::app {

using console::PrintEnding;

void print_usage_screen(console::ConsoleWriter& console) {
  // The array takes its size from its entries, so a new option needs only its own line here; a
  // "\r" is handed to the console as part of the text.
  const std::string_view lines[] = {
      syntax_line,
      "You do not need to add the extenstion .LMP\r",
      "Available Options are:",
      "-WARP [Level #] - Changes the Level number in the LMP",
      "-VIEW           - Changes the player from which the LMP is viewed",
      "\rOr, before the names of any number of LMPs and folders of them:",
      "--stats         - Reports on each LMP and what its players' input shows",
      "--tics          - Lists every tic of each LMP, one line a player",
      "--json          - Describes each LMP as a JSON object, one line each",
      "--jobs N        - Reads N LMPs at once (all the cores, if not given)",
      "--play          - Plays each LMP in dsda-doom and tells what it saw",
      "\rRead the text file for more information.",
      " == ",
  };
  for (const std::string_view line : lines) console.print_text(line, PrintEnding::end_line);
  console.print_text(credit_line, PrintEnding::end_line);
}

void print_trailer(console::ConsoleWriter& console) {
  console.print_text(" == ", PrintEnding::end_line);
  // With version_number "1.2" this reads "VELDRIX v1.2, by the VELDRIX developers".
  console.print_text(credit_line, PrintEnding::end_line);
  console.print_text("Use /? for a list of Command-Line options", PrintEnding::end_line);
}

}  // namespace veldrix::app
