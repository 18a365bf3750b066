/*
 * Turns a failure into the words a user reads. One function picks a phrase by the failure's kind,
 * the other wraps a name and a phrase into a finished line. Neither calls the other: the caller
 * joins them, as the runs over several demos do when they add to a demo's errors. Both build new
 * strings and keep no state of their own between calls.
 */
#include "app/failure_reason.hpp"

#include "console/console_writer.hpp"

namespace veldrix::app {

// The reason field plays a different part by kind: for file failures it is the whole message, for
// a version, level, method or count it is a fragment set into a sentence, and elsewhere it is
// ignored. A fragment must therefore be bare: "3" gives "a zip archive of 3 demos: ...".
std::string failure_reason(const RunFailure& failure) {
  switch (failure.kind) {
    case FailureKind::open_failed:
    case FailureKind::read_failed:
    case FailureKind::length_failed:
    case FailureKind::write_failed:
    case FailureKind::close_failed:
    case FailureKind::lock_failed:
    case FailureKind::list_failed:
      // An empty reason would leave the diagnostic with nothing after its last colon, so a general
      // phrase stands in.
      return failure.reason.empty() ? "the file cannot be used" : failure.reason;
    case FailureKind::file_changed:
      return "the file changed while it was read";
    case FailureKind::unreadable_number:
      return "level text cannot be read";
    case FailureKind::level_not_storable:
      return "a negative level is no map";
    case FailureKind::level_zero:
      return "level 0 is no map";
    case FailureKind::no_player_present:
      return "no player present in the header";
    case FailureKind::unknown_format_rewrite:
      return "unknown header format (version " + failure.reason + ") cannot be rewritten";
    case FailureKind::no_viewer_in_header:
      return "a Doom 1.2 header has no viewing player";
    case FailureKind::map_beyond_episode:
      return "level " + failure.reason + " is beyond map 9 of an episode";
    case FailureKind::header_cut:
      return "the file ends inside its header";
    case FailureKind::out_of_memory:
      return "out of memory";
    case FailureKind::empty_file:
      return "an empty file, not a demo";
    case FailureKind::wad_file:
      return "a WAD file, not a demo";
    case FailureKind::zdoom_demo:
      return "a ZDoom demo, which this tool does not read";
    case FailureKind::eternity_demo:
      return "an Eternity Engine demo, which this tool does not read";
    case FailureKind::zip_archive:
      return "a zip archive: extract the demo first";
    case FailureKind::damaged_archive:
      return failure.reason.empty() ? "damaged archive" : "damaged archive: " + failure.reason;
    case FailureKind::damaged_member:
      return "damaged archive member";
    case FailureKind::encrypted_member:
      return "an encrypted archive member, which this tool does not read";
    case FailureKind::unsupported_method:
      return "an archive member compressed with " + failure.reason +
             ", which this tool does not read";
    case FailureKind::no_demo_in_archive:
      return "no demo in the archive";
    case FailureKind::archive_member_patched:
      return "a demo inside a zip archive cannot be patched: extract it first";
    case FailureKind::several_demos_in_archive:
      return "a zip archive of " + failure.reason + " demos: read them with --stats or --json";
  }
  // Reached only by a value that has no case above; the switch has no default label, so a compiler
  // can warn when a new kind is left out.
  return "failed";
}

std::string diagnostic_line(std::string_view name, std::string_view reason) {
  std::string line = "veldrix: ";
  line += console::visible_text(name);
  line += ": ";
  line += reason;
  line += '\n';
  return line;
}

}  // namespace veldrix::app
