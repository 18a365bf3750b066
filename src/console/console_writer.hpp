// The console writer: every text the tool shows goes through it, item by item.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "common/byte_buffer.hpp"

namespace veldrix::console {

enum class PrintEnding { continue_line, end_line };

// What a line ends in, on the screen and on the stream.
inline constexpr std::string_view line_end_text = "\r\n";

// The screen is a terminal on standard output; the stream is anything else it is redirected to.
enum class Destination { screen, stream };

// Why a sink could not take the output: the operating system's message, and whether it was a
// pipe whose reader has gone.
struct WriteFailure {
  std::string reason;
  bool reader_gone = false;
};

class ByteSink {
 public:
  // Takes all the bytes, or gives why it could not.
  virtual std::optional<WriteFailure> write(std::string_view bytes) = 0;

 protected:
  ~ByteSink() = default;
};

// The text as the screen shows it, one visible cell for each character: control characters
// (the carriage return too) as "^X", bytes that are no printable UTF-8 as "\xHH".
std::string visible_text(std::string_view text);

// A number's text: its sign position (a blank, or "-" for a negative value) and its digits.
std::string number_text(std::int64_t value);

// The same text in a buffer of its own, with room for one character more after it.
class NumberText {
 public:
  explicit NumberText(std::int64_t value);
  std::string_view view() const { return {characters_.data() + start_, end_ - start_}; }
  // The text followed by a blank: the item print_number prints.
  std::string_view with_blank();

 private:
  std::array<char, 22> characters_;  // a sign, 19 digits at the most, and the blank
  std::size_t start_;
  std::size_t end_;
};

// A constant text that holds no carriage return, as the compiler checks: it prints without a
// search for the line ends a carriage return makes. The labels and names of a report are such.
class PlainText {
 public:
  template <std::size_t size>
  consteval PlainText(const char (&text)[size]) : text_(text, size - 1) {
    for (const char c : text_) {
      if (c == '\r') carriage_return_in_a_plain_text();
    }
  }
  constexpr std::string_view view() const { return text_; }

 private:
  // Never defined and not constexpr: a plain text with a carriage return does not compile.
  static void carriage_return_in_a_plain_text();

  std::string_view text_;
};

// One piece of a joined item: a constant text, checked as a PlainText, or any other text, which
// is searched for carriage returns.
class TextPiece {
 public:
  template <std::size_t size>
  consteval TextPiece(const char (&text)[size]) : text_(PlainText(text).view()), plain_(true) {}
  constexpr TextPiece(PlainText text) : text_(text.view()), plain_(true) {}
  // A number's text holds digits and its sign position only.
  TextPiece(const NumberText& number) : text_(number.view()), plain_(true) {}
  constexpr TextPiece(std::string_view text) : text_(text), plain_(false) {}
  TextPiece(const std::string& text) : text_(text), plain_(false) {}

  constexpr std::string_view view() const { return text_; }
  constexpr bool plain() const { return plain_; }

 private:
  std::string_view text_;
  bool plain_;
};

class ConsoleWriter {
 public:
  ConsoleWriter(Destination destination, int width, ByteSink& sink);
  ConsoleWriter(const ConsoleWriter&) = delete;
  ConsoleWriter& operator=(const ConsoleWriter&) = delete;
  ~ConsoleWriter();

  void print_text(std::string_view text, PrintEnding ending);
  // The same for a text known to hold no carriage return.
  void print_plain(PlainText text, PrintEnding ending);
  // A number item is its number text followed by one blank.
  void print_number(std::int64_t value, PrintEnding ending);
  // Bytes of a format of the caller's own, handed on exactly as they are, on the screen too: no
  // item is fitted to the width, no line end translated and no character shown otherwise. The
  // caller ends its lines itself; the column starts again after a line feed.
  void print_bytes(std::string_view bytes);
  // Whole lines of printable ASCII, each followed by line_end_text: printed as each line printed
  // with end_line is, on the stream in one copy when no line has been started.
  void print_lines(std::string_view lines);
  // One text item made of the pieces, printed as their concatenation is.
  void print_joined(std::initializer_list<TextPiece> pieces, PrintEnding ending);

  // Hands everything printed so far to the sink. After the sink has failed once, nothing more
  // is handed to it.
  void flush();

  // Why the sink could not take the output, once it failed.
  const std::optional<WriteFailure>& write_error() const { return write_error_; }

  std::int64_t column() const { return column_; }
  Destination destination() const { return destination_; }
  int width() const { return static_cast<int>(width_); }

 private:
  void print_item(std::string_view characters, PrintEnding ending);
  void print_screen_item(std::string_view characters, PrintEnding ending);
  // An item that holds no carriage return, printed without looking for one.
  void print_plain_item(std::string_view characters, PrintEnding ending);
  // The cells an item takes on the screen, a carriage return counting one.
  static std::int64_t screen_width(std::string_view characters);
  // Before an item n characters wide: a line end when it does not fit on the rest of the line.
  void make_room(std::int64_t n);
  // An item's characters on the stream, each carriage return a line end; the text from the
  // first of them (at run) on.
  void put_stream(std::string_view characters);
  void put_stream_lines(std::string_view characters, std::size_t run);
  void finish_item(PrintEnding ending);
  void line_end();
  void put_screen_cell(std::string_view bytes, int cell_width);

  Destination destination_;
  std::int64_t width_;
  std::int64_t column_ = 0;
  ByteSink& sink_;
  // The bytes printed and not yet handed on: in place up to a size that takes any report or screen
  // of the tool whole, and on the heap only past it.
  ByteBuffer<4096> pending_;
  std::optional<WriteFailure> write_error_;
};

}  // namespace veldrix::console
