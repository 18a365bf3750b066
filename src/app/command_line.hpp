#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veldrix::app {

enum class TailRequest { report, help, version };

// The words of -WARP: the name as it stands when the level is read (the tail before "-WARP",
// without trailing blanks and without ".LMP"), and the one or two characters after the option
// word and its separating character.
struct WarpWords {
  std::string name_before;
  std::string level_text;
};

// What the command tail says: -WARP and -VIEW are option words where they start the tail or follow
// a blank, and the name is what stands before the first of them.
struct CommandLine {
  TailRequest request = TailRequest::report;
  std::string normalised;  // the tail trimmed and upper-cased: what the -WARP echo prints
  std::optional<WarpWords> warp;
  bool view_requested = false;
  std::string file_name;        // upper-cased, always ending in ".LMP"
  std::string typed_file_name;  // the same cut of the tail before upper-casing, completed alike
  // When ".LMP" was appended: the name as typed without it, tried last, and its upper-cased form,
  // which names the file when it is the one found. Empty otherwise.
  std::string bare_file_name;
  std::string bare_upper_name;
};

// The command tail without leading and trailing blanks, up to a carriage return or NUL, with the
// letters a to z in capitals.
std::string normalise_command_tail(std::string_view tail);

// Reads the command tail. A help request is the whole tail being empty, "-?", "/?", "--HELP" or
// "-H"; a version request "--VERSION". Prints nothing and never fails: the level text is read
// by the driver, which also prints the echo.
CommandLine interpret_command_tail(std::string_view tail);

}  // namespace veldrix::app
