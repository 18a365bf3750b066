#include "console/console_writer.hpp"

#include <gtest/gtest.h>

#include "support/string_sink.hpp"

namespace veldrix::console {
namespace {

using testing::StringSink;

struct Console {
  explicit Console(Destination destination, int width = 80) : writer(destination, width, sink) {}
  std::string bytes() {
    writer.flush();
    return sink.text;
  }
  StringSink sink;
  ConsoleWriter writer;
};

TEST(NumberText, SignPositionThenDigits) {
  const std::pair<std::int64_t, std::string_view> cases[] = {
      {0, " 0"},
      {7, " 7"},
      {-5, "-5"},
      {109, " 109"},
      {32767, " 32767"},
      {-32768, "-32768"},
      {2147483647, " 2147483647"},
      {-2147483648LL, "-2147483648"},
      {INT64_MIN, "-9223372036854775808"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(number_text(value), text) << value;
}

TEST(ConsoleWriter, NumberItemEndsWithABlankBeforeTheLineEnd) {
  Console console(Destination::stream);
  console.writer.print_text("Episode     :", PrintEnding::continue_line);
  console.writer.print_number(-5, PrintEnding::end_line);
  console.writer.print_number(2147483647, PrintEnding::end_line);
  EXPECT_EQ(console.bytes(), "Episode     :-5 \r\n 2147483647 \r\n");
}

TEST(ConsoleWriter, FitRuleKeepsAnExactFitAndMovesOneMore) {
  for (const Destination destination : {Destination::stream, Destination::screen}) {
    Console exact(destination, 10);
    exact.writer.print_text("12345", PrintEnding::continue_line);
    exact.writer.print_text("67890", PrintEnding::continue_line);
    exact.writer.print_text("x", PrintEnding::end_line);
    EXPECT_EQ(exact.bytes(), "1234567890\r\nx\r\n");

    Console over(destination, 10);
    over.writer.print_text("12345", PrintEnding::continue_line);
    over.writer.print_text("678901", PrintEnding::end_line);
    EXPECT_EQ(over.bytes(), "12345\r\n678901\r\n");

    Console number(destination, 10);
    number.writer.print_text("1234567", PrintEnding::continue_line);
    number.writer.print_number(12, PrintEnding::end_line);  // " 12 " is four characters
    EXPECT_EQ(number.bytes(), "1234567\r\n 12 \r\n");
  }
}

TEST(ConsoleWriter, LongItemAtLineStartWrapsOnTheScreenOnly) {
  Console stream(Destination::stream, 4);
  stream.writer.print_text("abcdefghij", PrintEnding::end_line);
  EXPECT_EQ(stream.bytes(), "abcdefghij\r\n");
  EXPECT_EQ(stream.writer.column(), 0);

  Console screen(Destination::screen, 4);
  screen.writer.print_text("abcdefghij", PrintEnding::end_line);
  EXPECT_EQ(screen.bytes(), "abcd\r\nefgh\r\nij\r\n");
}

TEST(ConsoleWriter, LongLineOnTheStreamStillMovesTheNextItem) {
  Console stream(Destination::stream, 4);
  stream.writer.print_text("abcdef", PrintEnding::continue_line);
  stream.writer.print_text("", PrintEnding::continue_line);  // c > W: even an empty item moves
  EXPECT_EQ(stream.bytes(), "abcdef\r\n");
}

TEST(ConsoleWriter, RowFilledExactlyThenEndedIsOneRow) {
  Console screen(Destination::screen, 5);
  screen.writer.print_text("abcde", PrintEnding::end_line);
  screen.writer.print_text("f", PrintEnding::end_line);
  EXPECT_EQ(screen.bytes(), "abcde\r\nf\r\n");
}

TEST(ConsoleWriter, CarriageReturnActsAsALineEnd) {
  for (const Destination destination : {Destination::stream, Destination::screen}) {
    Console console(destination);
    console.writer.print_text("Read me\r", PrintEnding::end_line);
    console.writer.print_text("\rAfter", PrintEnding::end_line);
    EXPECT_EQ(console.bytes(), "Read me\r\n\r\n\r\nAfter\r\n");
  }
}

TEST(ConsoleWriter, CarriageReturnCountsOneCharacterInTheFitRule) {
  Console console(Destination::stream, 10);
  console.writer.print_text("12345", PrintEnding::continue_line);
  console.writer.print_text("ab\rcd", PrintEnding::end_line);  // five characters: fits exactly
  EXPECT_EQ(console.bytes(), "12345ab\r\ncd\r\n");
}

TEST(ConsoleWriter, StreamWritesEveryOtherByteAsPrinted) {
  Console console(Destination::stream);
  const std::string text = "A\tB\x1b[31m\n\x82\xff";
  console.writer.print_text(text, PrintEnding::end_line);
  EXPECT_EQ(console.bytes(), text + "\r\n");
}

TEST(ConsoleWriter, ScreenShowsControlsAndStrayBytesVisibly) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"A\tB", "A^IB"},
      {"\x1b[31m", "^[[31m"},
      {"\n\x7f", "^J^?"},
      {"D\xc3\xa9MO", "D\xc3\xa9MO"},    // UTF-8 é passes
      {"\x82", "\\x82"},                 // a lone byte that is no UTF-8
      {"\xc2\x9b", "\\xC2\\x9B"},        // a C1 control, even well-formed
      {"\xe6\x97\xa5", "\xe6\x97\xa5"},  // a wide character
  };
  for (const auto& [text, shown] : cases) {
    Console screen(Destination::screen);
    screen.writer.print_text(text, PrintEnding::end_line);
    EXPECT_EQ(screen.bytes(), std::string(shown) + "\r\n") << text;
  }
}

// Raw bytes pass as they are on both destinations, the fit rule and the line ends left out; the
// column starts again after their last line feed.
TEST(ConsoleWriter, BytesPassUnchangedAndRestartTheColumnAfterALineFeed) {
  for (const Destination destination : {Destination::stream, Destination::screen}) {
    Console console(destination, 8);
    const std::string bytes = "{\"a\":\"\x1b\r\xff long past the width\"}\n";
    console.writer.print_bytes(bytes);
    EXPECT_EQ(console.writer.column(), 0);
    console.writer.print_bytes("abc");
    EXPECT_EQ(console.writer.column(), 3);
    EXPECT_EQ(console.bytes(), bytes + "abc");
  }
}

TEST(ConsoleWriter, VisibleFormsCountTheirColumns) {
  Console screen(Destination::screen, 6);
  screen.writer.print_text("abc", PrintEnding::continue_line);
  screen.writer.print_text("\t\t", PrintEnding::end_line);  // four columns do not fit in three
  screen.writer.print_text("abcde\t", PrintEnding::end_line);
  screen.writer.print_text("abcde\xe6\x97\xa5", PrintEnding::end_line);
  EXPECT_EQ(screen.bytes(), "abc\r\n^I^I\r\nabcde^\r\nI\r\nabcde\r\n\xe6\x97\xa5\r\n");
}

// A joined item prints as its pieces' concatenation printed as one text, whatever a piece holds and
// wherever the line stands, on both destinations; a plain text prints as print_text prints it.
TEST(ConsoleWriter, JoinedItemAndPlainTextPrintAsOneText) {
  const std::string name = "A\rB\xe6";  // a carriage return, and a character cut by the next piece
  const NumberText number(-42);
  for (const Destination destination : {Destination::stream, Destination::screen}) {
    for (const int width : {80, 12}) {
      for (const std::string_view before : {"", "1234567"}) {
        Console joined(destination, width);
        joined.writer.print_text(before, PrintEnding::continue_line);
        joined.writer.print_joined({"Name: ", name, "\x97\xa5", number}, PrintEnding::end_line);
        joined.writer.print_text(before, PrintEnding::continue_line);
        joined.writer.print_plain("Plain", PrintEnding::continue_line);
        joined.writer.print_plain("", PrintEnding::end_line);

        Console whole(destination, width);
        whole.writer.print_text(before, PrintEnding::continue_line);
        whole.writer.print_text("Name: " + name + "\x97\xa5-42", PrintEnding::end_line);
        whole.writer.print_text(before, PrintEnding::continue_line);
        whole.writer.print_text("Plain", PrintEnding::continue_line);
        whole.writer.print_text("", PrintEnding::end_line);
        EXPECT_EQ(joined.bytes(), whole.bytes()) << width << " " << before;
      }
    }
  }
}

// Lines handed over whole print as each line printed with end_line does: in one copy on a stream
// at a line's start, and through the fit rule after a started line or on the screen.
TEST(ConsoleWriter, WholeLinesPrintAsEachLineEnded) {
  for (const Destination destination : {Destination::stream, Destination::screen}) {
    for (const char* before : {"", "abc"}) {
      Console lines(destination, 6);
      lines.writer.print_text(before, PrintEnding::continue_line);
      lines.writer.print_lines("ab cd\r\n\r\nabcdefgh\r\n");

      Console each(destination, 6);
      each.writer.print_text(before, PrintEnding::continue_line);
      for (const char* line : {"ab cd", "", "abcdefgh"}) {
        each.writer.print_text(line, PrintEnding::end_line);
      }
      EXPECT_EQ(lines.bytes(), each.bytes()) << before;
      EXPECT_EQ(lines.writer.column(), 0);
    }
  }
}

}  // namespace
}  // namespace veldrix::console
