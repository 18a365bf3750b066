#include "console/tic_lines.hpp"

#include <array>
#include <charconv>
#include <cstring>

#include "demo/header_format.hpp"
#include "demo/tic_buttons.hpp"

namespace veldrix::console {

namespace {

constexpr std::uint8_t known_actions = demo::action_jump | demo::action_save | demo::action_load |
                                       demo::action_god | demo::action_noclip | demo::action_look;

// A field of a byte's value: right-aligned in its width, a sign position before the digits.
template <std::size_t width>
struct ByteField {
  std::array<char, 8> text{};  // width characters, then blanks
};

template <std::size_t width>
consteval std::array<ByteField<width>, 256> byte_fields() {
  std::array<ByteField<width>, 256> fields{};
  for (int byte = 0; byte < 256; ++byte) {
    const int value = byte < 128 ? byte : byte - 256;
    std::array<char, 8>& text = fields[static_cast<std::size_t>(byte)].text;
    text.fill(' ');
    int magnitude = value < 0 ? -value : value;
    std::size_t at = width;
    do {
      text[--at] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) text[at - 1] = '-';
  }
  return fields;
}

// Forward and side (a field of 5) and a short record's turn (of 7), by the stored byte.
constexpr std::array<ByteField<5>, 256> move_fields = byte_fields<5>();
constexpr std::array<ByteField<7>, 256> turn_fields = byte_fields<7>();

// Copies the field's 8 bytes whole, of which the first width count.
template <std::size_t width>
char* put_field(char* out, const ByteField<width>& field) {
  std::memcpy(out, field.text.data(), field.text.size());
  return out + width;
}

// A number right-aligned in width characters, its sign position included; wider when it does
// not fit.
char* put_number(char* out, std::int64_t value, std::size_t width) {
  const NumberText number(value);
  const std::string_view text = number.view();
  if (text.size() < width) {
    std::memset(out, ' ', width - text.size());
    out += width - text.size();
  }
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

char* put_word(char* out, std::string_view word) {
  *out++ = ' ';
  std::memcpy(out, word.data(), word.size());
  return out + word.size();
}

// A word and a number after it: a slot, a weapon or a pitch.
char* put_word(char* out, std::string_view word, int value) {
  out = put_word(out, word);
  *out++ = ' ';
  return std::to_chars(out, out + 8, value).ptr;
}

char* put_buttons(char* out, const demo::TicButtons& buttons) {
  switch (buttons.special) {
    case demo::SpecialTic::pause:
      return put_word(out, "pause");
    case demo::SpecialTic::save:
      return put_word(out, "save", buttons.save_slot);
    case demo::SpecialTic::load:
      return put_word(out, "load");
    case demo::SpecialTic::restart:
      return put_word(out, "restart");
    case demo::SpecialTic::none:
      break;
  }
  if (buttons.fire) out = put_word(out, "fire");
  if (buttons.use) out = put_word(out, "use");
  if (buttons.weapon != 0) out = put_word(out, "weapon", buttons.weapon);
  if (buttons.join) out = put_word(out, "join");
  return out;
}

char* put_actions(char* out, const demo::TicActions& actions) {
  *out++ = ' ';
  *out++ = '|';
  if ((actions.bits & demo::action_jump) != 0) out = put_word(out, "jump");
  if ((actions.bits & demo::action_save) != 0) out = put_word(out, "save", actions.save_slot);
  if ((actions.bits & demo::action_load) != 0) out = put_word(out, "load", actions.load_slot);
  if ((actions.bits & demo::action_god) != 0) out = put_word(out, "god");
  if ((actions.bits & demo::action_noclip) != 0) out = put_word(out, "noclip");
  if ((actions.bits & demo::action_look) != 0) out = put_word(out, "look", actions.look);
  const unsigned unknown = actions.bits & ~known_actions & 0xFFu;
  if (unknown != 0) {
    static constexpr char digits[] = "0123456789ABCDEF";
    out = put_word(out, "unknown 0x");
    *out++ = digits[unknown >> 4];
    *out++ = digits[unknown & 0xF];
  }
  return out;
}

// The longest line: a tic of 20 digits and its sign position, the player, forward, side and turn,
// every button word a byte may have and every action, with room to spare.
constexpr std::size_t longest_line = 160;

}  // namespace

[[gnu::always_inline]] inline std::string_view TicLinePrinter::tic_text(std::uint64_t tic) {
  if (tic != tic_ || tic_size_ == 0) [[unlikely]] {
    const bool next = tic_size_ != 0 && tic == tic_ + 1;
    tic_ = tic;
    if (!next || !count_up()) {
      tic_size_ = static_cast<std::size_t>(
          put_number(tic_field_.data(), static_cast<std::int64_t>(tic) + 1, 6) - tic_field_.data());
    }
  }
  return {tic_field_.data(), tic_size_};
}

bool TicLinePrinter::count_up() {
  for (std::size_t at = tic_size_; at-- > 0;) {
    char& digit = tic_field_[at];
    if (digit < '0') return false;  // the blanks before the digits
    if (digit != '9') {
      ++digit;
      return true;
    }
    digit = '0';
  }
  return false;
}

namespace {

// The record's line and its line end at out, which has room for the longest line; tic stands at
// the start of tic_field_size bytes, copied whole.
char* put_line(char* out, std::string_view tic, const demo::TicRecord& record,
               const demo::TicLayout& layout) {
  std::memcpy(out, tic.data(), tic_field_size);
  out += tic.size();
  *out++ = ' ';
  *out++ = static_cast<char>('1' + record.player);
  out = put_field(out, move_fields[static_cast<std::uint8_t>(record.forward)]);
  out = put_field(out, move_fields[static_cast<std::uint8_t>(record.side)]);
  if (layout.longtics) {
    out = put_number(out, record.full_turn, 7);
  } else {
    out = put_field(out, turn_fields[static_cast<std::uint8_t>(record.turn)]);
  }
  if (record.buttons != 0) {
    out = put_buttons(out, demo::decode_buttons(record.buttons, layout.boom_weapons));
  }
  if (record.actions.bits != 0) out = put_actions(out, record.actions);
  *out++ = '\r';
  *out++ = '\n';
  return out;
}

}  // namespace

std::string tic_line(const demo::TicRecord& record, const demo::TicLayout& layout) {
  std::array<char, longest_line> line;
  char tic[tic_field_size];
  const std::string_view tic_text(
      tic, static_cast<std::size_t>(put_number(tic, static_cast<std::int64_t>(record.tic) + 1, 6) -
                                    tic));
  const char* const end = put_line(line.data(), tic_text, record, layout);
  return std::string(line.data(), static_cast<std::size_t>(end - line.data()) - 2);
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

void TicLinePrinter::tics(const demo::TicBatch& batch) {
  // The lines are made in one buffer and printed a buffer at a time.
  std::array<char, 16 * 1024> lines;
  char* out = lines.data();
  char* const full = lines.data() + lines.size() - longest_line;
  batch.for_each([&](const demo::TicRecord& record) {
    out = put_line(out, tic_text(record.tic), record, layout_);
    if (out > full) {
      console_.print_lines({lines.data(), static_cast<std::size_t>(out - lines.data())});
      out = lines.data();
    }
  });
  console_.print_lines({lines.data(), static_cast<std::size_t>(out - lines.data())});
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
