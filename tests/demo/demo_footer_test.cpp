#include "demo/demo_footer.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/demo_builder.hpp"
#include "support/footer_builder.hpp"
#include "support/outcomes.hpp"

namespace veldrix::demo {
namespace {

using testing::Bytes;

// A file held in memory that counts the reads made of it.
class CountingFile final : public platform::OpenFile {
 public:
  explicit CountingFile(const Bytes& bytes) : bytes_(bytes) {}

  std::size_t reads = 0;
  std::size_t largest_read = 0;

 private:
  Outcome<std::size_t> read_up_to(std::uint64_t offset, std::span<std::uint8_t> out) override {
    ++reads;
    largest_read = std::max(largest_read, out.size());
    const std::size_t count =
        offset >= bytes_.size() ? 0 : std::min<std::size_t>(out.size(), bytes_.size() - offset);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), count, out.begin());
    return count;
  }
  Outcome<std::uint64_t> length() override { return bytes_.size(); }
  Outcome<void> write_at(std::uint64_t, std::span<const std::uint8_t>) override {
    return RunFailure{FailureKind::write_failed, "Bad file descriptor"};
  }
  Outcome<void> lock() override {
    return RunFailure{FailureKind::lock_failed, "Bad file descriptor"};
  }
  Outcome<void> close() override { return {}; }

  const Bytes& bytes_;
};

// A 13-byte header, tics records of record_size bytes, the marker, then the footer.
Bytes demo_with(std::size_t tics, std::size_t record_size, const std::string& footer) {
  Bytes file(13 + tics * record_size, 0);
  file.push_back(end_marker);
  file.insert(file.end(), footer.begin(), footer.end());
  return file;
}

Bytes operator+(Bytes bytes, const std::string& more) {
  bytes.insert(bytes.end(), more.begin(), more.end());
  return bytes;
}

// The last tail_size bytes of the file, as read with its header.
FileTail tail_of(const Bytes& bytes, std::size_t tail_size) {
  const std::size_t size = std::min(tail_size, bytes.size());
  return {std::span(bytes).last(size), bytes.size() - size};
}

struct Search {
  std::optional<DemoFooter> footer;
  std::size_t reads = 0;
  std::size_t largest_read = 0;
};

// find_footer on the whole file, or with only its last tail_size bytes read.
Search search(const Bytes& bytes, std::uint64_t record_size, std::size_t tail_size = SIZE_MAX) {
  CountingFile file(bytes);
  Search result;
  result.footer = testing::value_of(
      find_footer(file, bytes.size(), tail_of(bytes, tail_size), 13, record_size));
  result.reads = file.reads;
  result.largest_read = file.largest_read;
  return result;
}

std::optional<DemoFooter> footer_in(const Bytes& bytes, std::uint64_t record_size,
                                    std::size_t tail_size = SIZE_MAX) {
  return search(bytes, record_size, tail_size).footer;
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
    for (const std::uint64_t record : {4u, 10u, 20u}) {
      const Bytes file = demo_with(300, record, recorder.footer);
      for (const std::size_t tail : {SIZE_MAX, recorder.footer.size() + 40}) {
        const std::optional<DemoFooter> found = footer_in(file, record, tail);
        ASSERT_TRUE(found) << recorder.port_name << " " << record << " " << tail;
        EXPECT_EQ(found->kind, FooterKind::pwad);
        EXPECT_EQ(found->marker, 13 + 300 * record);
        EXPECT_EQ(found->port_name, recorder.port_name);
        EXPECT_EQ(found->command_line, command_line) << recorder.port_name;
        EXPECT_EQ(found->lump_names, recorder.lump_names) << recorder.port_name;
        EXPECT_EQ(found->has_features, recorder.port_name.starts_with("dsda"));
      }
    }
  }
}

