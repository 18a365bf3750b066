// --json's text: a line grows in a buffer allocated ahead for the whole object (JsonWriter), and is
// taken out as a string of its own when it is done.
#pragma once

#include "common/byte_buffer.hpp"

namespace veldrix::json {

using TextBuffer = ByteBuffer<0>;

}  // namespace veldrix::json
