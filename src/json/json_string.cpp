#include "json/json_string.hpp"

#include <algorithm>

#include "common/utf8.hpp"

namespace veldrix::json {

namespace {

constexpr char hex_digits[] = "0123456789abcdef";
constexpr std::size_t longest_escape = 6;  // \u00XX, for one byte

char* append_escape(char* at, unsigned code) {
  at = std::copy_n("\\u00", 4, at);
  *at++ = hex_digits[code >> 4];
  *at++ = hex_digits[code & 0xF];
  return at;
}

bool is_plain(unsigned char byte) {
  return byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\';
}

// The short escape JSON has for a few control characters; 0 for every other byte.
char short_escape(unsigned char byte) {
  switch (byte) {
    case '"':
      return '"';
    case '\\':
      return '\\';
    case '\b':
      return 'b';
    case '\f':
      return 'f';
    case '\n':
      return 'n';
    case '\r':
      return 'r';
    case '\t':
      return 't';
    default:
      return 0;
  }
}

}  // namespace

void append_string(TextBuffer& out, std::string_view bytes) {
  char* at = out.room_for(longest_escape * bytes.size() + 2);
  *at++ = '"';
  std::size_t i = 0;
  while (i < bytes.size()) {
    // A run of printable ASCII that needs no escape goes on in one piece.
    std::size_t plain = i;
    while (plain < bytes.size() && is_plain(static_cast<unsigned char>(bytes[plain]))) ++plain;
    at = std::copy_n(bytes.data() + i, plain - i, at);
    i = plain;
    if (i == bytes.size()) break;
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (const char escape = short_escape(byte)) {
      *at++ = '\\';
      *at++ = escape;
      ++i;
    } else if (byte < 0x20 || byte == 0x7F) {
      at = append_escape(at, byte);
      ++i;
    } else {
      char32_t code_point = 0;
      const std::size_t length = utf8_sequence(bytes.substr(i), code_point);
      if (length == 0) {
        at = append_escape(at, byte);  // no UTF-8: the byte's Latin-1 reading
        ++i;
      } else if (code_point < 0xA0) {
        at = append_escape(at, static_cast<unsigned>(code_point));  // a C1 control
        i += length;
      } else {
        at = std::copy_n(bytes.data() + i, length, at);
        i += length;
      }
    }
  }
  *at++ = '"';
  out.end_at(at);
}

}  // namespace veldrix::json
