/*
 * Writes string arrays and hands over the finished text.
 */
#include "json/json_writer.hpp"

#include <utility>

namespace veldrix::json {

void JsonWriter::strings(std::span<const std::string> texts) {
  begin_array();
  for (const std::string& text : texts) string(text);
  end_array();
}

std::string JsonWriter::line() && {
  // Line feeds inside strings are escaped, so this one ends the line.
  text_.put('\n');
  return std::move(text_).take();
}

}  // namespace veldrix::json