TEST(DemoFooter, ADemoWoof10RecordedEndsInItsTextFooter) {
  // Woof 10.5.1 recording MAP01 of freedoom2.wad at -complevel vanilla, a player standing still:
  // 668 tics, which dsda-doom plays back as "Timed 668 gametics".
  Bytes file = testing::header_bytes({109, 2, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0});
  file.resize(13 + 668 * 4, 0);
  file.push_back(end_marker);
  file = file + woof_10_text;
  ASSERT_EQ(file.size(), 2756u);
  const std::optional<DemoFooter> found = footer_in(file, 4, footer_window);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->kind, FooterKind::text);
  EXPECT_EQ((found->marker - 13) / 4, 668u);
  EXPECT_EQ(found->port_name, "Woof 10.5.1");
  EXPECT_EQ(found->command_line, "-iwad \"freedoom2.wad\" -complevel vanilla -gameversion 1.9");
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
      {"a byte 0x80 off a boundary", "Woof 10.5.1\n-iwad xy\x80-fast\n", false, "", std::nullopt},
      {"a byte 0xFF", "Woof\xff\n", false, "", std::nullopt},
      {"a NUL", std::string("Woof\n\0\n", 7), false, "", std::nullopt},
      {"no final LF", "Woof 10.5.1\n-iwad x", false, "", std::nullopt},
      {"a final CR alone", "Woof 10.5.1\r", false, "", std::nullopt},
      {"empty first line", "\n-iwad x\n", false, "", std::nullopt},
      {"a lone LF", "\n", false, "", std::nullopt},
      {"lone CR first line", "\r\n-iwad x\r\n", true, "", "-iwad x"},
      {"one line only", "Woof 10.5.1\n", true, "Woof 10.5.1", std::nullopt},
      {"empty second line", "Woof 10.5.1\n\n", true, "Woof 10.5.1", ""},
      {"CRLF lines", "Woof 10.5.1\r\n-iwad x\r\n-fast\r\n", true, "Woof 10.5.1", "-iwad x  -fast"},
      {"three lines, tabs", "Woof\t10\n-iwad x\n-fast\t\n", true, "Woof 10", "-iwad x -fast"},
  };
  for (const Case& c : cases) {
    const Bytes file = demo_with(100, 4, c.text);
    const std::optional<DemoFooter> found = footer_in(file, 4, c.text.size() + 40);
    ASSERT_EQ(found.has_value(), c.found) << c.what;
    if (!found) continue;
    EXPECT_EQ(found->kind, FooterKind::text) << c.what;
    EXPECT_EQ(found->marker, 13u + 400u) << c.what;
    EXPECT_EQ(found->port_name, c.port_name) << c.what;
    EXPECT_EQ(found->command_line, c.command_line) << c.what;
  }
  // The marker off a record boundary.
  Bytes off_boundary(13 + 400 + 2, 0);
  off_boundary.push_back(end_marker);
  EXPECT_FALSE(footer_in(off_boundary + woof_10_text, 4));
  EXPECT_FALSE(footer_in(demo_with(101, 4, woof_10_text), 8));
  // A marker at a boundary inside the text: the text after it is the footer, as no other marker
  // has only text after it.
  const std::optional<DemoFooter> later =
      footer_in(demo_with(100, 4, std::string("abc\x80") + woof_10_text), 4);
  ASSERT_TRUE(later);
  EXPECT_EQ(later->marker, 13u + 400u + 4u);
  EXPECT_EQ(later->port_name, "Woof 10.5.1");
}

