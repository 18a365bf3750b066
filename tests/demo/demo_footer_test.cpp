#include "demo/demo_footer.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "demo/header_reading.hpp"
#include "support/footer_builder.hpp"
#include "support/memory_files.hpp"
#include "support/outcomes.hpp"
#include "support/tic_builder.hpp"

namespace veldrix::demo {
namespace {

using testing::Bytes;

Bytes operator+(Bytes bytes, const std::string& more) {
  bytes.insert(bytes.end(), more.begin(), more.end());
  return bytes;
}

// A Doom 1.9 demo of players present players (4-byte records), tics tics, the marker, then
// after: every byte after the marker.
Bytes demo_with(std::size_t tics, const std::string& after, std::size_t players = 1) {
  std::array<int, 4> present{};
  std::fill_n(present.begin(), players, 1);
  Bytes file = testing::classic_header(109, present);
  file.resize(13 + tics * 4 * players, 0);
  file.push_back(end_marker);
  return file + after;
}

// Counts the tics a reading hands on.
struct TicCount final : TicSink {
  void tics(const TicBatch& batch) override { count += batch.tics(); }
  std::uint64_t count = 0;
};

struct Reading {
  DemoContents contents;
  std::uint64_t bytes_read = 0;
};

// The one reading of the file, with its records stepped or not.
Reading reading_of(const Bytes& bytes, bool step_records = false) {
  testing::MemoryFiles files;
  files.files["D.LMP"] = bytes;
  const std::unique_ptr<platform::OpenFile> file =
      testing::value_of(files.open_file("D.LMP", platform::OpenMode::read_only));
  TicCount count;
  Reading reading{testing::value_of(read_demo_contents(*file, step_records ? &count : nullptr))};
  if (step_records) {
    EXPECT_EQ(count.count, reading.contents.records.tics);
  }
  reading.bytes_read = files.bytes_read;
  return reading;
}

std::optional<DemoFooter> footer_in(const Bytes& bytes) {
  return reading_of(bytes).contents.footer;
}

std::optional<DemoFooter> footer_of(const std::string& rest) {
  return read_footer(std::span(reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size()), 0);
}

const std::string woof_10_text =
    "Woof 10.5.1\n-iwad \"freedoom2.wad\" -complevel vanilla -gameversion 1.9\n";

TEST(DemoFooter, EachRecordersFooterIsFoundAndRead) {
  const std::string command_line = "-iwad \"freedoom2.wad\" -complevel 2";
  struct Recorder {
    std::string port_name;
    std::string footer;
    std::vector<std::string> lump_names;
  };
  const Recorder recorders[] = {
      {"dsda-doom 0.25.6",
       testing::dsda_footer("dsda-doom 0.25.6", command_line + " "),
       {"FEATURES", "PORTNAME", "CMDLINE"}},
      {"Woof 15.2.0",
       testing::woof_footer("Woof 15.2.0", command_line),
       {"PORTNAME", "", "CMDLINE", ""}},
      {"PrBoom-Plus 2.6.66",
       testing::pwad_footer(
           {{"VERSION", "2"}, {"PORTNAME", "PrBoom-Plus 2.6.66"}, {"CMDLINE", command_line + " "}},
           "\n\n", "\n"),
       {"VERSION", "PORTNAME", "CMDLINE"}},
  };
  for (const Recorder& recorder : recorders) {
    for (const std::size_t players : {1u, 2u, 4u}) {
      // A file read in one piece, and one longer than that.
      for (const std::size_t tics : {300u, 20000u}) {
        for (const bool step : {false, true}) {
          const Reading reading = reading_of(demo_with(tics, recorder.footer, players), step);
          const std::optional<DemoFooter>& found = reading.contents.footer;
          ASSERT_TRUE(found) << recorder.port_name << " " << players << " " << tics;
          EXPECT_EQ(found->kind, FooterKind::pwad);
          EXPECT_EQ(found->marker, 13 + tics * 4 * players);
          EXPECT_EQ(reading.contents.records.marker, found->marker);
          EXPECT_EQ(reading.contents.records.tics, tics);
          EXPECT_EQ(found->port_name, recorder.port_name);
          EXPECT_EQ(found->command_line, command_line) << recorder.port_name;
          EXPECT_EQ(found->words.complevel, "2");
          // The report reads no lump names.
          EXPECT_EQ(found->lump_names, step ? recorder.lump_names : std::vector<std::string>{})
              << recorder.port_name;
          EXPECT_EQ(found->has_features, recorder.port_name.starts_with("dsda"));
          // The signature is hashed only when the records are read.
          EXPECT_EQ(reading.contents.hash.has_value(), step && found->has_features);
        }
      }
    }
  }
}

TEST(DemoFooter, ADemoWoof10RecordedEndsInItsTextFooter) {
  // Woof 10.5.1 recording MAP01 of freedoom2.wad at -complevel vanilla, a player standing still:
  // 668 tics, which dsda-doom plays back as "Timed 668 gametics".
  const Bytes file = demo_with(668, woof_10_text);
  ASSERT_EQ(file.size(), 2756u);
  const std::optional<DemoFooter> found = footer_in(file);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->kind, FooterKind::text);
  EXPECT_EQ((found->marker - 13) / 4, 668u);
  EXPECT_EQ(found->port_name, "Woof 10.5.1");
  EXPECT_EQ(found->command_line, "-iwad \"freedoom2.wad\" -complevel vanilla -gameversion 1.9");
  EXPECT_EQ(found->words.iwad, "freedoom2.wad");
  EXPECT_EQ(found->words.complevel, "vanilla");
  EXPECT_FALSE(found->has_features);
  EXPECT_TRUE(found->lump_names.empty());
}

TEST(DemoFooter, TextFooterEdges) {
  struct Case {
    const char* what;
    std::string text;  // every byte after the marker
    bool found;
    std::string port_name;
    std::optional<std::string> command_line;
  };
  const std::string longest = "W\n" + std::string(4093, 'x') + "\n";
  const Case cases[] = {
      {"4096 bytes", longest, true, "W", std::string(4093, 'x')},
      {"4097 bytes", "W" + longest, false, "", std::nullopt},
      {"a byte 0x7F", "Woof 10.5.1\n-iwad x\x7f\n", false, "", std::nullopt},
      {"a byte 0x80", "Woof 10.5.1\n-iwad xy\x80-fast\n", false, "", std::nullopt},
      {"a byte 0xFF", "Woof\xff\n", false, "", std::nullopt},
      {"a NUL", std::string("Woof\n\0\n", 7), false, "", std::nullopt},
      {"no final LF", "Woof 10.5.1\n-iwad x", false, "", std::nullopt},
      {"a final CR alone", "Woof 10.5.1\r", false, "", std::nullopt},
      {"empty first line", "\n-iwad x\n", false, "", std::nullopt},
      {"a lone LF", "\n", false, "", std::nullopt},
      {"lone CR first line", "\r\n-iwad x\r\n", true, "", "-iwad x"},
      {"one line only", "Woof 10.5.1\n", true, "Woof 10.5.1", std::nullopt},
      {"empty second line", "Woof 10.5.1\n\n", true, "Woof 10.5.1", ""},
      {"CRLF lines", "Woof 10.5.1\r\n-iwad x\r\n-fast\r\n", true, "Woof 10.5.1", "-iwad x -fast"},
      {"blank lines", "Woof 10.5.1\n\n-iwad x\n\r\n  \n-fast\n\n", true, "Woof 10.5.1",
       "-iwad x -fast"},
      {"a CR inside a line", "Woof\n-iwad\rx\n", true, "Woof", "-iwad x"},
      {"three lines, tabs", "Woof\t10\n-iwad x\n-fast\t\n", true, "Woof 10", "-iwad x -fast"},
  };
  for (const Case& c : cases) {
    const std::optional<DemoFooter> found = footer_of(c.text);
    ASSERT_EQ(found.has_value(), c.found) << c.what;
    if (!found) continue;
    EXPECT_EQ(found->kind, FooterKind::text) << c.what;
    EXPECT_EQ(found->port_name, c.port_name) << c.what;
    EXPECT_EQ(found->command_line, c.command_line) << c.what;
  }
}

TEST(DemoFooter, TheRecordsEndAtTheFirstMarkerAtARecordsStartAndOnlyItsFooterCounts) {
  const std::string dsda = testing::dsda_footer("dsda-doom 0.27.5", "-iwad \"freedoom2.wad\" ");
  // A marker after 5 tics, 100 more records, then the real marker and its footer: the engines
  // stop at the first, and read no footer after it.
  Bytes early = demo_with(5, "");
  early.resize(early.size() + 100 * 4, 0);
  early.push_back(end_marker);
  early = early + dsda;
  for (const bool step : {false, true}) {
    const DemoContents contents = reading_of(early, step).contents;
    EXPECT_EQ(contents.records.marker, 13u + 5u * 4u);
    EXPECT_EQ(contents.records.tics, 5u);
    EXPECT_FALSE(contents.footer);
    EXPECT_FALSE(contents.hash);
  }
  // A marker at the second player's record of a tic ends the records there; the tic it cuts is
  // not played.
  Bytes cut_tic = demo_with(7, "", 2);
  cut_tic.pop_back();
  cut_tic.resize(cut_tic.size() + 4, 0);
  cut_tic.push_back(end_marker);
  cut_tic = cut_tic + dsda;
  for (const bool step : {false, true}) {
    const DemoContents contents = reading_of(cut_tic, step).contents;
    EXPECT_EQ(contents.records.marker, 13u + 7u * 8u + 4u);
    EXPECT_EQ(contents.records.tics, 7u);
    ASSERT_TRUE(contents.footer);
    EXPECT_EQ(contents.footer->marker, 13u + 7u * 8u + 4u);
  }
  // A 0x80 inside a record is no marker; with none at a record's start the file's whole tics
  // are the records.
  Bytes inside = demo_with(9, "");
  inside.back() = 0;
  inside[13 + 4 * 3 + 1] = end_marker;
  inside.push_back(end_marker);  // the last byte, inside the tenth record
  for (const bool step : {false, true}) {
    const DemoContents contents = reading_of(inside, step).contents;
    EXPECT_FALSE(contents.records.marker);
    EXPECT_EQ(contents.records.tics, 9u);
  }
  // The first marker's PWAD broken: no footer, not the text after a later marker.
  std::string after = testing::woof_footer("Woof 15.2.0", "-iwad x");
  after[8] = '\x7f';  // the directory offset points past the end
  after += std::string((4 - (after.size() + 1) % 4) % 4, '\0');
  after += static_cast<char>(end_marker);
  after += woof_10_text;
  EXPECT_FALSE(footer_in(demo_with(100, after)));
}

TEST(DemoFooter, TheFooterNeedNotEndTheFileAndItsSizeDoesNotMatter) {
  // A PrBoom+ footer whose MLOOK lump holds a pitch for each of 100,000 tics, and a small one.
  const std::string large = testing::pwad_footer({{"VERSION", "2"},
                                                  {"MLOOK", std::string(200000, '\x01')},
                                                  {"PORTNAME", "PrBoom-Plus 2.6.66"},
                                                  {"CMDLINE", "-complevel 4 "}},
                                                 "\n\n", "\n");
  const std::string small = testing::dsda_footer("PrBoom-Plus 2.6.66", "-complevel 4 ");
  for (const std::string& footer : {large, small}) {
    for (const std::string& trailing : {std::string(), std::string("\0\1\2\x80xyz", 7)}) {
      for (const std::size_t tics : {500u, 20000u}) {
        const std::optional<DemoFooter> found = footer_in(demo_with(tics, footer + trailing));
        ASSERT_TRUE(found) << footer.size() << " " << trailing.size() << " " << tics;
        EXPECT_EQ(found->marker, 13 + tics * 4);
        EXPECT_EQ(found->port_name, "PrBoom-Plus 2.6.66");
        EXPECT_EQ(found->mouselook, footer == large);
      }
    }
  }

  // "Up to 1 MiB" counts every byte after the marker, the footer's and what follows.
  const std::string empty_pwad = testing::pwad_footer({});
  const std::size_t room = largest_footer - empty_pwad.size();
  EXPECT_TRUE(footer_in(demo_with(500, empty_pwad + std::string(room, 'x'))));
  EXPECT_FALSE(footer_in(demo_with(500, empty_pwad + std::string(room + 1, 'x'))));
  const std::string huge =
      testing::pwad_footer({{"MLOOK", std::string(largest_footer, '\x01')}, {"CMDLINE", "x"}});
  EXPECT_FALSE(footer_in(demo_with(500, huge)));
}

TEST(DemoFooter, EveryByteIsReadOnceAtMost) {
  const std::string signed_footer = testing::dsda_footer("dsda-doom 0.25.6", "-complevel 2 ");
  const std::string large_footer = testing::pwad_footer(
      {{"FEATURES", std::string(40000, 'f')}, {"MLOOK", std::string(300000, '\x01')}});
  for (const std::string& footer : {std::string(), signed_footer, large_footer}) {
    for (const std::size_t tics : {100u, 3000u, 200000u}) {
      const Bytes file = demo_with(tics, footer);
      for (const bool step : {false, true}) {
        const Reading reading = reading_of(file, step);
        EXPECT_EQ(reading.contents.footer.has_value(), !footer.empty());
        EXPECT_EQ(reading.bytes_read, file.size()) << footer.size() << " " << tics << " " << step;
        EXPECT_EQ(reading.contents.hash.has_value(), step && !footer.empty());
      }
    }
  }
}

TEST(DemoFooter, NoFooterWhereTheBytesAfterTheMarkerAreNone) {
  const std::string footer = testing::dsda_footer("dsda-doom 0.25.6", "-complevel 2 ");
  const std::size_t wad = 13 + 100 * 4 + 1;
  Bytes broken = demo_with(100, footer);
  broken[wad + 8] = 0xFF;  // the directory offset now points past the end
  Bytes not_a_wad = demo_with(100, footer);
  not_a_wad[wad] = 'I';  // "IWAD"
  Bytes lump_past_end = demo_with(100, footer);
  lump_past_end[lump_past_end.size() - 16 + 5] = 0x7F;  // CMDLINE's size
  const std::pair<const char*, Bytes> cases[] = {
      {"plain demo", demo_with(100, "")},
      {"broken directory", broken},
      {"IWAD", not_a_wad},
      {"lump past the end", lump_past_end},
      {"a byte between the marker and the PWAD", demo_with(100, std::string(1, '\0') + footer)},
  };
  for (const auto& [what, file] : cases) {
    const DemoContents contents = reading_of(file).contents;
    EXPECT_FALSE(contents.footer) << what;
    EXPECT_EQ(contents.records.marker, 13u + 400u) << what;
  }
}

TEST(DemoFooter, FeaturesAndLumpNamesAreReadUpToTheirNul) {
  struct Case {
    std::string name;
    bool features;
    std::string read;
  };
  const Case cases[] = {
      {"FEATURES", true, "FEATURES"},
      {"features", false, "features"},
      {"FEATURE", false, "FEATURE"},
      {std::string("FEAT\0RES", 8), false, "FEAT"},
      {std::string("\0FEATURE", 8), false, ""},
  };
  for (const Case& c : cases) {
    const std::optional<DemoFooter> found =
        footer_of(testing::pwad_footer({{"PORTNAME", "x"}, {c.name, "y"}, {"FEATURES", "z"}}));
    ASSERT_TRUE(found);
    // The first entry of a name counts.
    EXPECT_EQ(found->features, c.features ? "y" : "z") << c.read;
    EXPECT_EQ(found->lump_names, (std::vector<std::string>{"PORTNAME", c.read, "FEATURES"}));
  }
}

TEST(DemoFooter, AfterAStoredMarkerAPwadThenAText) {
  const std::pair<std::string, std::optional<FooterKind>> cases[] = {
      {testing::dsda_footer("dsda-doom 0.25.6", "-complevel 2 "), FooterKind::pwad},
      {woof_10_text, FooterKind::text},
      {woof_10_text.substr(0, woof_10_text.size() - 1), std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [footer, kind] : cases) {
    // The stored marker stands anywhere, a record boundary or not, in the file's first read or
    // past it; the records, stepped or not, do not move it.
    for (const std::size_t records : {101u, 20001u}) {
      Bytes file = testing::dsda_prefixed(testing::classic_header(109));
      const std::size_t marker = file.size() + records;
      file.resize(marker, 0);
      file.push_back(end_marker);
      file = file + footer;
      testing::set_dsda_end(file, static_cast<std::uint32_t>(marker), 7);
      for (const bool step : {false, true}) {
        const DemoContents contents = reading_of(file, step).contents;
        EXPECT_EQ(contents.records.marker, marker);
        ASSERT_EQ(contents.footer.has_value(), kind.has_value()) << footer;
        if (!contents.footer) continue;
        EXPECT_EQ(contents.footer->kind, *kind);
        EXPECT_EQ(contents.footer->marker, marker);
      }
    }
  }
  // A stored marker past the end, or at a byte that is no marker: no marker, no footer.
  Bytes file = testing::dsda_prefixed(testing::classic_header(109));
  file.resize(file.size() + 40, 0);
  file = file + woof_10_text;
  for (const std::uint32_t stored : {static_cast<std::uint32_t>(file.size()), 0xFFFFFFFFu, 30u}) {
    testing::set_dsda_end(file, stored, 7);
    const DemoContents contents = reading_of(file).contents;
    EXPECT_FALSE(contents.records.marker) << stored;
    EXPECT_FALSE(contents.footer) << stored;
  }
}

TEST(DemoFooter, TextsLoseControlBytesAndTrailingBlanks) {
  const std::pair<std::string, std::string> cases[] = {
      {"dsda-doom 0.25.6\n", "dsda-doom 0.25.6"},
      {"-iwad \"a.wad\" \r\n  ", "-iwad \"a.wad\""},
      {"a\tb\x1b[2Jc\x7f"
       "d",
       "a b [2Jc d"},
      {"\n\n", ""},
      {"", ""},
  };
  for (const auto& [lump, text] : cases) {
    EXPECT_EQ(
        footer_text(std::span(reinterpret_cast<const std::uint8_t*>(lump.data()), lump.size())),
        text);
  }
}

}  // namespace
}  // namespace veldrix::demo
