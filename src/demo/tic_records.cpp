#include "demo/tic_records.hpp"

#include <algorithm>
#include <memory>
#include <optional>

#include "common/little_endian.hpp"
#include "demo/demo_footer.hpp"

namespace veldrix::demo {

namespace {

constexpr std::uint8_t key_frame_flag = 0x01;
constexpr std::uint8_t first_boom_version = 200;
constexpr std::size_t short_record = 4;
constexpr std::size_t key_frame_length_size = 4;
// A longtics record, its action byte, two slot bytes and a pitch.
constexpr std::size_t largest_record = 5 + 1 + 1 + 1 + 2;
constexpr std::size_t largest_tic = largest_record * player_slots;
constexpr std::size_t chunk_size = 64 * 1024;

// The file read from an offset on in chunks, one buffer for the whole read: a tic is parsed from
// the bytes ahead and then consumed. A read that fails ends the stream: nothing is ahead from then
// on, and the failure is kept for the reader to give back.
class ByteStream {
 public:
  ByteStream(platform::OpenFile& file, std::uint64_t length, std::uint64_t from)
      : file_(file),
        length_(length),
        buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(buffer_size)),
        start_(from) {}

  // The bytes ahead: at least want of them (want <= largest_tic) unless the file ends first.
  std::span<const std::uint8_t> ahead(std::size_t want) {
    if (end_ - at_ < want) refill();
    return bytes().subspan(at_, end_ - at_);
  }

  void consume(std::size_t count) { at_ += count; }

  // Passes over count bytes, as many as the buffer holds at a time; false when the file ends
  // first.
  bool skip(std::uint64_t count) {
    while (count > 0) {
      const std::span<const std::uint8_t> bytes = ahead(1);
      if (bytes.empty()) return false;
      const auto step = static_cast<std::size_t>(std::min<std::uint64_t>(count, bytes.size()));
      consume(step);
      count -= step;
    }
    return true;
  }

  std::uint64_t offset() const { return start_ + at_; }

  // The read that ended the stream, if one did.
  const std::optional<RunFailure>& failure() const { return failure_; }

 private:
  static constexpr std::size_t buffer_size = chunk_size + largest_tic;

  std::span<std::uint8_t> bytes() const { return std::span(buffer_.get(), buffer_size); }

  void refill() {
    std::copy(buffer_.get() + at_, buffer_.get() + end_, buffer_.get());
    start_ += at_;
    end_ -= at_;
    at_ = 0;
    const std::uint64_t read_from = start_ + end_;
    if (failure_ || read_from >= length_) return;
    const auto count =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer_size - end_, length_ - read_from));
    if (Outcome<void> read = file_.read_at(read_from, bytes().subspan(end_, count)); !read) {
      failure_ = std::move(read).failure();
      end_ = 0;  // nothing more is ahead
      return;
    }
    end_ += count;
  }

  platform::OpenFile& file_;
  std::uint64_t length_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::optional<RunFailure> failure_;
  std::uint64_t start_ = 0;  // the file offset of buffer_[0]
  std::size_t at_ = 0;       // the next byte to parse
  std::size_t end_ = 0;      // past the last byte read
};

