// A JSON value on one line, written as it goes: each call puts its piece of text at the end of one
// buffer, with the comma it needs before it, and nothing is built or kept of the value but the
// text. No blank anywhere outside a string; an object's keys come in the order they were written.
#pragma once

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "json/json_number.hpp"
#include "json/json_string.hpp"
#include "json/text_buffer.hpp"

namespace veldrix::json {

class JsonWriter {
 public:
  // Room for that many bytes of text before the buffer first grows.
  explicit JsonWriter(std::size_t room) : text_(room) {}

  void begin_object() { open('{'); }
  void end_object() { close('}'); }
  void begin_array() { open('['); }
  void end_array() { close(']'); }

  // An object's next key, then its value. A key is one of our own names or a number's digits,
  // which JSON takes as they are.
  JsonWriter& key(std::string_view name) {
    char* at = text_.room_for(name.size() + 4);
    if (comma_due_) *at++ = ',';
    *at++ = '"';
    at = std::copy_n(name.data(), name.size(), at);
    *at++ = '"';
    *at++ = ':';
    text_.end_at(at);
    comma_due_ = false;
    return *this;
  }

  // An object's next key that may be any text, escaped as a string is.
  JsonWriter& text_key(std::string_view name) {
    if (comma_due_) text_.put(',');
    append_string(text_, name);
    text_.put(':');
    comma_due_ = false;
    return *this;
  }

  // A value: an object's, after its key, or an array's next element.
  void string(std::string_view bytes) {
    separate();
    append_string(text_, bytes);
  }
  template <WholeNumber Integer>
  void integer(Integer value) {
    separate();
    append_integer(text_, value);
  }
  // To two decimals, as json_number.hpp writes it.
  void fraction(double value) {
    separate();
    append_fraction(text_, value);
  }
  void boolean(bool value) { literal(value ? "true" : "false"); }
  void null() { literal("null"); }

  // The value, or null without one.
  void optional_string(const std::optional<std::string>& text) { text ? string(*text) : null(); }
  template <WholeNumber Integer>
  void optional_integer(const std::optional<Integer>& value) {
    value ? integer(*value) : null();
  }

  // An array of the texts, in order.
  void strings(std::span<const std::string> texts);

  // The text written, and a line feed after it.
  std::string line() &&;

 private:
  // The comma before a value, if one is due; then one is due after it.
  void separate() {
    if (comma_due_) text_.put(',');
    comma_due_ = true;
  }
  void open(char bracket) {
    separate();
    text_.put(bracket);
    comma_due_ = false;
  }
  void close(char bracket) {
    text_.put(bracket);
    comma_due_ = true;
  }
  void literal(std::string_view text) {
    separate();
    text_.put(text);
  }

  TextBuffer text_;
  bool comma_due_ = false;  // a value was written since the last key or opening bracket
};

}  // namespace veldrix::json
