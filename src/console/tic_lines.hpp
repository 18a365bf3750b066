// Every record of a demo as a line of text, in file order, for reading a demo's input tic by tic
// or comparing two demos with diff:
//
//   TTTTTT P FFFF SSSS RRRRRR[ BUTTONS][ | ACTIONS]
//
// the tic (from 1), the player (from 1, as the report counts them), forward, side and the turn as
// stored (a longtics record's 16-bit turn, else the byte), each right-aligned in a field of 6, 1,
// 4, 4 and 6 characters (a tic past 999999 widens its own), one blank between; then the buttons, as
// `fire`, `use`, `weapon N`, `join`, or for a special tic `pause`, `save N`, `load`, `restart`;
// then, when a DSDA record has actions, " |" and `jump`, `save N`, `load N`, `god`, `noclip`, `look
// N` (the pitch) and `unknown 0xHH` for other bits, in that order.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/outcome.hpp"
#include "console/console_writer.hpp"
#include "demo/header_reading.hpp"
#include "demo/tic_records.hpp"
#include "platform/open_file.hpp"

namespace veldrix::console {

std::string tic_line(const demo::TicRecord& record, const demo::TicLayout& layout);

// Prints the line of every record a reading hands on, as it comes, after a title line when it
// has one: printed once the records are reached, or by print_title().
// The room a tic's field is made in: a sign position and 20 digits at the most, and more.
inline constexpr std::size_t tic_field_size = 24;

class TicLinePrinter final : public demo::TicSink {
 public:
  explicit TicLinePrinter(ConsoleWriter& console, std::string title = {})
      : console_(console), title_(std::move(title)) {}
  TicLinePrinter(const TicLinePrinter&) = delete;
  TicLinePrinter& operator=(const TicLinePrinter&) = delete;

  void begin(const demo::TicLayout& layout) override;
  void tics(const demo::TicBatch& batch) override;
  void print_title();

 private:
  // The tic's field, kept from one record to the next: a tic follows the one before it on most
  // lines, and its digits are counted up in place.
  std::string_view tic_text(std::uint64_t tic);
  // Adds 1 to the field's digits; false when a carry would need a digit more.
  bool count_up();

  ConsoleWriter& console_;
  std::string title_;
  demo::TicLayout layout_;
  std::array<char, tic_field_size> tic_field_{};
  std::size_t tic_size_ = 0;  // 0 before the first tic
  std::uint64_t tic_ = 0;
};

// Reads the demo, printing the line of every record; gives where the records ended. Fails as the
// reading does, the lines of the records read before the failure printed.
Outcome<demo::TicRecordsEnd> print_tic_lines(ConsoleWriter& console, platform::OpenFile& file);

// The lines of a demo whose reading already gave its contents, the records read again.
Outcome<demo::TicRecordsEnd> print_tic_lines(ConsoleWriter& console, platform::OpenFile& file,
                                             const demo::DemoContents& contents);

}  // namespace veldrix::console
