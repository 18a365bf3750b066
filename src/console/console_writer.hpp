// The console writer: every text the tool shows goes through it, item by item.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace veldrix::console {

enum class PrintEnding { continue_line, end_line };

// The screen is a terminal on standard output; the stream is anything else it is redirected to.
enum class Destination { screen, stream };

class ByteSink {
 public:
  virtual void write(std::string_view bytes) = 0;

 protected:
  ~ByteSink() = default;
};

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

  // Hands everything printed so far to the sink.
  void flush();

  std::int64_t column() const { return column_; }

 private:
  void print_item(std::string_view characters, PrintEnding ending);
  std::int64_t item_width(std::string_view characters) const;
  void line_end();
  void put_screen_cell(std::string_view bytes, int cell_width);

  template <typename CellAction>
  void for_each_screen_cell(std::string_view characters, CellAction&& action) const;

  Destination destination_;
  std::int64_t width_;
  std::int64_t column_ = 0;
  ByteSink& sink_;
  std::string pending_;
};

}  // namespace veldrix::console