// The record at the start of bytes and its length, or 0 when bytes end before it does.
std::size_t parse_record(std::span<const std::uint8_t> bytes, const TicLayout& layout,
                         TicRecord& record) {
  const std::size_t size = layout.longtics ? short_record + 1 : short_record;
  if (bytes.size() < size + (layout.action_bytes ? 1 : 0)) return 0;
  record.forward = static_cast<std::int8_t>(bytes[0]);
  record.side = static_cast<std::int8_t>(bytes[1]);
  if (layout.longtics) {
    record.full_turn = little_endian_16(&bytes[2]);
    record.turn = static_cast<std::int8_t>(bytes[3]);
    record.buttons = bytes[4];
  } else {
    record.turn = static_cast<std::int8_t>(bytes[2]);
    record.full_turn = static_cast<std::int16_t>(record.turn * 256);
    record.buttons = bytes[3];
  }
  // Without action bytes the record's actions stay as they were made: none.
  if (!layout.action_bytes) return size;
  std::size_t at = size;
  TicActions& actions = record.actions;
  actions = {};
  actions.bits = bytes[at++];
  // The data follow in the order of their bits.
  const std::size_t data = ((actions.bits & action_save) != 0 ? 1 : 0) +
                           ((actions.bits & action_load) != 0 ? 1 : 0) +
                           ((actions.bits & action_look) != 0 ? 2 : 0);
  if (bytes.size() < at + data) return 0;
  if ((actions.bits & action_save) != 0) actions.save_slot = bytes[at++];
  if ((actions.bits & action_load) != 0) actions.load_slot = bytes[at++];
  if ((actions.bits & action_look) != 0) {
    actions.look = little_endian_16(&bytes[at]);
    at += 2;
  }
  return at;
}

// Passes over the key frame: its length, then the saved state. False when the file ends first.
bool skip_key_frame(ByteStream& stream) {
  const std::span<const std::uint8_t> bytes = stream.ahead(key_frame_length_size);
  if (bytes.size() < key_frame_length_size) return false;
  const std::uint64_t length = little_endian_32(bytes.data());
  stream.consume(key_frame_length_size);
  return stream.skip(length);
}

}  // namespace

std::size_t TicLayout::players() const {
  return static_cast<std::size_t>(std::count(present.begin(), present.end(), true));
}

TicLayout tic_layout(const HeaderBytes& header, const HeaderFormat& format) {
  TicLayout layout;
  for (std::size_t slot = 0; slot < player_slots; ++slot) {
    layout.present[slot] = header[format.first_player_slot + slot] == 1;
  }
  layout.records_from = format.header_end;
  layout.longtics = format.record_size > short_record;
  layout.action_bytes = format.action_bytes;
  layout.key_frame = format.dsda_flags && (header[*format.dsda_flags] & key_frame_flag) != 0;
  layout.boom_weapons = format.version && header[*format.version] >= first_boom_version;
  return layout;
}

Outcome<TicRecordsEnd> read_tic_records(platform::OpenFile& file, const TicLayout& layout,
                                        const RecordVisitor& visit) {
  const Outcome<std::uint64_t> length = file.length();
  if (!length) return length.failure();
  // The records start where the header ends: nothing before is read.
  ByteStream stream(file, *length, layout.records_from);
  const auto ended = [&](const TicRecordsEnd& end) -> Outcome<TicRecordsEnd> {
    if (stream.failure()) return *stream.failure();
    return end;
  };
  TicRecordsEnd end;
  if (layout.players() == 0 || (layout.key_frame && !skip_key_frame(stream))) {
    return ended(end);
  }
  // The present slots in order, and a record of each one's on this tic.
  std::array<std::uint8_t, player_slots> slots{};
  std::size_t players = 0;
  for (std::size_t slot = 0; slot < player_slots; ++slot) {
    if (layout.present[slot]) slots[players++] = static_cast<std::uint8_t>(slot);
  }
  std::array<TicRecord, player_slots> tic{};
  while (true) {
    const std::span<const std::uint8_t> bytes = stream.ahead(largest_tic);
    std::size_t at = 0;
    for (std::size_t i = 0; i < players; ++i) {
      if (at < bytes.size() && bytes[at] == end_marker) {
        end.marker = stream.offset() + at;
        stream.consume(at + 1);
        return ended(end);
      }
      TicRecord& record = tic[i];
      const std::size_t size = parse_record(bytes.subspan(at), layout, record);
      if (size == 0) return ended(end);
      record.tic = end.tics;
      record.player = slots[i];
      at += size;
    }
    stream.consume(at);
    for (std::size_t i = 0; i < players; ++i) visit(tic[i]);
    ++end.tics;
  }
}

}  // namespace veldrix::demo
