// PWAD footers as engines append them after a demo's end marker, for tests at every level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace veldrix::testing {

struct FooterLump {
  std::string name;  // up to 8 bytes; empty for an unnamed entry
  std::string data;
};

inline void put_little_endian_32(std::string& to, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) to += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A PWAD: its header, `before`, each lump's data followed by `after_each`, then the directory,
// which ends the file as every recorder writes it.
inline std::string pwad_footer(const std::vector<FooterLump>& lumps, const std::string& before = "",
                               const std::string& after_each = "") {
  std::string data = before;
  std::vector<std::uint32_t> offsets;
  for (const FooterLump& lump : lumps) {
    offsets.push_back(static_cast<std::uint32_t>(12 + data.size()));
    data += lump.data + after_each;
  }
  std::string wad = "PWAD";
  put_little_endian_32(wad, static_cast<std::uint32_t>(lumps.size()));
  put_little_endian_32(wad, static_cast<std::uint32_t>(12 + data.size()));
  wad += data;
  for (std::size_t i = 0; i < lumps.size(); ++i) {
    put_little_endian_32(wad, offsets[i]);
    put_little_endian_32(wad, static_cast<std::uint32_t>(lumps[i].data.size()));
    std::string name = lumps[i].name;
    name.resize(8, '\0');
    wad += name;
  }
  return wad;
}

// The footer dsda-doom writes: FEATURES, PORTNAME and CMDLINE, with line ends between.
inline std::string dsda_footer(const std::string& port_name, const std::string& command_line) {
  return pwad_footer({{"FEATURES", "Tachyeres pteneres\n0x0000000000000000-" +
                                       std::string(32, '0') + std::string(8, '\0')},
                      {"PORTNAME", port_name},
                      {"CMDLINE", command_line}},
                     "\n\n", "\n");
}

// The footer Woof writes: PORTNAME, an unnamed line end, CMDLINE, another one.
inline std::string woof_footer(const std::string& port_name, const std::string& command_line) {
  return pwad_footer({{"PORTNAME", port_name}, {"", "\n"}, {"CMDLINE", command_line}, {"", "\n"}});
}

}  // namespace veldrix::testing
