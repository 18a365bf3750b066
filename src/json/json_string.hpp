// The text of a JSON string on one line. The strings of a demo file (its name, its footer's texts)
// are bytes that need not be UTF-8, and each byte that is not is kept, as the character of its
// Latin-1 reading, instead of being lost or refused.
#pragma once

#include <string_view>

#include "json/text_buffer.hpp"

namespace veldrix::json {

// Appends a JSON string, quotes included, of bytes that may be no UTF-8. Well-formed UTF-8 stays
// as it is; a byte that is not part of it is written as \u00XX (its Latin-1 reading). Control
// characters, DEL and the C1 controls are escaped too, so no byte of the text can steer a terminal.
void append_string(TextBuffer& out, std::string_view bytes);

}  // namespace veldrix::json