TEST(DemoFooter, APwadFooterComesBeforeAText) {
  // A PWAD after the first marker, then another marker at a boundary with text after it.
  const std::string pwad = testing::woof_footer("Woof 15.2.0", "-iwad x");
  std::string after = pwad + std::string((4 - (pwad.size() + 1) % 4) % 4, '\0');
  after += static_cast<char>(end_marker);
  after += woof_10_text;
  const std::optional<DemoFooter> first = footer_in(demo_with(100, 4, after), 4);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->kind, FooterKind::pwad);
  EXPECT_EQ(first->marker, 13u + 400u);
  EXPECT_EQ(first->port_name, "Woof 15.2.0");

  // When the first marker's PWAD does not fit, the later text counts.
  std::string broken = after;
  broken[8] = '\x7f';  // the directory offset points past the end
  const std::optional<DemoFooter> text = footer_in(demo_with(100, 4, broken), 4);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->kind, FooterKind::text);
  EXPECT_EQ(text->marker, 13u + 400u + 1u + after.size() - woof_10_text.size() - 1u);
  EXPECT_EQ(text->port_name, "Woof 10.5.1");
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
        const Bytes file = demo_with(tics, 4, footer + trailing);
        const std::optional<DemoFooter> found = footer_in(file, 4, footer_window);
        ASSERT_TRUE(found) << footer.size() << " " << trailing.size() << " " << tics;
        EXPECT_EQ(found->marker, 13 + tics * 4);
        EXPECT_EQ(found->port_name, "PrBoom-Plus 2.6.66");
      }
    }
  }

  // "Up to 1 MiB" counts every byte after the marker, the footer's and what follows.
  const std::string empty_pwad = testing::pwad_footer({});
  const std::size_t room = largest_footer - empty_pwad.size();
  EXPECT_TRUE(footer_in(demo_with(500, 4, empty_pwad + std::string(room, 'x')), 4, footer_window));
  EXPECT_FALSE(
      footer_in(demo_with(500, 4, empty_pwad + std::string(room + 1, 'x')), 4, footer_window));
  const std::string huge =
      testing::pwad_footer({{"MLOOK", std::string(largest_footer, '\x01')}, {"CMDLINE", "x"}});
  EXPECT_FALSE(footer_in(demo_with(500, 4, huge), 4, footer_window));
}

TEST(DemoFooter, TheFirstMarkerThatAFooterFollowsWinsWhereverTheTailBegins) {
  // The MLOOK lump of a footer that starts long before the tail holds, near its end, the bytes
  // of a marker at a record boundary and an empty PWAD: the outer footer's marker comes first.
  std::string inner(1, static_cast<char>(end_marker));
  inner += testing::pwad_footer({});
  // The lump's data starts 13 bytes after the outer marker, which stands at a record boundary.
  const std::string mlook = std::string(100003, '\x01') + inner + std::string(3, '\x01');
  const std::string outer = testing::pwad_footer({{"MLOOK", mlook}, {"CMDLINE", "-x"}});
  const Bytes file = demo_with(500, 4, outer);
  const std::size_t inner_marker = 13 + 500 * 4 + 13 + 100003;
  ASSERT_EQ((inner_marker - 13) % 4, 0u);
  ASSERT_EQ(file[inner_marker], end_marker);
  ASSERT_GE(inner_marker, file.size() - footer_window);
  for (const std::size_t tail : {SIZE_MAX, std::size_t{footer_window}}) {
    const std::optional<DemoFooter> found = footer_in(file, 4, tail);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->marker, 13u + 500u * 4u);
    EXPECT_EQ(found->lump_names, (std::vector<std::string>{"MLOOK", "CMDLINE"}));
  }
  // With the outer footer broken the inner one is found.
  Bytes broken = file;
  broken[13 + 500 * 4 + 1] = 'I';
  const std::optional<DemoFooter> found = footer_in(broken, 4, footer_window);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->marker, inner_marker);
}

TEST(DemoFooter, WhatTheSearchCostsInReads) {
  // A complete demo ends in its marker: no read, however large.
  const Search complete = search(demo_with(1 << 20, 4, ""), 4, footer_window);
  EXPECT_FALSE(complete.footer);
  EXPECT_EQ(complete.reads, 0u);
  // A footer in a file that the tail holds whole costs no read either.
  const Search small = search(demo_with(100, 4, woof_10_text), 4, footer_window);
  EXPECT_TRUE(small.footer);
  EXPECT_EQ(small.reads, 0u);
  // A larger file is read once, by no more than the bytes a marker may have after it, with or
  // without a footer.
  for (const std::string& footer : {std::string("no footer"), woof_10_text}) {
    const Search large = search(demo_with(1 << 20, 4, footer), 4, footer_window);
    EXPECT_EQ(large.footer.has_value(), footer == woof_10_text);
    EXPECT_EQ(large.reads, 1u);
    EXPECT_LE(large.largest_read, largest_footer + 1 - footer_window);
  }
}

