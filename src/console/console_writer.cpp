// Kept on purpose from the original console: the fit rule (an item that does not fit on the rest
// of a started line moves to the next one whole) and a carriage return inside a text as a line end.
#include "console/console_writer.hpp"

#include <algorithm>
#include <charconv>

#include "common/utf8.hpp"

namespace veldrix::console {

namespace {

// A carriage return inside a text is a whole line end: the usage screen and the error messages
// make their empty lines with it (a text ending in one, printed with end_line, leaves an empty
// line), so on the stream it becomes CR LF like every line end, and the column starts again.
constexpr char carriage_return = '\r';
constexpr std::size_t flush_threshold = 16384;

// Characters that a terminal shows two columns wide.
bool is_wide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
         (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
}

// On the screen every byte becomes one or more cells. A carriage return is a line end (width
// -1); other control characters show as "^X", bytes that are no printable UTF-8 as "\xHH".
template <typename CellAction>
void for_each_screen_cell(std::string_view characters, CellAction&& action) {
  static constexpr char hex_digits[] = "0123456789ABCDEF";
  std::size_t i = 0;
  while (i < characters.size()) {
    const unsigned char byte = static_cast<unsigned char>(characters[i]);
    if (byte == carriage_return) {
      action(characters.substr(i, 1), -1);
      ++i;
    } else if (byte < 0x20 || byte == 0x7F) {
      const char shown[2] = {'^', static_cast<char>(byte ^ 0x40)};
      action(std::string_view(shown, 1), 1);
      action(std::string_view(shown + 1, 1), 1);
      ++i;
    } else if (byte < 0x80) {
      action(characters.substr(i, 1), 1);
      ++i;
    } else {
      char32_t code_point = 0;
      const std::size_t length = utf8_sequence(characters.substr(i), code_point);
      if (length > 0 && code_point >= 0xA0) {
        action(characters.substr(i, length), is_wide(code_point) ? 2 : 1);
        i += length;
      } else {
        const char shown[4] = {'\\', 'x', hex_digits[byte >> 4], hex_digits[byte & 0xF]};
        for (const char& cell : shown) action(std::string_view(&cell, 1), 1);
        ++i;
      }
    }
  }
}

}  // namespace

std::string visible_text(std::string_view text) {
  std::string shown;
  for_each_screen_cell(text, [&](std::string_view bytes, int cell_width) {
    shown += cell_width < 0 ? std::string_view("^M") : bytes;
  });
  return shown;
}

NumberText::NumberText(std::int64_t value) : start_(0) {
  const std::uint64_t magnitude = value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                            : static_cast<std::uint64_t>(value);
  characters_[0] = value < 0 ? '-' : ' ';
  // The last character is left for the blank of with_blank.
  char* const digits = characters_.data() + 1;
  end_ = static_cast<std::size_t>(
      std::to_chars(digits, characters_.data() + characters_.size() - 1, magnitude).ptr -
      characters_.data());
}

std::string_view NumberText::with_blank() {
  characters_[end_] = ' ';
  return {characters_.data() + start_, end_ + 1 - start_};
}

std::string number_text(std::int64_t value) {
  return std::string(NumberText(value).view());
}

ConsoleWriter::ConsoleWriter(Destination destination, int width, ByteSink& sink)
    : destination_(destination), width_(width > 0 ? width : 80), sink_(sink) {}

ConsoleWriter::~ConsoleWriter() {
  flush();
}

void ConsoleWriter::flush() {
  if (pending_.empty()) return;
  if (!write_error_) write_error_ = sink_.write(pending_.text());
  pending_.clear();
}

void ConsoleWriter::print_text(std::string_view text, PrintEnding ending) {
  print_item(text, ending);
}

void ConsoleWriter::print_plain(PlainText text, PrintEnding ending) {
  print_plain_item(text.view(), ending);
}

void ConsoleWriter::print_bytes(std::string_view bytes) {
  pending_.put(bytes);
  const std::size_t line_feed = bytes.rfind('\n');
  column_ = line_feed == std::string_view::npos
                ? column_ + static_cast<std::int64_t>(bytes.size())
                : static_cast<std::int64_t>(bytes.size() - line_feed - 1);
  if (pending_.size() >= flush_threshold) flush();
}

void ConsoleWriter::print_lines(std::string_view lines) {
  if (destination_ == Destination::stream && column_ == 0) {
    pending_.put(lines);
    if (pending_.size() >= flush_threshold) flush();
    return;
  }
  while (!lines.empty()) {
    const std::size_t end = std::min(lines.find(line_end_text), lines.size());
    print_plain_item(lines.substr(0, end), PrintEnding::end_line);
    lines.remove_prefix(std::min(lines.size(), end + line_end_text.size()));
  }
}

void ConsoleWriter::print_number(std::int64_t value, PrintEnding ending) {
  NumberText text(value);
  print_plain_item(text.with_blank(), ending);
}

void ConsoleWriter::print_plain_item(std::string_view characters, PrintEnding ending) {
  if (destination_ == Destination::screen) return print_screen_item(characters, ending);
  make_room(static_cast<std::int64_t>(characters.size()));
  pending_.put(characters);
  column_ += static_cast<std::int64_t>(characters.size());
  finish_item(ending);
}

void ConsoleWriter::print_item(std::string_view characters, PrintEnding ending) {
  if (destination_ == Destination::screen) return print_screen_item(characters, ending);
  make_room(static_cast<std::int64_t>(characters.size()));
  put_stream(characters);
  finish_item(ending);
}

// Out of the stream's way: the stream's items, a report's forty, go without saving what the
// screen's cell by cell needs.
[[gnu::noinline]] void ConsoleWriter::print_screen_item(std::string_view characters,
                                                        PrintEnding ending) {
  make_room(screen_width(characters));
  for_each_screen_cell(characters, [this](std::string_view bytes, int cell_width) {
    if (cell_width < 0) {
      line_end();
    } else {
      put_screen_cell(bytes, cell_width);
    }
  });
  finish_item(ending);
}

void ConsoleWriter::print_joined(std::initializer_list<TextPiece> pieces, PrintEnding ending) {
  if (destination_ == Destination::screen) {
    // A character may stand across two pieces: the screen takes the item whole.
    std::string item;
    for (const TextPiece piece : pieces) item += piece.view();
    print_item(item, ending);
    return;
  }
  std::size_t n = 0;
  for (const TextPiece piece : pieces) n += piece.view().size();
  make_room(static_cast<std::int64_t>(n));
  for (const TextPiece piece : pieces) {
    if (piece.plain()) {
      pending_.put(piece.view());
      column_ += static_cast<std::int64_t>(piece.view().size());
    } else {
      put_stream(piece.view());
    }
  }
  finish_item(ending);
}

std::int64_t ConsoleWriter::screen_width(std::string_view characters) {
  std::int64_t width = 0;
  for_each_screen_cell(characters, [&](std::string_view, int cell_width) {
    width += cell_width < 0 ? 1 : cell_width;
  });
  return width;
}

void ConsoleWriter::make_room(std::int64_t n) {
  if (column_ > 0 && (column_ > width_ || n > width_ - column_)) line_end();
}

void ConsoleWriter::put_stream(std::string_view characters) {
  const std::size_t run = characters.find(carriage_return);
  if (run == std::string_view::npos) {
    pending_.put(characters);
    column_ += static_cast<std::int64_t>(characters.size());
    return;
  }
  put_stream_lines(characters, run);
}

[[gnu::noinline]] void ConsoleWriter::put_stream_lines(std::string_view characters,
                                                       std::size_t run) {
  while (true) {
    const std::string_view visible = characters.substr(0, run);
    pending_.put(visible);
    column_ += static_cast<std::int64_t>(visible.size());
    if (run == std::string_view::npos) return;
    line_end();
    characters.remove_prefix(run + 1);
    run = characters.find(carriage_return);
  }
}

void ConsoleWriter::finish_item(PrintEnding ending) {
  if (ending == PrintEnding::end_line) line_end();
  if (pending_.size() >= flush_threshold) flush();
}

void ConsoleWriter::line_end() {
  pending_.put(line_end_text);
  column_ = 0;
}

// A cell that would pass column W moves to the start of the next row first; a row filled
// exactly and then ended stays one row.
void ConsoleWriter::put_screen_cell(std::string_view bytes, int cell_width) {
  if (column_ > 0 && column_ + cell_width > width_) line_end();
  pending_.put(bytes);
  column_ += cell_width;
}

}  // namespace veldrix::console
