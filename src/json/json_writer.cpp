#include "json/json_writer.hpp"

namespace veldrix::json {

void JsonWriter::strings(std::span<const std::string> texts) {
  begin_array();
  for (const std::string& text : texts) string(text);
  end_array();
}

}  // namespace veldrix::json
