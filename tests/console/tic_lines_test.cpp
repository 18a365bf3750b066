/*
 * Checks the text printed for each player's record of a tic, at three levels. tic_line gets single
 * records made by hand, print_tic_lines reads a small demo held in memory, and TicLinePrinter gets
 * batches whose output is held against tic_line as the reference. Where a writer is used, its
 * scope ends before the sink's text is compared.
 */
#include "console/tic_lines.hpp"

#include <gtest/gtest.h>

#include "support/expected_output.hpp"
#include "support/memory_files.hpp"
#include "support/outcomes.hpp"
#include "support/string_sink.hpp"
#include "support/tic_builder.hpp"

namespace veldrix::console {
namespace {

using namespace testing;  // the builders

// A record of tic 41 (line 42), player 2 (slot 3).
demo::TicRecord record(int forward, int side, int turn, int full_turn, int buttons,
                       demo::TicActions actions = {}) {
  return tic_record(41, 2, forward, side, turn, full_turn, buttons, actions);
}

TEST(TicLines, EachFieldAndWordInItsPlace) {
  demo::TicLayout short_tics;
  // Widens the weapon number from three bits to four. Buttons 0x7C hold 15 in bits 3 to 6, hence
  // weapon 16, but the vanilla layout reads only bits 3 to 5, which hold 7, hence weapon 8.
  // Without the change bit 0x04 no weapon is named, so the 0x40 in 0x41 reads as join.
  short_tics.boom_weapons = true;
  demo::TicLayout long_tics = short_tics;
  // Selects full_turn over turn: turn 1 with full turn 300 prints 300 here, while turn -2 with
  // full turn -512 prints -2 under short_tics.
  long_tics.longtics = true;
  demo::TicLayout vanilla;
  // With 0x80 set the low two bits choose a command in place of fire and use: 0 load, 1 pause, 2
  // save, 3 restart. A save's slot starts at bit 2, so 0x96 is "save 5". Action words follow a
  // bar, and action bits without a word are shown together in hex, as 0xC0 is.
  const struct {
    demo::TicRecord record;
    const demo::TicLayout& layout;
    const char* line;
  } cases[] = {
      {record(50, -40, -2, -512, 0), short_tics, "    42 3   50  -40     -2"},
      {record(-128, 127, 127, -32768, 0), long_tics, "    42 3 -128  127 -32768"},
      {record(0, 0, 0, 0, 0x07), short_tics, "    42 3    0    0      0 fire use weapon 1"},
      {record(0, 0, 0, 0, 0x44 | 0x38), short_tics, "    42 3    0    0      0 weapon 16"},
      {record(0, 0, 0, 0, 0x44 | 0x38), vanilla, "    42 3    0    0      0 weapon 8"},
      {record(0, 0, 0, 0, 0x41), short_tics, "    42 3    0    0      0 fire join"},
      {record(0, 0, 0, 0, 0x81), short_tics, "    42 3    0    0      0 pause"},
      {record(0, 0, 0, 0, 0x80 | 0x02 | (5 << 2)), short_tics, "    42 3    0    0      0 save 5"},
      {record(0, 0, 0, 0, 0x80), short_tics, "    42 3    0    0      0 load"},
      {record(0, 0, 0, 0, 0x83), short_tics, "    42 3    0    0      0 restart"},
      {record(25, 0, 1, 300, 0x01, {0x3F | 0xC0, 2, 7, -120}), long_tics,
       "    42 3   25    0    300 fire | jump save 2 load 7 god noclip look -120 unknown 0xC0"},
      {record(0, 0, 0, 0, 0, {0x08}), long_tics, "    42 3    0    0      0 | god"},
  };
  for (const auto& c : cases) EXPECT_EQ(tic_line(c.record, c.layout), c.line);
}

TEST(TicLines, EveryRecordOfTheFileInFileOrder) {
  // Players 1 and 4 are present, so the records alternate between them, and the lines must show
  // those slots, not 1 and 2.
  Bytes demo = classic_header(109, {1, 0, 0, 1});
  demo += joined({short_record(50, 50, 0, 0x01), short_record(-25, 0, 4),
                  short_record(0, 0, 0, 0x81), short_record(0, 0, -1), end_marker_byte});
  MemoryFiles files;
  files.files["D.LMP"] = demo;
  const std::unique_ptr<platform::OpenFile> file =
      testing::value_of(files.open_file("D.LMP", platform::OpenMode::read_only));
  StringSink sink;
  demo::TicRecordsEnd end;
  {
    ConsoleWriter writer(Destination::stream, 80, sink);
    end = testing::value_of(print_tic_lines(writer, *file));
  }
  EXPECT_EQ(sink.text, crlf("     1 1   50   50      0 fire\n"
                            "     1 4  -25    0      4\n"
                            "     2 1    0    0      0 pause\n"
                            "     2 4    0    0     -1\n"));
  EXPECT_EQ(end.tics, 2u);
  // The marker is an offset from the start of the file, header included; here it is the last byte.
  EXPECT_EQ(end.marker, demo.size() - 1);
}

// The printer counts the tic's digits up from one line to the next: across a carry, a field that
// widens, a tic repeated for the next player and tics that jump from one batch to the next, its
// lines are tic_line's.
TEST(TicLines, ThePrintersTicFieldFollowsEveryRecordsTic) {
  demo::TicLayout layout;
  layout.present = {true, false, true, false};
  const std::uint8_t slots[] = {0, 2};
  // The first three bytes of a record are signed: 0xFD prints as -3 and 0xFF as -1.
  const std::uint8_t records[] = {0xFD, 40, 7, 0x01, 25, 0, 0xFF, 0x00};  // one tic, two players
  StringSink sink;
  std::string expected;
  {
    ConsoleWriter writer(Destination::stream, 80, sink);
    // One printer serves the whole loop, because what it carries over from the previous line is
    // under test; a new one for each batch would never meet a carry or a jump.
    TicLinePrinter printer(writer);
    printer.begin(layout);
    // Tics count from zero and print one higher: 8 and 9 give 9 and 10, and 999999 gives 1000000,
    // which outgrows the six columns. The 5 after 1999999 goes backwards.
    for (const std::uint64_t tic :
         std::initializer_list<std::uint64_t>{0, 1, 8, 9, 10, 98, 99, 100, 108, 109, 999998, 999999,
                                              1000000, 1999999, 5, 1ull << 40}) {
      const demo::TicBatch batch(records, 1, tic, layout, slots);
      printer.tics(batch);
      batch.for_each(
          [&](const demo::TicRecord& record) { expected += tic_line(record, layout) + "\n"; });
    }
  }
  EXPECT_EQ(sink.text, crlf(expected));
  // A line written out in full, since the comparison above would also pass if the printer and
  // tic_line were wrong in the same way.
  EXPECT_NE(sink.text.find("     1 1   -3   40      7 fire\r\n     1 3   25    0     -1\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace veldrix::console
