#include "demo/demo_footer.hpp"

#include <gtest/gtest.h>

#include "support/footer_builder.hpp"
#include "support/memory_files.hpp"

namespace veldrix::demo {
namespace {

using testing::Bytes;
using testing::MemoryFiles;

// A 13-byte header, tics records of record_size bytes, the marker, then the footer.
Bytes demo_with(std::size_t tics, std::size_t record_size, const std::string& footer) {
  Bytes file(13 + tics * record_size, 0);
  file.push_back(end_marker);
  file.insert(file.end(), footer.begin(), footer.end());
  return file;
}

// find_footer on the whole file, or on only its last tail_size bytes.
std::optional<DemoFooter> footer_in(const Bytes& bytes, std::uint64_t record_size,
                                    std::size_t tail_size = SIZE_MAX) {
  MemoryFiles files;
  files.files["D.LMP"] = bytes;
  const std::unique_ptr<platform::OpenFile> file =
      files.open_file("D.LMP", platform::OpenMode::read_only);
  const std::size_t size = std::min(tail_size, bytes.size());
  const FileTail tail{std::span(bytes).last(size), bytes.size() - size};
  return find_footer(*file, bytes.size(), tail, 13, record_size);
}

TEST(DemoFooter, EachRecordersFooterIsFoundAndRead) {
  const std::string command_line = "-iwad \"freedoom2.wad\" -complevel 2";
  const std::pair<std::string, std::string> footers[] = {
      {"dsda-doom 0.25.6", testing::dsda_footer("dsda-doom 0.25.6", command_line + " ")},
      {"Woof 15.2.0", testing::woof_footer("Woof 15.2.0", command_line)},
      {"PrBoom-Plus 2.6.66",
       testing::pwad_footer(
           {{"VERSION", "2"}, {"PORTNAME", "PrBoom-Plus 2.6.66"}, {"CMDLINE", command_line + " "}},
           "\n\n", "\n")},
  };
  for (const auto& [port_name, footer] : footers) {
    for (const std::uint64_t record : {4u, 10u, 20u}) {
      const Bytes file = demo_with(300, record, footer);
      for (const std::size_t tail : {SIZE_MAX, footer.size() + 40}) {
        const std::optional<DemoFooter> found = footer_in(file, record, tail);
        ASSERT_TRUE(found) << port_name << " " << record << " " << tail;
        EXPECT_EQ(found->marker, 13 + 300 * record);
        EXPECT_EQ(found->port_name, port_name);
        EXPECT_EQ(found->command_line, command_line) << port_name;
      }
    }
  }
}

TEST(DemoFooter, AFooterLargerThanTheTailIsFoundFromItsDirectory) {
  // A PrBoom+ footer whose MLOOK lump holds a pitch for each of 100,000 tics.
  const std::string footer = testing::pwad_footer({{"VERSION", "2"},
                                                   {"MLOOK", std::string(200000, '\x01')},
                                                   {"PORTNAME", "PrBoom-Plus 2.6.66"},
                                                   {"CMDLINE", "-complevel 4 "}},
                                                  "\n\n", "\n");
  const std::optional<DemoFooter> found = footer_in(demo_with(500, 4, footer), 4, footer_window);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->marker, 13 + 500 * 4);
  EXPECT_EQ(found->port_name, "PrBoom-Plus 2.6.66");

  // Past the largest footer looked for, none is found.
  const std::string huge =
      testing::pwad_footer({{"MLOOK", std::string(largest_footer, '\x01')}, {"CMDLINE", "x"}});
  EXPECT_FALSE(footer_in(demo_with(500, 4, huge), 4, footer_window));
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
  };
  for (const Case& c : cases) {
    const CommandLineSettings settings = read_command_line(c.command_line);
    EXPECT_EQ(settings.complevel, c.complevel) << c.command_line;
    EXPECT_EQ(settings.respawn, c.respawn) << c.command_line;
    EXPECT_EQ(settings.fast, c.fast) << c.command_line;
    EXPECT_EQ(settings.no_monsters, c.no_monsters) << c.command_line;
  }
}

}  // namespace
}  // namespace veldrix::demo
