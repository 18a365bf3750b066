// What every failing operation raises; only the driver's failure trap catches it.
#pragma once

namespace veldrix::app {

enum class FailureKind {
  open_failed,
  read_failed,
  length_failed,
  write_failed,
  close_failed,
  unreadable_number,
  level_not_storable,
  no_player_present,
  later_engine_header,
};

struct RunFailure {
  FailureKind kind;
};

}  // namespace veldrix::app
