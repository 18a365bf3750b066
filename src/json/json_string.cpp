#include "json/json_string.hpp"

#include "console/console_writer.hpp"

namespace veldrix::json {

namespace {

constexpr char hex_digits[] = "0123456789abcdef";

void append_escape(std::string& out, unsigned code) {
  out += "\\u00";
  out += hex_digits[code >> 4];
  out += hex_digits[code & 0xF];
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

void append_string(std::string& out, std::string_view bytes) {
  out += '"';
  std::size_t i = 0;
  while (i < bytes.size()) {
    // A run of printable ASCII that needs no escape goes on in one piece.
    std::size_t plain = i;
    while (plain < bytes.size() && is_plain(static_cast<unsigned char>(bytes[plain]))) ++plain;
    out.append(bytes.substr(i, plain - i));
    i = plain;
    if (i == bytes.size()) break;
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (const char escape = short_escape(byte)) {
      out += '\\';
      out += escape;
      ++i;
    } else if (byte < 0x20 || byte == 0x7F) {
      append_escape(out, byte);
      ++i;
    } else {
      char32_t code_point = 0;
      const std::size_t length = console::utf8_sequence(bytes.substr(i), code_point);
      if (length == 0) {
        append_escape(out, byte);  // no UTF-8: the byte's Latin-1 reading
        ++i;
      } else if (code_point < 0xA0) {
        append_escape(out, static_cast<unsigned>(code_point));  // a C1 control
        i += length;
      } else {
        out.append(bytes.substr(i, length));
        i += length;
      }
    }
  }
  out += '"';
}

}  // namespace veldrix::json
