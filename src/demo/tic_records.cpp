#include "demo/tic_records.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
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

TicRecordsEnd step_records(ByteStream& stream, const TicLayout& layout, TicSink& sink) {
  TicRecordsEnd end;
  sink.begin(layout);
  if (layout.players() == 0 || (layout.key_frame && !skip_key_frame(stream))) return end;
  // The present slots in order.
  std::array<std::uint8_t, player_slots> slots{};
  std::size_t players = 0;
  for (std::size_t slot = 0; slot < player_slots; ++slot) {
    if (layout.present[slot]) slots[players++] = static_cast<std::uint8_t>(slot);
  }
  // Whole tics' records go to the sink a batch at a time; each record is made where it stands,
  // none before it is needed.
  constexpr std::size_t batch_size = 64 * player_slots;
  alignas(TicRecord) std::byte storage[batch_size * sizeof(TicRecord)];
  TicRecord* const batch = reinterpret_cast<TicRecord*>(storage);
  std::size_t batched = 0;  // records in the batch
  const auto hand_on = [&] {
    sink.tics({batch, batched});
    batched = 0;
  };
  while (true) {
    const std::span<const std::uint8_t> bytes = stream.ahead(largest_tic);
    std::size_t at = 0;
    for (std::size_t i = 0; i < players; ++i) {
      if (at < bytes.size() && bytes[at] == end_marker) {
        end.marker = stream.offset() + at;
        stream.consume(at);
        hand_on();
        return end;
      }
      TicRecord& record = *new (batch + batched + i) TicRecord;
      const std::size_t size = parse_record(bytes.subspan(at), layout, record);
      if (size == 0) {
        hand_on();
        return end;
      }
      record.tic = end.tics;
      record.player = slots[i];
      at += size;
    }
    stream.consume(at);
    batched += players;
    ++end.tics;
    if (batched + players > batch_size) hand_on();
  }
}

TicRecordsEnd find_records_end(ByteStream& stream, std::uint64_t length, std::uint64_t records_from,
                               std::size_t record_size, std::size_t players) {
  TicRecordsEnd end;
  const std::uint64_t tic_size = std::uint64_t{record_size} * players;
  while (true) {
    const std::span<const std::uint8_t> bytes = stream.ahead(1);
    if (bytes.empty()) break;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      const void* found = std::memchr(bytes.data() + at, end_marker, bytes.size() - at);
      if (found == nullptr) break;
      at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - bytes.data());
      const std::uint64_t marker = stream.offset() + at;
      if ((marker - records_from) % record_size != 0) continue;
      stream.consume(at);
      end.marker = marker;
      end.tics = (marker - records_from) / tic_size;
      return end;
    }
    stream.consume(bytes.size());
  }
  end.tics = length > records_from ? (length - records_from) / tic_size : 0;
  return end;
}

Outcome<TicRecordsEnd> read_tic_records(platform::OpenFile& file, const TicLayout& layout,
                                        const RecordVisitor& visit) {
  const Outcome<std::uint64_t> length = file.length();
  if (!length) return length.failure();
  ByteStream stream(file, *length, layout.records_from, {}, {});
  struct Visitor final : TicSink {
    explicit Visitor(const RecordVisitor& v) : visit(v) {}
    void tics(std::span<const TicRecord> records) override {
      for (const TicRecord& record : records) visit(record);
    }
    const RecordVisitor& visit;
  } visitor(visit);
  const TicRecordsEnd end = step_records(stream, layout, visitor);
  if (stream.failure()) return *stream.failure();
  return end;
}

}  // namespace veldrix::demo