TEST(DemoFooter, ManyCandidatesThatFailLateStillFindTheFirstThatFits) {
  // Forty candidate PWADs of 16 bytes each, all pointing their directories at one run of 4096
  // entries near the end: the first 39 take it all, and the entry at `bad` names a lump past the
  // end of the file; the last takes only the entries after it, which fit. The names (ZZZZ...)
  // make the bytes at every other alignment name lumps past the end too.
  constexpr std::size_t candidates = 40;
  constexpr std::size_t entries = 4096;
  constexpr std::size_t bad = 2900;
  // 101 tics put the run at no multiple of 16 from the records' start.
  const std::size_t first_marker = 13 + 101 * 4;
  const std::size_t run = first_marker + candidates * 16;
  std::string after;  // the bytes after the first marker
  for (std::size_t i = 0; i < candidates; ++i) {
    const std::size_t marker = first_marker + i * 16;
    const std::size_t start = i + 1 < candidates ? 0 : bad + 1;
    std::string candidate = i == 0 ? "" : "\x80";
    candidate += "PWAD";
    testing::put_little_endian_32(candidate, static_cast<std::uint32_t>(entries - start));
    testing::put_little_endian_32(candidate,
                                  static_cast<std::uint32_t>(run + start * 16 - marker - 1));
    candidate.resize(i == 0 ? 15 : 16, '\0');
    after += candidate;
  }
  for (std::size_t i = 0; i < entries; ++i) {
    testing::put_little_endian_32(after, 12);
    testing::put_little_endian_32(after, i == bad ? 0xFFFFFF00u : 0u);
    after += "ZZZZZZZZ";
  }
  const Bytes file = demo_with(101, 4, after);
  ASSERT_EQ(file.size(), run + entries * 16);
  for (const std::size_t tail : {SIZE_MAX, std::size_t{footer_window}}) {
    const std::optional<DemoFooter> found = footer_in(file, 4, tail);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->marker, first_marker + (candidates - 1) * 16);
    EXPECT_EQ(found->lump_names.size(), entries - bad - 1);
  }
}

