/* The report's values from the 13-byte header of a Doom 1.9 demo with 4-byte tics. */
#pragma once

#include <stdint.h>

#include "report_lines.h"

/* Fills the report from the header and the file's length; 0 when no player is present. */
static inline int read_doom19_header(const uint8_t header[13], const char* name, int64_t file_size,
                                     struct report* r) {
  int players = 0;
  for (int slot = 9; slot < 13; ++slot) players += header[slot] == 1;
  if (players == 0) return 0;
  *r = (struct report){
      .file_name = name,
      .version = header[0],
      .episode = header[2],
      .mission = header[3],
      .new_mission = -1,
      .skill = header[1],
      .no_monsters = header[7],
      .respawn = header[5],
      .fast = header[6],
      .players = players,
      .viewer = header[8],
      .tics = divide_half_even(file_size - 14, 4 * players),
  };
  return 1;
}
