#include "demo/tic_records.hpp"

#include <algorithm>
#include <array>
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

namespace {

static_assert(offsetof(TicRecord, side) == offsetof(TicRecord, forward) + 1 &&
              offsetof(TicRecord, turn) == offsetof(TicRecord, forward) + 2 &&
              offsetof(TicRecord, buttons) == offsetof(TicRecord, forward) + 3);

// The record at p, where the largest record fits, made in place at record; gives its length.
template <bool longtics, bool action_bytes>
inline std::size_t decode_record(const std::uint8_t* p, TicRecord* record, std::uint64_t tic,
                                 std::uint8_t player) {
  constexpr std::size_t size = longtics ? short_record + 1 : short_record;
  // Forward, side, turn and buttons, in the record's order: a longtics record's low byte of the
  // turn left out.
  std::array<std::uint8_t, 4> moves;
  if constexpr (longtics) {
    moves = {p[0], p[1], p[3], p[4]};
  } else {
    std::memcpy(moves.data(), p, moves.size());
  }
  TicRecord& r = *new (record) TicRecord;
  r.tic = tic;
  std::memcpy(&r.forward, moves.data(), moves.size());
  r.full_turn = longtics ? little_endian_16(p + 2) : static_cast<std::int16_t>(r.turn * 256);
  r.player = player;
  if constexpr (!action_bytes) return size;
  // The data follow in the order of their bits.
  std::size_t length = size;
  TicActions& actions = r.actions;
  actions.bits = p[length++];
  if ((actions.bits & action_save) != 0) actions.save_slot = p[length++];
  if ((actions.bits & action_load) != 0) actions.load_slot = p[length++];
  if ((actions.bits & action_look) != 0) {
    actions.look = little_endian_16(p + length);
    length += 2;
  }
  return length;
}

// Whole tics' records go to the sink a batch at a time, each record made where it stands.
class Batch {
 public:
  explicit Batch(TicSink& sink) : sink_(sink) {}
  static constexpr std::size_t size = 64 * player_slots;

  TicRecord* next() { return records() + count_; }
  void add(std::size_t records) { count_ += records; }
  std::size_t room() const { return size - count_; }
  void hand_on() {
    if (count_ > 0) sink_.tics({records(), count_});
    count_ = 0;
  }

 private:
  TicRecord* records() { return reinterpret_cast<TicRecord*>(storage_); }

  TicSink& sink_;
  std::size_t count_ = 0;
  alignas(TicRecord) std::byte storage_[size * sizeof(TicRecord)];
};

// Steps the records from the stream's offset on: from the chunk in place, as many tics at a time
// as it surely holds, then, in the last bytes of the file, record by record with every length
// checked.
template <bool longtics, bool action_bytes>
TicRecordsEnd step_tics(ByteStream& stream, const TicLayout& layout,
                        const std::array<std::uint8_t, player_slots>& slots, std::size_t players,
                        TicSink& sink) {
  TicRecordsEnd end;
  Batch batch(sink);
  std::uint64_t tics = 0;
  const std::size_t tic_size = (longtics ? short_record + 1 : short_record) * players;
  while (true) {
    const std::span<const std::uint8_t> bytes = stream.ahead(largest_tic);
    if (bytes.size() < largest_tic) break;
    const std::uint8_t* const first = bytes.data();
    const std::uint8_t* const stop = first + bytes.size();
    const std::uint8_t* p = first;
    while (true) {
      // As many tics as the batch has room for and the bytes surely hold.
      const auto left = static_cast<std::size_t>(stop - p);
      const std::size_t count =
          std::min(batch.room() / players, action_bytes ? left / largest_tic : left / tic_size);
      if (count == 0) break;
      TicRecord* records = batch.next();
      for (std::size_t tic = 0; tic < count; ++tic) {
        for (std::size_t i = 0; i < players; ++i) {
          if (*p == end_marker) {
            batch.add(tic * players);
            end.marker = stream.offset() + static_cast<std::size_t>(p - first);
            end.tics = tics + tic;
            stream.consume(static_cast<std::size_t>(p - first));
            batch.hand_on();
            return end;
          }
          p += decode_record<longtics, action_bytes>(p, records++, tics + tic, slots[i]);
        }
      }
      batch.add(count * players);
      tics += count;
      if (batch.room() < players) batch.hand_on();
    }
    stream.consume(static_cast<std::size_t>(p - first));
  }
  end.tics = tics;
  while (true) {
    const std::span<const std::uint8_t> bytes = stream.ahead(largest_tic);
    std::size_t at = 0;
    TicRecord* const records = batch.next();
    for (std::size_t i = 0; i < players; ++i) {
      if (at < bytes.size() && bytes[at] == end_marker) {
        end.marker = stream.offset() + at;
        stream.consume(at);
        batch.hand_on();
        return end;
      }
      TicRecord& record = *new (records + i) TicRecord;
      const std::size_t size = parse_record(bytes.subspan(at), layout, record);
      if (size == 0) {
        batch.hand_on();
        return end;
      }
      record.tic = end.tics;
      record.player = slots[i];
      at += size;
    }
    stream.consume(at);
    batch.add(players);
    ++end.tics;
    if (batch.room() < players) batch.hand_on();
  }
}

}  // namespace

TicRecordsEnd step_records(ByteStream& stream, const TicLayout& layout, TicSink& sink) {
  sink.begin(layout);
  if (layout.players() == 0 || (layout.key_frame && !skip_key_frame(stream))) return {};
  // The present slots in order.
  std::array<std::uint8_t, player_slots> slots{};
  std::size_t players = 0;
  for (std::size_t slot = 0; slot < player_slots; ++slot) {
    if (layout.present[slot]) slots[players++] = static_cast<std::uint8_t>(slot);
  }
  if (layout.action_bytes) {
    return layout.longtics ? step_tics<true, true>(stream, layout, slots, players, sink)
                           : step_tics<false, true>(stream, layout, slots, players, sink);
  }
  return layout.longtics ? step_tics<true, false>(stream, layout, slots, players, sink)
                         : step_tics<false, false>(stream, layout, slots, players, sink);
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
                                        TicSink& sink) {
  const Outcome<std::uint64_t> length = file.length();
  if (!length) return length.failure();
  ByteStream stream(file, *length, layout.records_from, {}, {});
  const TicRecordsEnd end = step_records(stream, layout, sink);
  if (stream.failure()) return *stream.failure();
  return end;
}

}  // namespace veldrix::demo
