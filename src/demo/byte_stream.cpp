/*
 * Serves a demo's bytes through a window that lies either directly on bytes already in memory, the
 * known head or tail, or on a heap buffer filled from them and the file. Moving the window first
 * hashes what was consumed from it, and the first failed load is kept and stops later ones.
 */
#include "demo/byte_stream.hpp"

#include <algorithm>
#include <cstring>

namespace veldrix::demo {

namespace {

// The part of known that stands from offset on, as far as size bytes; empty when known does not
// hold the byte at offset.
std::span<const std::uint8_t> known_at(const KnownBytes& known, std::uint64_t offset,
                                       std::size_t size) {
  // The first test keeps the subtraction from wrapping below zero, and empty known bytes fail the
  // second. With 10 bytes known from 100, offset 104 gives at most 6.
  if (offset < known.offset || offset - known.offset >= known.bytes.size()) return {};
  const auto from = static_cast<std::size_t>(offset - known.offset);
  return known.bytes.subspan(from, std::min(size, known.bytes.size() - from));
}

}  // namespace

ByteStream::ByteStream(platform::OpenFile& file, std::uint64_t length, std::uint64_t from,
                       KnownBytes head, KnownBytes tail)
    : file_(file), length_(length), head_(head), tail_(tail), start_(from) {}

bool ByteStream::skip(std::uint64_t count) {
  // Goes window by window, as count may exceed what one holds. On false, the bytes already stepped
  // over stay consumed.
  while (count > 0) {
    const std::span<const std::uint8_t> bytes = ahead(1);
    if (bytes.empty()) return false;
    const auto step = static_cast<std::size_t>(std::min<std::uint64_t>(count, bytes.size()));
    consume(step);
    count -= step;
  }
  return true;
}

void ByteStream::hash_into(Md5& hash, std::uint64_t hash_end) {
  // Only the address is kept, so the hash must outlive its use here. Hashing starts at the current
  // offset and stops before hash_end.
  hash_ = &hash;
  hashed_to_ = offset();
  hash_end_ = hash_end;
}

void ByteStream::flush_hash() {
  if (hash_ == nullptr) return;
  // With 100 hashed up to, the offset at 300 and the end at 250, the 150 bytes from 100 are added.
  const std::uint64_t to = std::min(offset(), hash_end_);
  if (to <= hashed_to_) return;
  hash_->update({window_ + (hashed_to_ - start_), static_cast<std::size_t>(to - hashed_to_)});
  hashed_to_ = to;
}

bool ByteStream::window_in_known(std::size_t want) {
  const std::uint64_t next = start_ + at_;
  for (const KnownBytes* known : {&head_, &tail_}) {
    const std::span<const std::uint8_t> bytes = known_at(*known, next, capacity);
    if (bytes.empty()) continue;
    // Too few known bytes while the stream goes on: the caller must join them with what follows in
    // the buffer. At the stream's end a short window is all there is.
    if (bytes.size() < want && next + bytes.size() < length_) return false;
    window_ = bytes.data();
    start_ = next;
    at_ = 0;
    end_ = bytes.size();
    return true;
  }
  return false;
}

void ByteStream::refill(std::size_t want) {
  // Must come before the window moves, since the consumed bytes are read from it and may be
  // overwritten below.
  flush_hash();
  if (failure_) return;
  if (window_in_known(want)) return;
  // The bytes still ahead move to the buffer's start, and the rest is loaded after them.
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
  // The old window may be this same buffer, so the ranges can overlap.
  if (window_ != nullptr) std::memmove(buffer_.get(), window_ + at_, end_ - at_);
  window_ = buffer_.get();
  start_ += at_;
  end_ -= at_;
  at_ = 0;
  if (hashed_to_ < start_) hashed_to_ = start_;  // bytes passed by before hashing began
  const std::uint64_t read_from = start_ + end_;
  if (read_from >= length_) return;
  const auto count =
      static_cast<std::size_t>(std::min<std::uint64_t>(capacity - end_, length_ - read_from));
  if (Outcome<void> loaded = load(read_from, {buffer_.get() + end_, count}); !loaded) {
    failure_ = std::move(loaded).failure();
    at_ = end_ = 0;  // nothing more is ahead
    return;
  }
  end_ += count;
}

Outcome<void> ByteStream::load(std::uint64_t offset, std::span<std::uint8_t> out) {
  while (!out.empty()) {
    // Each turn takes one stretch. For 100 bytes from 0, with 30 known at the head and 20 from 80,
    // it copies 30, reads 50 and copies 20.
    std::span<const std::uint8_t> known = known_at(head_, offset, out.size());
    if (known.empty()) known = known_at(tail_, offset, out.size());
    if (!known.empty()) {
      std::copy(known.begin(), known.end(), out.begin());
      offset += known.size();
      out = out.subspan(known.size());
      continue;
    }
    // What is not known is read, up to where the file's known last part begins.
    std::size_t size = out.size();
    if (!tail_.bytes.empty() && tail_.offset > offset) {
      size = static_cast<std::size_t>(std::min<std::uint64_t>(size, tail_.offset - offset));
    }
    if (Outcome<void> read = file_.read_at(offset, out.first(size)); !read) return read;
    offset += size;
    out = out.subspan(size);
  }
  return {};
}

}  // namespace veldrix::demo
