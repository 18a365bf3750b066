// Bytes that grow at their end, written piece by piece: the first in_place of them are held in the
// buffer itself, more on the heap. Nothing is filled before it is written, so a piece costs a check
// of the room left and a copy, and nothing is allocated while the room lasts.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace veldrix {

template <std::size_t in_place>
class ByteBuffer {
 public:
  ByteBuffer() = default;
  // Room for that many bytes before the first time it grows.
  explicit ByteBuffer(std::size_t room) {
    if (room > capacity_) grow(room);
  }
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;

  // Where the next piece goes, with room for size bytes; end_at then says where it ended.
  char* room_for(std::size_t size) {
    if (capacity_ - size_ < size) grow(size);
    return data_ + size_;
  }
  void end_at(const char* end) { size_ = static_cast<std::size_t>(end - data_); }

  void put(char c) {
    *room_for(1) = c;
    ++size_;
  }
  void put(std::string_view bytes) {
    std::copy_n(bytes.data(), bytes.size(), room_for(bytes.size()));
    size_ += bytes.size();
  }

  std::string_view text() const { return {data_, size_}; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() { size_ = 0; }
  // The bytes as a string of their own.
  std::string take() && { return std::string(text()); }

 private:
  // Room for more bytes beyond those held: at least twice the room there was. Kept out of the
  // pieces' way, so that writing one stays a check and a copy wherever it is inlined.
  [[gnu::noinline]] void grow(std::size_t more) {
    const std::size_t capacity = std::max(2 * capacity_, size_ + more);
    auto grown = std::make_unique_for_overwrite<char[]>(capacity);
    std::copy_n(data_, size_, grown.get());
    heap_ = std::move(grown);
    data_ = heap_.get();
    capacity_ = capacity;
  }

  std::array<char, in_place> local_;
  std::unique_ptr<char[]> heap_;
  char* data_ = local_.data();
  std::size_t size_ = 0;
  std::size_t capacity_ = in_place;
};

}  // namespace veldrix
