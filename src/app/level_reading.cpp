// Kept on purpose from the original tool: the level is read by its BASIC-style number parser
// ("&H" and "&O" bases, "E"/"D" exponents, type marks), of which two characters ever reach it.
#include "app/level_reading.hpp"

#include <cmath>

#include "common/ascii_case.hpp"

namespace veldrix::app {

namespace {

// Tested before each digit is added, so the exponent read grows to 3999 at most (399, then a 9)
// and cannot overflow an int, however many digits follow.
constexpr int exponent_limit = 400;

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

int digit_value(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  return value < base ? value : -1;
}

bool is_letter(char c, char upper) {
  return ascii_upper(c) == upper;
}

// At the end peek gives a null character, which is no digit, sign, point or letter, so the scans
// stop there by their ordinary tests. advance checks no bound itself: call it only after peek has
// matched something.
class LevelScanner {
 public:
  explicit LevelScanner(std::string_view text) : text_(text) {}

  void skip_blanks() {
    while (position_ < text_.size() && is_blank(text_[position_])) ++position_;
  }
  bool at_end() const { return position_ >= text_.size(); }
  char peek() const { return at_end() ? '\0' : text_[position_]; }
  void advance() { ++position_; }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

struct ScannedNumber {
  double value = 0;
  // Tells a written 0 from no digits at all, since both leave value at 0.
  bool has_digit = false;
  bool plain_whole = true;  // no decimal point and no exponent letter
};

// "&H" hexadecimal, "&O" octal, or "&" and octal digits.
ScannedNumber scan_based_number(LevelScanner& scan) {
  ScannedNumber number;
  int base = 8;
  if (is_letter(scan.peek(), 'H')) {
    base = 16;
    scan.advance();
  } else if (is_letter(scan.peek(), 'O')) {
    scan.advance();
  }
  // Unlike the decimal scan, this one stops at a blank. "&H1F" gives 1, then 1 * 16 + 15 = 31; in
  // base 8 an "8" ends the number.
  for (int digit; !scan.at_end() && (digit = digit_value(scan.peek(), base)) >= 0; scan.advance()) {
    number.value = number.value * base + digit;
    number.has_digit = true;
  }
  return number;
}

// Sign, digits with at most one decimal point, exponent ("E" or "D"); blanks are skipped anywhere.
ScannedNumber scan_decimal_number(LevelScanner& scan) {
  ScannedNumber number;
  bool negative = false;
  if (scan.peek() == '+' || scan.peek() == '-') {
    negative = scan.peek() == '-';
    scan.advance();
  }
  double mantissa = 0;
  int fraction_digits = 0;
  bool has_point = false;
  // The point is only counted past, not applied: "1.5" leaves mantissa 15 and one fraction digit.
  // A second point ends the number.
  for (;; scan.advance()) {
    scan.skip_blanks();
    const char c = scan.peek();
    if (c >= '0' && c <= '9') {
      mantissa = mantissa * 10 + (c - '0');
      number.has_digit = true;
      if (has_point) ++fraction_digits;
    } else if (c == '.' && !has_point) {
      has_point = true;
      number.plain_whole = false;
    } else {
      break;
    }
  }
  int exponent = 0;
  if (is_letter(scan.peek(), 'E') || is_letter(scan.peek(), 'D')) {
    number.plain_whole = false;
    scan.advance();
    scan.skip_blanks();
    bool negative_exponent = false;
    if (scan.peek() == '+' || scan.peek() == '-') {
      negative_exponent = scan.peek() == '-';
      scan.advance();
    }
    for (;; scan.advance()) {
      scan.skip_blanks();
      const char c = scan.peek();
      if (c < '0' || c > '9') break;
      if (exponent < exponent_limit) exponent = exponent * 10 + (c - '0');
    }
    if (negative_exponent) exponent = -exponent;
  }
  // "1.5E1" becomes 15 * 10^(1 - 1) = 15. A zero mantissa skips the power, because "0E999" would
  // multiply 0 by infinity and give a NaN instead of 0.
  if (number.has_digit && mantissa != 0) {
    number.value = mantissa * std::pow(10.0, exponent - fraction_digits);
  }
  if (negative) number.value = -number.value;
  return number;
}

}  // namespace

// Text without digits reads as 0, and what follows the number is ignored unless it begins with a
// type mark: "5x" gives 5.
Outcome<std::int16_t> read_level_text(std::string_view text) {
  LevelScanner scan(text);
  scan.skip_blanks();
  ScannedNumber number;
  if (scan.peek() == '&') {
    scan.advance();
    number = scan_based_number(scan);
  } else {
    number = scan_decimal_number(scan);
  }
  scan.skip_blanks();
  const char mark = scan.peek();
  // "5%" passes, while "5.0%", "5E0%" and a lone "%" fail.
  if ((mark == '%' || mark == '&') && !(number.has_digit && number.plain_whole)) {
    return RunFailure{FailureKind::unreadable_number};
  }
  // Follows the current rounding mode; in the default one 2.5 gives 2 and 3.5 gives 4.
  const double level = std::nearbyint(number.value);
  // Written as a negated range so that a NaN fails as well. It must come before the cast, which is
  // undefined for a value that does not fit.
  if (!(level >= -32768.0 && level <= 32767.0)) return RunFailure{FailureKind::unreadable_number};
  return static_cast<std::int16_t>(level);
}

}  // namespace veldrix::app
