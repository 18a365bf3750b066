// Text that grows at its end inside a string allocated ahead, so that writing a piece of it costs
// a check of the room left and a copy: nothing is allocated while the room lasts.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace veldrix::json {

class TextBuffer {
 public:
  // Room for that many bytes before the first time it grows.
  explicit TextBuffer(std::size_t room) { storage_.resize(room); }

  // Where the next piece goes, with room for size bytes; end_at then says where it ended.
  char* room_for(std::size_t size) {
    if (storage_.size() - length_ < size) grow(size);
    return storage_.data() + length_;
  }
  void end_at(const char* end) { length_ = static_cast<std::size_t>(end - storage_.data()); }

  void put(char c) {
    *room_for(1) = c;
    ++length_;
  }
  void put(std::string_view bytes) {
    std::copy_n(bytes.data(), bytes.size(), room_for(bytes.size()));
    length_ += bytes.size();
  }

  std::string_view text() const { return {storage_.data(), length_}; }
  // The text, the buffer's string cut to it.
  std::string take() &&;

 private:
  void grow(std::size_t size);

  std::string storage_;  // its size is the room; the text is its first length_ bytes
  std::size_t length_ = 0;
};

}  // namespace veldrix::json