TEST(DemoFooter, NoFooterWhereTheBytesAreNoFooterAtARecordBoundary) {
  const std::string footer = testing::dsda_footer("dsda-doom 0.25.6", "-complevel 2 ");
  const std::size_t wad = 13 + 100 * 4 + 1;
  Bytes broken = demo_with(100, 4, footer);
  broken[wad + 8] = 0xFF;  // the directory offset now points past the end
  Bytes not_a_wad = demo_with(100, 4, footer);
  not_a_wad[wad] = 'I';  // "IWAD"
  Bytes lump_past_end = demo_with(100, 4, footer);
  lump_past_end[lump_past_end.size() - 16 + 5] = 0x7F;  // CMDLINE's size
  const std::pair<const char*, Bytes> cases[] = {
      {"plain demo", demo_with(100, 4, "")},
      {"broken directory", broken},
      {"IWAD", not_a_wad},
      {"lump past the end", lump_past_end},
      {"marker off the record boundary", demo_with(100, 4, std::string(1, '\0') + footer)},
  };
  for (const auto& [what, file] : cases) {
    EXPECT_FALSE(footer_in(file, 4)) << what;
    EXPECT_FALSE(footer_in(file, 4, 100)) << what;
  }
  // The marker off a boundary of 8-byte records (two players) stands at one of 4 bytes.
  EXPECT_FALSE(footer_in(demo_with(101, 4, footer), 8));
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
    const std::string footer = testing::pwad_footer({{"PORTNAME", "x"}, {c.name, "y"}});
    const std::optional<DemoFooter> found = footer_in(demo_with(10, 4, footer), 4);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->has_features, c.features) << c.read;
    EXPECT_EQ(found->lump_names, (std::vector<std::string>{"PORTNAME", c.read}));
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
    // The stored marker stands anywhere, a record boundary or not, before the tail or in it.
    for (const std::size_t records : {101u, 20001u}) {
      const Bytes file = demo_with(records, 1, footer);
      CountingFile open(file);
      const std::optional<DemoFooter> found = testing::value_of(
          footer_after_marker(open, file.size(), tail_of(file, footer_window), 13 + records));
      ASSERT_EQ(found.has_value(), kind.has_value()) << footer;
      if (!found) continue;
      EXPECT_EQ(found->kind, *kind);
      EXPECT_EQ(found->marker, 13 + records);
      EXPECT_EQ(found->port_name.has_value(), true);
    }
  }
  const Bytes file = demo_with(10, 4, woof_10_text);
  CountingFile open(file);
  for (const std::uint64_t past : {file.size(), file.size() + 1, std::uint64_t{0xFFFFFFFF}}) {
    EXPECT_FALSE(
        testing::value_of(footer_after_marker(open, file.size(), tail_of(file, SIZE_MAX), past)));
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

TEST(DemoFooter, CommandLineSettings) {
  struct Case {
    std::string_view command_line;
    std::optional<std::string> complevel;
    bool respawn, fast, no_monsters;
  };
  const Case cases[] = {
      {"-iwad \"freedoom2.wad\" -complevel 3 ", "3", false, false, false},
      {"-complevel 0 -respawn -fast -nomonsters", "0", true, true, true},
      {"-complevel 007 -complevel 4", "7", false, false, false},
      {"-complevel x4 -complevel 4", std::nullopt, false, false, false},
      {"-complevel", std::nullopt, false, false, false},
      {"-FAST -fast2 \"-nomonsters\" -complevel  12", "12", false, false, false},
      {"", std::nullopt, false, false, false},
      // Woof's words, exactly as written.
      {"-iwad \"freedoom2.wad\" -complevel vanilla -gameversion 1.9", "vanilla", false, false,
       false},
      {"-complevel boom", "boom", false, false, false},
      {"-complevel mbf -fast", "mbf", false, true, false},
      {"-complevel mbf21", "mbf21", false, false, false},
      {"-complevel Vanilla", std::nullopt, false, false, false},
      {"-complevel MBF21", std::nullopt, false, false, false},
      {"-complevel mbf2", std::nullopt, false, false, false},
      {"-complevel \"vanilla\"", std::nullopt, false, false, false},
      {"-complevel -complevel vanilla", std::nullopt, false, false, false},
  };
  for (const Case& c : cases) {
    const CommandLineSettings settings = read_command_line(c.command_line);
    EXPECT_EQ(settings.complevel, c.complevel) << c.command_line;
    EXPECT_EQ(settings.respawn, c.respawn) << c.command_line;
    EXPECT_EQ(settings.fast, c.fast) << c.command_line;
    EXPECT_EQ(settings.no_monsters, c.no_monsters) << c.command_line;
  }
}

TEST(DemoFooter, TheIwadAndWhetherItIsDoom) {
  struct Case {
    std::string_view command_line;
    std::optional<std::string> iwad;
    bool doom;
  };
  const Case cases[] = {
      {"-iwad \"freedoom1.wad\" -complevel 2 ", "freedoom1.wad", true},
      {"-iwad \"freedoom2.wad\"", "freedoom2.wad", false},
      {"-iwad DOOM.WAD", "DOOM.WAD", true},
      {"-iwad \"C:\\games\\Doom1.Wad\"", "Doom1.Wad", true},
      {"-iwad /usr/share/games/doom/doomu.wad", "doomu.wad", true},
      {"-iwad dir\\sub/udoom.wad", "udoom.wad", true},
      {"-iwad \"doom.wad\" -iwad doom2.wad", "doom.wad", true},
      {"-iwad do\"om.w\"ad", "doom.wad", true},
      {"-iwad doom2.wad", "doom2.wad", false},
      {"-iwad doom.wad.bak", "doom.wad.bak", false},
      {"-iwad tnt.wad -file doom.wad", "tnt.wad", false},
      {"-iwad \"my doom.wad\"", "my", false},
      {"-iwad folder/", "", false},
      {"-iwad", std::nullopt, false},
      {"-IWAD doom.wad", std::nullopt, false},
      {"-file doom.wad", std::nullopt, false},
  };
  for (const Case& c : cases) {
    const CommandLineSettings settings = read_command_line(c.command_line);
    EXPECT_EQ(settings.iwad, c.iwad) << c.command_line;
    EXPECT_EQ(names_doom_iwad(settings), c.doom) << c.command_line;
  }
}

}  // namespace
}  // namespace veldrix::demo
