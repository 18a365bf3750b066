/*
 * Builds demo headers by hand, passes them to recognise_format and hands the resulting layout to
 * decode_header, so the two steps are checked together. The builders nest: signature bytes go in
 * first, place then adds the fields, and a DSDA or UMAPINFO prefix is put in front of the finished
 * header. Offsets inside a family count from its own version byte, while the offsets and
 * header_end in a HeaderFormat count from the start of the file. A footer, when given, can change
 * the format text and, for a header without switch bytes, the switches.
 */
#include "demo/header_format.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "demo/header_reading.hpp"

namespace veldrix::demo {
namespace {

// Where one family's fields stand in a hand-built header, from the format notes.
struct Places {
  // Offsets count from the family's version byte, which stands at 0. slots is the first player
  // slot; the header ends 4 bytes after it in classic (9 + 4 = 13) and 32 bytes after it in the
  // others (77 + 32 = 109 in boom).
  std::size_t skill, episode, map, respawn, fast, no_monsters, console_player, slots, size;
};

constexpr Places classic{1, 2, 3, 5, 6, 7, 8, 9, 13};
// The fields before the slots stand as in boom, but the slots and the end lie 192 bytes further
// on: 77 + 192 = 269.
constexpr Places boom_200{8, 9, 10, 19, 20, 21, 12, 269, 301};
constexpr Places boom{8, 9, 10, 19, 20, 21, 12, 77, 109};
// Each offset is one less than in boom, so reading one of these two layouts as the other shifts
// every field.
constexpr Places lxdoom{7, 8, 9, 18, 19, 20, 11, 76, 108};

// A header at start of its family's layout, with skill byte 3, episode 2, map 7, switch bytes
// 11, 12, 13, viewer 2 and players 0, 2 and 3 present.
HeaderBytes place(HeaderBytes header, std::size_t start, std::uint8_t version, Places at) {
  header[start] = version;
  // The three switch bytes differ from each other and are neither 0 nor 1, so a swapped pair or a
  // value reduced to a flag fails the checks.
  const std::pair<std::size_t, std::uint8_t> fields[] = {
      {at.skill, 3},          {at.episode, 2}, {at.map, 7},
      {at.respawn, 11},       {at.fast, 12},   {at.no_monsters, 13},
      {at.console_player, 2}, {at.slots, 1},   {at.slots + 2, 1},
      {at.slots + 3, 1}};
  for (const auto& [offset, value] : fields) header[start + offset] = value;
  return header;
}

// The view's length decides how much is copied, zero bytes included. Nothing checks the bounds: at
// plus that length has to fit in HeaderBytes.
HeaderBytes with_bytes(HeaderBytes header, std::size_t at, std::string_view bytes) {
  std::memcpy(header.data() + at, bytes.data(), bytes.size());
  return header;
}

// The literal is split because a hex escape takes in every hex digit after it, and the B of Boom
// is one. The explicit length matters for the views below that hold zero bytes: without it they
// would end at the first zero.
const std::string_view boom_signature(
    "\x1D"
    "Boom\xE6",
    6);
const std::string_view mbf_signature(
    "\x1D"
    "MBF\xE6\0",
    6);
const std::string_view dsda_prefix(
    "\xFF\x1D"
    "DSDA\xE6",
    7);
// The last eight bytes are a map name padded with zeros. The whole prefix is 27 bytes long, so the
// header it wraps starts at 27.
const std::string_view umapinfo_prefix(
    "\xFF"
    "PR+UM\0\x01\x01\x00\x08UMAPINFOE2M4\0\0\0\0",
    27);

HeaderBytes boom_family(std::uint8_t version, std::string_view signature, std::size_t start = 0,
                        Places at = boom) {
  // The signature fills start + 1 to start + 6. The lowest field offset used with it is 7, the
  // skill in lxdoom, so place leaves the signature whole.
  return place(with_bytes({}, start + 1, signature), start, version, at);
}

// MBF21 with comp_flags comp flags: the player slots move on by as many bytes.
HeaderBytes mbf21(std::uint8_t comp_flags, std::size_t start = 0) {
  // With 25 flags the slots start at 33 + 25 = 58 and the header ends at 65 + 25 = 90. The largest
  // count, 255, gives a header of 320 bytes.
  const std::size_t n = comp_flags;
  HeaderBytes header = place(with_bytes({}, start + 1, mbf_signature), start, 221,
                             {7, 8, 9, 15, 16, 17, 11, 33 + n, 65 + n});
  header[start + 32] = comp_flags;
  return header;
}

// Puts the first inner_size bytes of inner behind the prefix. Version 2 has a flags byte at 16,
// left zero here, so its inner header starts at 17; in version 1 that header starts at 16 itself.
HeaderBytes dsda(std::uint8_t version, const HeaderBytes& inner, std::size_t inner_size) {
  HeaderBytes header = with_bytes({}, 0, dsda_prefix);
  header[7] = version;
  const std::size_t start = version == 1 ? 16 : 17;
  std::memcpy(header.data() + start, inner.data(), inner_size);
  header[8] = 0x00, header[9] = 0x01, header[10] = 0x02, header[11] = 0x03;    // the marker
  // Both numbers are stored with the high byte first: 0x01 and 0x2C make 256 + 44 = 300.
  header[12] = 0x00, header[13] = 0x00, header[14] = 0x01, header[15] = 0x2C;  // 300 tics
  return header;
}

HeaderBytes umapinfo(const HeaderBytes& inner, std::size_t inner_size) {
  HeaderBytes header = with_bytes({}, 0, umapinfo_prefix);
  std::memcpy(header.data() + 27, inner.data(), inner_size);
  return header;
}

TEST(HeaderFormat, EveryFamilyIsReadInItsOwnLayout) {
  // format is the text expected without a footer. header_end includes any prefix: Boom 2.02 behind
  // a DSDA prefix of version 1 ends at 16 + 109 = 125.
  struct Case {
    const char* what;
    HeaderBytes header;
    std::optional<std::string> format;
    std::size_t header_end;
    std::size_t record_size;
    std::optional<std::int16_t> version;
  };
  // Doom 1.4, 1.9 and 1.10 are recognised but get no format text, while Doom 1.9 behind a prefix
  // is named. Version 203 is shared by MBF and LxDoom, and the signature tells them apart. Byte 7
  // set to 1 moves Boom 2.02 from complevel 9 to 7 but changes nothing for MBF. A record takes
  // five bytes in versions 111, 214 and 221 and four in the other rows.
  const Case cases[] = {
      {"Doom 1.9", place({}, 0, 109, classic), std::nullopt, 13, 4, 109},
      {"Doom 1.4", place({}, 0, 104, classic), std::nullopt, 13, 4, 104},
      {"Doom 1.10", place({}, 0, 110, classic), std::nullopt, 13, 4, 110},
      {"longtics", place({}, 0, 111, classic), "Longtics", 13, 5, 111},
      {"Boom 2.00", boom_family(200, boom_signature, 0, boom_200), "Boom 2.00, complevel 8", 301, 4,
       200},
      {"Boom 2.01", boom_family(201, boom_signature), "Boom 2.01, complevel 8", 109, 4, 201},
      {"Boom 2.02", boom_family(202, boom_signature), "Boom 2.02, complevel 9", 109, 4, 202},
      {"Boom 2.02 compatible", with_bytes(boom_family(202, boom_signature), 7, "\x01"),
       "Boom 2.02, complevel 7", 109, 4, 202},
      {"MBF", boom_family(203, mbf_signature), "MBF, complevel 11", 109, 4, 203},
      {"MBF, byte 7 unread", with_bytes(boom_family(203, mbf_signature), 7, "\x01"),
       "MBF, complevel 11", 109, 4, 203},
      {"LxDoom", boom_family(203, boom_signature, 0, lxdoom), "LxDoom, complevel 10", 108, 4, 203},
      {"PrBoom 2.1.0", boom_family(210, mbf_signature), "PrBoom 2.1.0, complevel 13", 109, 4, 210},
      {"PrBoom 2.1.2", boom_family(211, mbf_signature), "PrBoom 2.1.2, complevel 14", 109, 4, 211},
      {"PrBoom 2.3", boom_family(212, mbf_signature), "PrBoom 2.3, complevel 15", 109, 4, 212},
      {"PrBoom 2.4", boom_family(213, mbf_signature), "PrBoom 2.4, complevel 16", 109, 4, 213},
      {"PrBoom-plus", boom_family(214, mbf_signature), "PrBoom-plus, complevel 17", 109, 5, 214},
      {"MBF21", mbf21(25), "MBF21, complevel 21", 90, 5, 221},
      {"MBF21, 23 flags", mbf21(23), "MBF21, complevel 21", 88, 5, 221},
      {"MBF21, 255 flags, UMAPINFO", umapinfo(mbf21(255), 320), "UMAPINFO, MBF21, complevel 21",
       347, 5, 221},
      {"DSDA 1 Boom 2.02", dsda(1, boom_family(202, boom_signature), 109),
       "DSDA, Boom 2.02, complevel 9", 125, 4, 202},
      {"DSDA 2 Doom 1.9", dsda(2, place({}, 0, 109, classic), 13), "DSDA, Doom 1.9", 30, 4, 109},
      {"UMAPINFO Doom 1.9", umapinfo(place({}, 0, 109, classic), 13), "UMAPINFO, Doom 1.9", 40, 4,
       109},
  };
  for (const Case& c : cases) {
    const HeaderFormat format = recognise_format(c.header);
    EXPECT_TRUE(format.recognised) << c.what;
    EXPECT_EQ(format.header_end, c.header_end) << c.what;
    EXPECT_EQ(format.record_size, c.record_size) << c.what;
    const DemoHeader decoded = decode_header(c.header, format, nullptr);
    EXPECT_EQ(decoded.format, c.format) << c.what;
    EXPECT_EQ(decoded.version, c.version) << c.what;
    // place stores 3; the decoded number counts from one.
    EXPECT_EQ(decoded.skill_number, 4) << c.what;
    EXPECT_EQ(decoded.episode, 2) << c.what;
    EXPECT_EQ(decoded.mission, 7) << c.what;
    EXPECT_EQ(decoded.respawn, 11) << c.what;
    EXPECT_EQ(decoded.fast, 12) << c.what;
    EXPECT_EQ(decoded.no_monsters, 13) << c.what;
    EXPECT_EQ(decoded.console_player, 2) << c.what;
    EXPECT_EQ(decoded.player_count, 3) << c.what;
  }
}

TEST(HeaderFormat, TheDoom12HeaderHasNoVersionSwitchesOrViewer) {
  for (const int skill : {0, 2, 4}) {
    HeaderBytes header{};
    // Skill, episode and map come first, then four slots, seven bytes in all. The sevens after
    // them are past the header and would turn up as a switch or the viewer if the 13-byte layout
    // were used.
    const std::uint8_t bytes[] = {
        static_cast<std::uint8_t>(skill), 3, 5, 1, 1, 0, 1, 7, 7, 7, 7, 7, 7};
    std::memcpy(header.data(), bytes, sizeof bytes);
    const HeaderFormat format = recognise_format(header);
    EXPECT_FALSE(format.console_player);
    EXPECT_EQ(format.header_end, 7u);
    const DemoHeader decoded = decode_header(header, format, nullptr);
    EXPECT_EQ(decoded.version, std::nullopt);
    EXPECT_EQ(decoded.format, "Doom 1.2, complevel 0");
    EXPECT_EQ(decoded.skill_number, skill + 1);
    EXPECT_EQ(decoded.episode, 3);
    EXPECT_EQ(decoded.mission, 5);
    EXPECT_EQ(decoded.player_count, 3);
    EXPECT_EQ(decoded.respawn + decoded.fast + decoded.no_monsters + decoded.console_player, 0);

    // The footer's command line gives its switches and may give its complevel.
    DemoFooter footer;
    footer.command_line = "-iwad \"freedoom1.wad\" -fast -nomonsters -complevel 1";
    // command_line is dereferenced here, so it has to be set first. It has no -respawn, which is
    // why respawn stays 0 below while the other two switches become 1.
    footer.words = split_command_line(*footer.command_line);
    footer.port_name = "Chocolate";
    const DemoHeader with_footer = decode_header(header, format, &footer);
    EXPECT_EQ(with_footer.respawn, 0);
    EXPECT_EQ(with_footer.fast, 1);
    EXPECT_EQ(with_footer.no_monsters, 1);
    EXPECT_EQ(with_footer.format, "Doom 1.2, complevel 1");
    EXPECT_EQ(with_footer.recorded_by, "Chocolate");
    EXPECT_EQ(with_footer.command_line, footer.command_line);
  }
}

// A header with switch bytes of its own keeps them: fast stays at the stored 12 in spite of -fast.
// The footer's complevel counts in both cases. It gives Doom 1.9 a format text, which it lacks
// without a footer, and replaces the 9 of Boom 2.02.
TEST(HeaderFormat, AFooterComplevelNamesEveryFormatButTheHeaderSwitchesStand) {
  DemoFooter footer;
  footer.command_line = "-complevel 4 -fast";
  footer.words = split_command_line(*footer.command_line);
  const DemoHeader classic_header = decode_header(
      place({}, 0, 109, classic), recognise_format(place({}, 0, 109, classic)), &footer);
  EXPECT_EQ(classic_header.format, "Doom 1.9, complevel 4");
  EXPECT_EQ(classic_header.fast, 12);
  const HeaderBytes boom_header = boom_family(202, boom_signature);
  EXPECT_EQ(decode_header(boom_header, recognise_format(boom_header), &footer).format,
            "Boom 2.02, complevel 4");
}

TEST(HeaderFormat, VersionsNoFamilyClaimsKeepTheThirteenByteReading) {
  // A prefix does not make a header known: what it wraps must be recognised too, and must not be
  // another prefix. The nested row passes 17 + 13 = 30 as its inner size, the whole length of the
  // wrapped demo header.
  const HeaderBytes cases[] = {
      place({}, 0, 230, classic),
      place({}, 0, 103, classic),
      place({}, 0, 112, classic),
      place({}, 0, 215, classic),
      place(with_bytes({}, 1, "\x1DXBF\xE6"), 0, 203, classic),  // neither MBF nor LxDoom
      dsda(3, boom_family(202, boom_signature), 109),            // a DSDA prefix of version 3
      dsda(2, place({}, 0, 230, classic), 13),                   // around an unknown header
      dsda(2, dsda(2, place({}, 0, 109, classic), 13), 30),      // around another prefix
      with_bytes(place({}, 0, 255, classic), 1, "PR+UM\0\x02"),  // another extension version
      place({}, 0, 255, classic),
  };
  for (const HeaderBytes& header : cases) {
    const HeaderFormat format = recognise_format(header);
    EXPECT_FALSE(format.recognised) << int{header[0]} << " " << int{header[2]};
    EXPECT_EQ(format.header_end, 13u);
    EXPECT_EQ(format.record_size, 4u);
    // The first 13 bytes are read as they stand, even if they belong to a prefix. In the DSDA rows
    // the version is therefore 0xFF, or 255, and the mission is the letter S, or 83.
    const DemoHeader decoded = decode_header(header, format, nullptr);
    EXPECT_EQ(decoded.version, header[0]);
    EXPECT_EQ(decoded.mission, header[3]);
    EXPECT_EQ(decoded.console_player, header[8]);
    EXPECT_EQ(decoded.format, std::nullopt);
  }
}

TEST(HeaderFormat, TheDsdaPrefixStoresTicsAndMarker) {
  const HeaderFormat format = recognise_format(dsda(2, boom_family(202, boom_signature), 109));
  EXPECT_EQ(format.stored_tics, 300u);
  EXPECT_EQ(format.stored_marker, 0x010203u);
  // The map offset is absolute: 17 bytes of prefix plus the map's offset of 10 in boom.
  EXPECT_EQ(format.map, 17u + 10u);
}

// In version 1 offset 16 already holds the wrapped header's version byte, so dsda_flags has to
// stay empty rather than point there.
TEST(HeaderFormat, OnlyTheDsdaPrefixAddsActionBytesAndOnlyItsSecondVersionHasFlags) {
  const HeaderBytes inner = boom_family(202, boom_signature);
  const HeaderFormat second = recognise_format(dsda(2, inner, 109));
  EXPECT_TRUE(second.action_bytes);
  EXPECT_EQ(second.dsda_flags, 16u);
  const HeaderFormat first = recognise_format(dsda(1, inner, 109));
  EXPECT_TRUE(first.action_bytes);
  EXPECT_EQ(first.dsda_flags, std::nullopt);
  EXPECT_FALSE(recognise_format(inner).action_bytes);
  EXPECT_FALSE(recognise_format(umapinfo(inner, 109)).action_bytes);
}

}  // namespace
}  // namespace veldrix::demo
