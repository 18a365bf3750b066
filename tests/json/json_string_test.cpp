#include "json/json_string.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace veldrix::json {
namespace {

std::string string_text(std::string_view bytes) {
  TextBuffer out(1);  // grown for the string
  append_string(out, bytes);
  return std::move(out).take();
}

// Bytes read as Latin-1, each one the code point of its value, in UTF-8.
std::string latin1_reading(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text += c;
    } else {
      text += static_cast<char>(0xC0 | byte >> 6);
      text += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return text;
}

TEST(JsonString, UTF8StaysAndEveryOtherByteIsItsLatin1Reading) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"MAP01", "\"MAP01\""},
      {"a \"b\" \\c/", "\"a \\\"b\\\" \\\\c/\""},
      {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
      {std::string_view("\x00\x01\x1f\x1b[2J", 7), "\"\\u0000\\u0001\\u001f\\u001b[2J\""},
      {"\x7f", "\"\\u007f\""},  // DEL
      {"D\xc3\xa9mo \xe6\x97\xa5 \xf0\x9f\x98\x80",
       "\"D\xc3\xa9mo \xe6\x97\xa5 \xf0\x9f\x98\x80\""},
      {"\xc2\x9b", "\"\\u009b\""},    // a C1 control, though well-formed
      {"\xc2\xa0", "\"\xc2\xa0\""},   // the first character past them
      {"caf\xe9", "\"caf\\u00e9\""},  // Latin-1 é on its own
      {"\x80\xff", "\"\\u0080\\u00ff\""},
      {"\xe2\x82", "\"\\u00e2\\u0082\""},  // a sequence cut short
      {"\xe2\x82"
       "A",
       "\"\\u00e2\\u0082A\""},
      {"\xc0\xaf", "\"\\u00c0\\u00af\""},                        // overlong
      {"\xed\xa0\x80", "\"\\u00ed\\u00a0\\u0080\""},             // a surrogate
      {"\xf4\x90\x80\x80", "\"\\u00f4\\u0090\\u0080\\u0080\""},  // past U+10FFFF
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(string_text(bytes), text) << bytes;
  }
}

// What a JSON reader makes of the text: UTF-8 as it was, each stray byte its Latin-1 character.
TEST(JsonString, ReadersGetTheTextBack) {
  const std::string_view cases[] = {"plain", "D\xc3\xa9mo", "a\xe9\"b\"\xff\x01", "\xc2\x9b\x7f"};
  for (const std::string_view bytes : cases) {
    const nlohmann::json read = nlohmann::json::parse(string_text(bytes));
    const bool utf8 = bytes != "a\xe9\"b\"\xff\x01";
    EXPECT_EQ(read.get<std::string>(), utf8 ? std::string(bytes) : latin1_reading(bytes));
  }
}

}  // namespace
}  // namespace veldrix::json
