// The bytes printed and not yet handed on: held in place up to a size that takes any report or
// screen of the tool whole, and on the heap only past it. Nothing is filled before it is written.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace veldrix::console {

class PendingBytes {
 public:
  PendingBytes() = default;
  PendingBytes(const PendingBytes&) = delete;
  PendingBytes& operator=(const PendingBytes&) = delete;

  void append(std::string_view bytes) {
    if (bytes.size() > capacity_ - size_) grow(bytes.size());
    std::memcpy(data_ + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
  }

  std::string_view view() const { return {data_, size_}; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() { size_ = 0; }

 private:
  static constexpr std::size_t in_place = 4096;

  // Room for more bytes beyond those held: at least twice the room there was.
  void grow(std::size_t more) {
    const std::size_t capacity = std::max(2 * capacity_, size_ + more);
    auto grown = std::make_unique_for_overwrite<char[]>(capacity);
    std::memcpy(grown.get(), data_, size_);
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

}  // namespace veldrix::console
