// What a record's buttons byte means: fire, use and a weapon change, or one of the special tics
// (pause, save, load, restart), or the join mark.
#pragma once

#include <cstdint>

namespace veldrix::demo {

enum class SpecialTic { none, pause, save, load, restart };

struct TicButtons {
  SpecialTic special = SpecialTic::none;
  int save_slot = 0;  // a save tic's slot, 0..7
  bool fire = false;
  bool use = false;
  int weapon = 0;  // the weapon changed to, from 1; 0 for no change
  bool join = false;
};

// Bit 7 makes a special tic, whose action is the low two bits (1 pause, 2 save in the slot of bits
// 2..4, 0 load, 3 restart) and which is no fire, use or change. Otherwise bit 0 is fire, bit 1
// use, and bit 2 a change to the weapon numbered by bits 3..5 (3..6 with boom_weapons), plus 1.
// Bit 6 without bit 2 marks a join.
TicButtons decode_buttons(std::uint8_t buttons, bool boom_weapons);

}  // namespace veldrix::demo
