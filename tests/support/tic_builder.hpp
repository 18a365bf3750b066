// Demo headers of several families and the records after them, built byte for byte, for the tests
// of the tic reader and of the statistics.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "demo/tic_records.hpp"
#include "support/demo_builder.hpp"

namespace veldrix::testing {

// A 13-byte header (Doom 1.4 .. 1.10, longtics) with the given slots present (1) or not.
inline Bytes classic_header(std::uint8_t version, std::array<int, 4> present = {1, 0, 0, 0}) {
  Bytes header = {version, 3, 1, 1, 0, 0, 0, 0, 0};
  for (const int slot : present) header.push_back(static_cast<std::uint8_t>(slot));
  return header;
}

// Doom 1.2's 7-byte header: skill, episode, map, four slots.
inline Bytes doom_1_2_header(std::array<int, 4> present = {1, 0, 0, 0}) {
  Bytes header = {2, 1, 1};
  for (const int slot : present) header.push_back(static_cast<std::uint8_t>(slot));
  return header;
}

// Boom 2.01/2.02 or the MBF-signed 203 and 210..214: 109 bytes, the 32 slots from 77.
inline Bytes boom_header(std::uint8_t version, std::array<int, 4> present = {1, 0, 0, 0}) {
  Bytes header(109, 0);
  header[0] = version;
  const std::string signature = version >= 203 ? std::string("\x1DMBF\xE6\0", 6)
                                               : "\x1D"
                                                 "Boom\xE6";
  std::copy(signature.begin(), signature.end(), header.begin() + 1);
  header[8] = 3, header[9] = 1, header[10] = 1;
  for (std::size_t slot = 0; slot < 4; ++slot)
    header[77 + slot] = static_cast<std::uint8_t>(present[slot]);
  return header;
}

// MBF21 with 25 comp flags: 90 bytes, the slots from 58.
inline Bytes mbf21_header(std::array<int, 4> present = {1, 0, 0, 0}) {
  Bytes header(90, 0);
  header[0] = 221;
  const std::string signature("\x1DMBF\xE6\0", 6);
  std::copy(signature.begin(), signature.end(), header.begin() + 1);
  header[7] = 3, header[8] = 1, header[9] = 1;
  header[32] = 25;
  for (std::size_t slot = 0; slot < 4; ++slot)
    header[58 + slot] = static_cast<std::uint8_t>(present[slot]);
  return header;
}

inline void put_big_endian_32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i)
    bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// A DSDA prefix (version 2 with its flags byte, or version 1 without) around inner. The stored
// marker and tic count are 0 until set_dsda_end fills them in.
inline Bytes dsda_prefixed(const Bytes& inner, std::uint8_t version = 2, std::uint8_t flags = 0) {
  Bytes prefix = {0xFF, 0x1D, 'D', 'S', 'D', 'A', 0xE6, version, 0, 0, 0, 0, 0, 0, 0, 0};
  if (version == 2) prefix.push_back(flags);
  prefix.insert(prefix.end(), inner.begin(), inner.end());
  return prefix;
}

inline void set_dsda_end(Bytes& demo, std::uint32_t marker, std::uint32_t tics) {
  put_big_endian_32(demo, 8, marker);
  put_big_endian_32(demo, 12, tics);
}

inline Bytes short_record(int forward, int side, int turn, int buttons = 0) {
  return {static_cast<std::uint8_t>(forward), static_cast<std::uint8_t>(side),
          static_cast<std::uint8_t>(turn), static_cast<std::uint8_t>(buttons)};
}

inline Bytes long_record(int forward, int side, int turn, int buttons = 0) {
  return {static_cast<std::uint8_t>(forward), static_cast<std::uint8_t>(side),
          static_cast<std::uint8_t>(turn & 0xFF), static_cast<std::uint8_t>((turn >> 8) & 0xFF),
          static_cast<std::uint8_t>(buttons)};
}

inline Bytes& operator+=(Bytes& to, const Bytes& more) {
  to.insert(to.end(), more.begin(), more.end());
  return to;
}

inline Bytes joined(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all += part;
  return all;
}

inline const Bytes end_marker_byte = {0x80};

// A record as the tic reader decodes it.
inline demo::TicRecord tic_record(std::uint64_t tic, std::uint8_t player, int forward, int side,
                                  int turn, int full_turn, int buttons,
                                  demo::TicActions actions = {}) {
  demo::TicRecord r;
  r.tic = tic;
  r.player = player;
  r.forward = static_cast<std::int8_t>(forward);
  r.side = static_cast<std::int8_t>(side);
  r.turn = static_cast<std::int8_t>(turn);
  r.full_turn = static_cast<std::int16_t>(full_turn);
  r.buttons = static_cast<std::uint8_t>(buttons);
  r.actions = actions;
  return r;
}

}  // namespace veldrix::testing
