/*
 * Writes values through one JsonWriter per test and compares the whole finished line, so a comma
 * or bracket out of place anywhere fails. Members chain their value onto key(), while array
 * elements are written on the writer itself. Each begin call gets its matching end call before
 * line() consumes the moved writer and ends the text with a line feed.
 */
#include "json/json_writer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace veldrix::json {
namespace {

// Commas between members and elements at every depth, none after an opening bracket or a key,
// empty objects and arrays, keys in the order written, and every kind of value.
TEST(JsonWriter, CompactInTheOrderWritten) {
  JsonWriter json(8);  // grown time and again
  json.begin_object();
  json.key("z").integer(1);
  json.key("a").null();
  json.key("m").begin_array();
  json.boolean(true);
  json.boolean(false);
  json.end_array();
  json.key("n").begin_object();
  // Past the signed 64-bit maximum: a signed conversion would print -1.
  json.key("u").integer(std::numeric_limits<std::uint64_t>::max());
  json.key("i").integer(std::int64_t{-42});
  // An eight-bit value must print as the number 200, not as a character.
  json.key("b").integer(std::uint8_t{200});
  json.key("f").fraction(2.69);
  json.key("zero").fraction(0.0);
  json.end_object();
  json.key("s").string("x\xff");
  json.key("empty").begin_object();
  json.key("o").begin_object();
  json.end_object();
  json.key("a").begin_array();
  json.end_array();
  json.end_object();
  json.key("texts").strings(std::vector<std::string>{"a", "", "\"b\""});
  json.key("none").optional_string(std::nullopt);
  json.key("some").optional_string(std::string("t"));
  json.key("count").optional_integer(std::optional<int>(7));
  json.key("nothing").optional_integer(std::optional<int>());
  json.key("nested").begin_array();
  // Elements take no key, and a comma must follow even an empty container: [[],{},3].
  json.begin_array();
  json.end_array();
  json.begin_object();
  json.end_object();
  json.integer(3);
  json.end_array();
  json.end_object();
  EXPECT_EQ(std::move(json).line(),
            "{\"z\":1,\"a\":null,\"m\":[true,false],"
            "\"n\":{\"u\":18446744073709551615,\"i\":-42,\"b\":200,\"f\":2.69,\"zero\":0.0},"
            "\"s\":\"x\\u00ff\",\"empty\":{\"o\":{},\"a\":[]},\"texts\":[\"a\",\"\",\"\\\"b\\\"\"],"
            "\"none\":null,\"some\":\"t\",\"count\":7,\"nothing\":null,\"nested\":[[],{},3]}\n");
}

TEST(JsonWriter, ValuesAtTheTopLevelFollowOneAnother) {
  JsonWriter json(64);
  // The minimum has no positive counterpart in 64 bits, so negating it before printing would
  // overflow.
  json.integer(std::numeric_limits<std::int64_t>::min());
  json.fraction(-2.5);
  json.string("");
  EXPECT_EQ(std::move(json).line(), "-9223372036854775808,-2.5,\"\"\n");
}

}  // namespace
}  // namespace veldrix::json
