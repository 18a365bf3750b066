// What every failing operation gives back instead of its value (common/outcome.hpp): its kind and
// the system's message. It lives below every layer, so the platform, demo and console code can
// hand it up without knowing the driver, whose failure trap alone tells it.
#pragma once

#include <string>

namespace veldrix {

enum class FailureKind {
  open_failed,
  read_failed,
  length_failed,
  write_failed,
  close_failed,
  lock_failed,
  list_failed,             // a folder below one named cannot be listed
  file_changed,            // the file's length is not the one measured when it was opened
  unreadable_number,       // the level text after -WARP cannot be read
  level_not_storable,      // a negative level
  level_zero,              // level 0 names no map
  no_player_present,       // the header marks no player present
  unknown_format_rewrite,  // a header no format claims cannot be rewritten
  no_viewer_in_header,     // -VIEW on a Doom 1.2 header, which stores no viewing player
  map_beyond_episode,      // -WARP past map 9 on a demo of Doom, whose episodes have 9 maps
  header_cut,              // the file ends before its header does
  empty_file,              // a file of no bytes
  out_of_memory,           // memory ran out while one demo of many was read
  // Files that are no demo at all.
  wad_file,
  zdoom_demo,
  eternity_demo,
  zip_archive,
  // Zip archives read in place.
  damaged_archive,           // its directory cannot be read as it stands; reason says why
  damaged_member,            // a member that inflates other than its directory says
  encrypted_member,          // a member only a password opens
  unsupported_method,        // a member compressed another way than deflate; reason names it
  no_demo_in_archive,        // an archive with no .lmp member
  archive_member_patched,    // -WARP or -VIEW on a demo inside an archive
  several_demos_in_archive,  // the first form on an archive of several demos; reason: how many
};

struct RunFailure {
  FailureKind kind;
  std::string reason = {};  // the operating system's message for a file failure, else empty
  // For an open that failed: the spelling of the name that stood there and could not be opened;
  // empty when nothing stood at any spelling of it.
  std::string found_name = {};
};

}  // namespace veldrix
