// A JSON value on one line, written as it goes: each call appends its piece of text to one string,
// with the comma it needs before it, and nothing is built or kept of the value but the text. No
// blank anywhere outside a string; an object's keys come in the order they were written.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "json/json_number.hpp"
#include "json/json_string.hpp"

namespace veldrix::json {

class JsonWriter {
 public:
  // Appends to out, which must outlive the writer.
  explicit JsonWriter(std::string& out) : out_(out) {}

  void begin_object() { open('{'); }
  void end_object() { close('}'); }
  void begin_array() { open('['); }
  void end_array() { close(']'); }

  // An object's next key, then its value. A key is one of our own names or a number's digits,
  // which JSON takes as they are.
  JsonWriter& key(std::string_view name) {
    separate();
    out_ += '"';
    out_ += name;
    out_ += "\":";
    return *this;
  }

  // A value: an object's, after its key, or an array's next element.
  void string(std::string_view bytes) {
    separate();
    append_string(out_, bytes);
    comma_due_ = true;
  }
  template <std::integral Integer>
    requires(!std::same_as<Integer, bool>)
  void integer(Integer value) {
    separate();
    append_integer(out_, value);
    comma_due_ = true;
  }
  void fraction(double value) {
    separate();
    append_fraction(out_, value);
    comma_due_ = true;
  }
  void boolean(bool value) { literal(value ? "true" : "false"); }
  void null() { literal("null"); }

  // The value, or null without one.
  void optional_string(const std::optional<std::string>& text) {
    text ? string(*text) : null();
  }
  template <std::integral Integer>
  void optional_integer(const std::optional<Integer>& value) {
    value ? integer(*value) : null();
  }

  // An array of the texts, in order.
  void strings(std::span<const std::string> texts);

 private:
  void separate() {
    if (comma_due_) out_ += ',';
    comma_due_ = false;
  }
  void open(char bracket) {
    separate();
    out_ += bracket;
  }
  void close(char bracket) {
    out_ += bracket;
    comma_due_ = true;
  }
  void literal(std::string_view text) {
    separate();
    out_ += text;
    comma_due_ = true;
  }

  std::string& out_;
  bool comma_due_ = false;  // a value was written since the last key or opening bracket
};

}  // namespace veldrix::json
