// The text of a JSON value on one line, written here rather than by the library: the strings of a
// demo file (its name, its footer's texts) are bytes that need not be UTF-8, and each byte that
// is not is kept, as the character of its Latin-1 reading, instead of being lost or refused.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace veldrix::json {

// An object keeps its keys in the order they were put.
using Value = nlohmann::ordered_json;

// An empty object with room for that many keys, for put to fill.
Value object_with_room(std::size_t keys);

// Puts the key and its value after the object's other keys. The library's own insertion looks for
// the key among those there first; every caller here puts each of its keys once, so the pair goes
// straight on the end.
void put(Value& object, std::string_view key, Value value);

// A JSON string, quotes included, of bytes that may be no UTF-8. Well-formed UTF-8 stays as it is;
// a byte that is not part of it is written as \u00XX (its Latin-1 reading). Control characters,
// DEL and the C1 controls are escaped too, so no byte of the text can steer a terminal.
void append_string(std::string& out, std::string_view bytes);

// The value's compact text: no blank anywhere outside a string, keys in their order, every
// string as append_string writes it, numbers as the library writes them.
void append_value(std::string& out, const Value& value);

}  // namespace veldrix::json
