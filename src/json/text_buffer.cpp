/*
 * Enlarges the storage at least twofold, and moves the text out cut to its length.
 */
#include "json/text_buffer.hpp"

#include <algorithm>
#include <utility>

namespace veldrix::json {

void TextBuffer::grow(std::size_t size) {
  storage_.resize(std::max(2 * storage_.size(), length_ + size));
}

std::string TextBuffer::take() && {
  storage_.resize(length_);
  return std::move(storage_);
}

}  // namespace veldrix::json
