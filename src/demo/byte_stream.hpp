// A demo file's bytes from an offset on, in the order they stand: read in chunks into one buffer,
// parsed from the bytes ahead and then consumed. Parts of the file already read (its start, its
// last part) are taken from memory where they stand, never read again, and the bytes consumed may
// be hashed as they go by, so that one pass over the file serves every view of it.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>

#include "common/md5.hpp"
#include "common/outcome.hpp"
#include "platform/open_file.hpp"

namespace veldrix::demo {

// Bytes of the file already in memory, from offset on.
struct KnownBytes {
  std::span<const std::uint8_t> bytes;
  std::uint64_t offset = 0;
};

class ByteStream {
 public:
  // The most bytes that ahead() can hold at once.
  static constexpr std::size_t capacity = 64 * 1024 + 64;

  ByteStream(platform::OpenFile& file, std::uint64_t length, std::uint64_t from, KnownBytes head,
             KnownBytes tail);

  // The bytes ahead: at least want of them (want <= capacity) unless the file ends first. After a
  // read that failed nothing is ahead.
  std::span<const std::uint8_t> ahead(std::size_t want) {
    if (end_ - at_ < want) refill(want);
    return {window_ + at_, end_ - at_};
  }

  void consume(std::size_t count) { at_ += count; }

  // Passes over count bytes; false when the file ends first.
  bool skip(std::uint64_t count);

  // The offset of the next byte ahead.
  std::uint64_t offset() const { return start_ + at_; }

  // From now on every byte consumed before hash_end goes into hash, which must outlive the
  // stream's use of it.
  void hash_into(Md5& hash, std::uint64_t hash_end = std::numeric_limits<std::uint64_t>::max());
  // Hands the bytes consumed so far to the hash.
  void flush_hash();
  // Hands the bytes consumed so far to the hash, and no more after them.
  void end_hash() {
    flush_hash();
    hash_ = nullptr;
  }

  // The read that ended the stream, if one did.
  const std::optional<RunFailure>& failure() const { return failure_; }

 private:
  void refill(std::size_t want);
  // Makes the bytes known from the next byte on the window, when they reach want bytes or the
  // file's end; false when they do not.
  bool window_in_known(std::size_t want);
  // Fills out with the file's bytes from offset, from memory where they are known.
  Outcome<void> load(std::uint64_t offset, std::span<std::uint8_t> out);

  platform::OpenFile& file_;
  std::uint64_t length_;
  KnownBytes head_;
  KnownBytes tail_;
  std::unique_ptr<std::uint8_t[]> buffer_;  // made when bytes must be read or joined
  // The bytes ahead stand in buffer_ or, where they are known, in that memory itself.
  const std::uint8_t* window_ = nullptr;
  std::optional<RunFailure> failure_;
  std::uint64_t start_ = 0;  // the file offset of window_[0]
  std::size_t at_ = 0;       // the next byte to parse
  std::size_t end_ = 0;      // past the last byte read
  Md5* hash_ = nullptr;
  std::uint64_t hashed_to_ = 0;  // the file offset up to which the hash has the bytes
  std::uint64_t hash_end_ = 0;
};

}  // namespace veldrix::demo
