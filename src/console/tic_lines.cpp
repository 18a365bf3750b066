#include "console/tic_lines.hpp"

#include "demo/header_format.hpp"
#include "demo/tic_buttons.hpp"

namespace veldrix::console {

namespace {

constexpr std::uint8_t known_actions = demo::action_jump | demo::action_save | demo::action_load |
                                       demo::action_god | demo::action_noclip | demo::action_look;

// The number right-aligned in width characters (its sign position included).
void append_field(std::string& line, std::int64_t value, std::size_t width) {
  const std::string text = number_text(value);
  if (text.size() < width) line.append(width - text.size(), ' ');
  line += text;
}

void append_word(std::string& line, std::string_view word) {
  line += ' ';
  line += word;
}

void append_word(std::string& line, std::string_view word, std::int64_t value) {
  append_word(line, word);
  append_word(line, std::to_string(value));
}

void append_buttons(std::string& line, const demo::TicButtons& buttons) {
  switch (buttons.special) {
    case demo::SpecialTic::pause:
      return append_word(line, "pause");
    case demo::SpecialTic::save:
      return append_word(line, "save", buttons.save_slot);
    case demo::SpecialTic::load:
      return append_word(line, "load");
    case demo::SpecialTic::restart:
      return append_word(line, "restart");
    case demo::SpecialTic::none:
      break;
  }
  if (buttons.fire) append_word(line, "fire");
  if (buttons.use) append_word(line, "use");
  if (buttons.weapon != 0) append_word(line, "weapon", buttons.weapon);
  if (buttons.join) append_word(line, "join");
}

void append_actions(std::string& line, const demo::TicActions& actions) {
  if (actions.bits == 0) return;
  line += " |";
  if ((actions.bits & demo::action_jump) != 0) append_word(line, "jump");
  if ((actions.bits & demo::action_save) != 0) append_word(line, "save", actions.save_slot);
  if ((actions.bits & demo::action_load) != 0) append_word(line, "load", actions.load_slot);
  if ((actions.bits & demo::action_god) != 0) append_word(line, "god");
  if ((actions.bits & demo::action_noclip) != 0) append_word(line, "noclip");
  if ((actions.bits & demo::action_look) != 0) append_word(line, "look", actions.look);
  const unsigned unknown = actions.bits & ~known_actions & 0xFFu;
  if (unknown != 0) {
    static constexpr char digits[] = "0123456789ABCDEF";
    append_word(line, "unknown 0x");
    line += digits[unknown >> 4];
    line += digits[unknown & 0xF];
  }
}

}  // namespace

std::string tic_line(const demo::TicRecord& record, const demo::TicLayout& layout) {
  std::string line;
  line.reserve(64);
  append_field(line, static_cast<std::int64_t>(record.tic) + 1, 6);
  append_field(line, record.player + 1, 2);
  append_field(line, record.forward, 5);
  append_field(line, record.side, 5);
  append_field(line, layout.longtics ? record.full_turn : record.turn, 7);
  append_buttons(line, demo::decode_buttons(record.buttons, layout.boom_weapons));
  append_actions(line, record.actions);
  return line;
}

void TicLinePrinter::begin(const demo::TicLayout& layout) {
  layout_ = layout;
  print_title();
}

void TicLinePrinter::print_title() {
  if (title_.empty()) return;
  console_.print_text(title_, PrintEnding::end_line);
  title_.clear();
}

void TicLinePrinter::tics(std::span<const demo::TicRecord> records) {
  for (const demo::TicRecord& record : records) {
    console_.print_text(tic_line(record, layout_), PrintEnding::end_line);
  }
}

Outcome<demo::TicRecordsEnd> print_tic_lines(ConsoleWriter& console, platform::OpenFile& file) {
  TicLinePrinter printer(console);
  Outcome<demo::DemoContents> contents = demo::read_demo_contents(file, &printer);
  if (!contents) return std::move(contents).failure();
  return contents->records;
}

Outcome<demo::TicRecordsEnd> print_tic_lines(ConsoleWriter& console, platform::OpenFile& file,
                                             const demo::DemoContents& contents) {
  TicLinePrinter printer(console);
  return demo::read_tic_records(file, demo::tic_layout(contents.header, contents.format), printer);
}

}  // namespace veldrix::console
