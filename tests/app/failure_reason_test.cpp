/*
 * Checks the wording of each run failure and the line that reports it, in which the program's
 * name, the file name and the reason are joined and control bytes are made visible.
 */
#include "app/failure_reason.hpp"

#include <gtest/gtest.h>

namespace veldrix::app {
namespace {

TEST(FailureReason, EachKindHasItsOwnText) {
  // The first four kinds return their detail unchanged, the unknown format puts it into a
  // sentence, and the others have fixed texts and need none.
  const std::pair<RunFailure, std::string> cases[] = {
      {{FailureKind::open_failed, "No such file or directory"}, "No such file or directory"},
      {{FailureKind::read_failed, "Input/output error"}, "Input/output error"},
      {{FailureKind::write_failed, "No space left on device"}, "No space left on device"},
      {{FailureKind::lock_failed, "No locks available"}, "No locks available"},
      {{FailureKind::unreadable_number}, "level text cannot be read"},
      {{FailureKind::level_not_storable}, "a negative level is no map"},
      {{FailureKind::level_zero}, "level 0 is no map"},
      {{FailureKind::no_player_present}, "no player present in the header"},
      {{FailureKind::unknown_format_rewrite, "230"},
       "unknown header format (version 230) cannot be rewritten"},
      {{FailureKind::no_viewer_in_header}, "a Doom 1.2 header has no viewing player"},
  };
  for (const auto& [failure, text] : cases) EXPECT_EQ(failure_reason(failure), text);
}

TEST(FailureReason, DiagnosticLineShowsControlBytesOfTheNameVisibly) {
  EXPECT_EQ(diagnostic_line("GAME.LMP", "Permission denied"),
            "veldrix: GAME.LMP: Permission denied\n");
  // A control byte shows as ^ and the character 64 higher: tab, 9, becomes ^I. FF cannot occur in
  // UTF-8, so it shows as hex.
  EXPECT_EQ(diagnostic_line("A\tB\x1b[31MC\r\xff.LMP", "No such file or directory"),
            "veldrix: A^IB^[[31MC^M\\xFF.LMP: No such file or directory\n");
  // A valid UTF-8 sequence passes unchanged.
  EXPECT_EQ(diagnostic_line("d\xc3\xa9mo.LMP", "x"), "veldrix: d\xc3\xa9mo.LMP: x\n");
}

}  // namespace
}  // namespace veldrix::app
