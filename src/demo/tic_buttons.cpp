/*
 * Splits one buttons byte into its meanings, testing the special bit first because the other
 * fields reuse the same bits.
 */
#include "demo/tic_buttons.hpp"

namespace veldrix::demo {

namespace {

constexpr std::uint8_t special_bit = 0x80;
constexpr std::uint8_t special_action = 0x03;
constexpr std::uint8_t save_slot_bits = 0x1C;
constexpr std::uint8_t fire_bit = 0x01;
constexpr std::uint8_t use_bit = 0x02;
constexpr std::uint8_t change_bit = 0x04;
constexpr std::uint8_t weapon_bits = 0x38;
constexpr std::uint8_t boom_weapon_bits = 0x78;
constexpr std::uint8_t join_bit = 0x40;

// Indexed by the low two bits, so the order matters and differs from the enum's.
constexpr SpecialTic special_actions[] = {SpecialTic::load, SpecialTic::pause, SpecialTic::save,
                                          SpecialTic::restart};

}  // namespace

TicButtons decode_buttons(std::uint8_t buttons, bool boom_weapons) {
  TicButtons decoded;
  if ((buttons & special_bit) != 0) {
    decoded.special = special_actions[buttons & special_action];
    // 0x8A has action 2, a save, and slot bits 0x08, giving slot 2.
    if (decoded.special == SpecialTic::save) decoded.save_slot = (buttons & save_slot_bits) >> 2;
    return decoded;
  }
  decoded.fire = (buttons & fire_bit) != 0;
  decoded.use = (buttons & use_bit) != 0;
  if ((buttons & change_bit) != 0) {
    // 0x44 gives weapon 9 with boom_weapons, but 1 without, where bit 6 is masked off.
    decoded.weapon = ((buttons & (boom_weapons ? boom_weapon_bits : weapon_bits)) >> 3) + 1;
  } else {
    decoded.join = (buttons & join_bit) != 0;
  }
  return decoded;
}

}  // namespace veldrix::demo
