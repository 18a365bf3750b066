// The console writer: every text the tool shows goes through it, item by item.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veldrix::console {

enum class PrintEnding { continue_line, end_line };

// The screen is a terminal on standard output; the stream is anything else it is redirected to.
enum class Destination { screen, stream };

class ByteSink {
 public:
  // Takes all the bytes, or gives the reason (the operating system's message) why it could not.
  virtual std::optional<std::string> write(std::string_view bytes) = 0;

 protected:
  ~ByteSink() = default;
};

// The text as the screen shows it, one visible cell for each character: control characters
// (the carriage return too) as "^X", bytes that are no printable UTF-8 as "\xHH".
std::string visible_text(std::string_view text);

// Length of the well-formed UTF-8 sequence of two to four bytes at the start of bytes, with its
// code point; 0 when there is none (an ASCII byte included).
std::size_t utf8_sequence(std::string_view bytes, char32_t& code_point);

// A number's text: its sign position (a blank, or "-" for a negative value) and its digits.
std::string number_text(std::int64_t value);

class ConsoleWriter {
 public:
  ConsoleWriter(Destination destination, int width, ByteSink& sink);
  ConsoleWriter(const ConsoleWriter&) = delete;
  ConsoleWriter& operator=(const ConsoleWriter&) = delete;
  ~ConsoleWriter();

  void print_text(std::string_view text, PrintEnding ending);
  // A number item is its number text followed by one blank.
  void print_number(std::int64_t value, PrintEnding ending);
  // Bytes of a format of the caller's own, handed on exactly as they are, on the screen too: no
  // item is fitted to the width, no line end translated and no character shown otherwise. The
  // caller ends its lines itself; the column starts again after a line feed.
  void print_bytes(std::string_view bytes);

  // Hands everything printed so far to the sink. After the sink has failed once, nothing more
  // is handed to it.
  void flush();

  // Why the sink could not take the output, once it failed.
  const std::optional<std::string>& write_error() const { return write_error_; }

  std::int64_t column() const { return column_; }

 private:
  void print_item(std::string_view characters, PrintEnding ending);
  std::int64_t item_width(std::string_view characters) const;
  void line_end();
  void put_screen_cell(std::string_view bytes, int cell_width);

  Destination destination_;
  std::int64_t width_;
  std::int64_t column_ = 0;
  ByteSink& sink_;
  std::string pending_;
  std::optional<std::string> write_error_;
};

}  // namespace veldrix::console
