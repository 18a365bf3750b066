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

// The length of the record at p, which holds at least its first size bytes, when the left bytes
// from p hold it whole; else 0.
template <bool action_bytes>
std::size_t checked_length(const std::uint8_t* p, std::size_t left, std::size_t size) {
  if (left < size + (action_bytes ? 1 : 0)) return 0;
  if constexpr (!action_bytes) {
    return size;
  } else {
    const std::uint8_t bits = p[size];
    const std::size_t length = size + 1 + ((bits & action_save) != 0 ? 1 : 0) +
                               ((bits & action_load) != 0 ? 1 : 0) +
                               ((bits & action_look) != 0 ? 2 : 0);
    return left < length ? 0 : length;
  }
}

// The length of an action byte and the data its bits bring.
std::size_t action_length(std::uint8_t bits) {
  return 1 + ((bits & action_save) != 0 ? 1 : 0) + ((bits & action_load) != 0 ? 1 : 0) +
         ((bits & action_look) != 0 ? 2 : 0);
}

// The whole tics at the start of some bytes, up to a marker where a record would start.
struct Scan {
  std::size_t tics = 0;
  std::size_t length = 0;  // the bytes of those tics, the marker's offset when there is one
  bool marker = false;
};

// Scans bytes where the largest tic fits after every tic scanned but the last, each length
// taken as it stands.
template <bool longtics, bool action_bytes>
Scan scan_roomy(std::span<const std::uint8_t> bytes, std::size_t players) {
  constexpr std::size_t size = longtics ? TicBatch::short_record + 1 : TicBatch::short_record;
  Scan scan;
  const std::uint8_t* const first = bytes.data();
  if constexpr (!action_bytes) {
    const std::size_t records = bytes.size() / size / players * players;
    std::size_t record = 0;
    while (record < records && first[record * size] != end_marker) ++record;
    scan.tics = record / players;
    scan.marker = record < records;
    scan.length = scan.marker ? record * size : scan.tics * players * size;
  } else {
    const std::uint8_t* p = first;
    const std::uint8_t* const last = first + (bytes.size() - largest_tic);
    while (p <= last) {
      const std::uint8_t* q = p;
      for (std::size_t i = 0; i < players; ++i) {
        if (*q == end_marker) {
          scan.marker = true;
          scan.length = static_cast<std::size_t>(q - first);
          return scan;
        }
        q += size + action_length(q[size]);
      }
      p = q;
      ++scan.tics;
    }
    scan.length = static_cast<std::size_t>(p - first);
  }
  return scan;
}

// Scans the file's last bytes, every length checked.
template <bool longtics, bool action_bytes>
Scan scan_last(std::span<const std::uint8_t> bytes, std::size_t players) {
  constexpr std::size_t size = longtics ? TicBatch::short_record + 1 : TicBatch::short_record;
  Scan scan;
  std::size_t at = 0;
  while (true) {
    std::size_t q = at;
    for (std::size_t i = 0; i < players; ++i) {
      if (q < bytes.size() && bytes[q] == end_marker) {
        scan.marker = true;
        scan.length = q;
        return scan;
      }
      const std::size_t length =
          checked_length<action_bytes>(bytes.data() + q, bytes.size() - q, size);
      if (length == 0) {
        scan.length = at;
        return scan;
      }
      q += length;
    }
    at = q;
    ++scan.tics;
  }
}

// Hands on the whole tics from the stream's offset on: from the chunk in place as long as the
// largest tic fits in it, then the file's last bytes.
template <bool longtics, bool action_bytes>
TicRecordsEnd step_tics(ByteStream& stream, const TicLayout& layout,
                        std::span<const std::uint8_t> slots, TicSink& sink) {
  TicRecordsEnd end;
  while (true) {
    const std::span<const std::uint8_t> bytes = stream.ahead(largest_tic);
    const bool roomy = bytes.size() >= largest_tic;
    const Scan scan = roomy ? scan_roomy<longtics, action_bytes>(bytes, slots.size())
                            : scan_last<longtics, action_bytes>(bytes, slots.size());
    if (scan.tics > 0)
      sink.tics(TicBatch(bytes.first(scan.length), scan.tics, end.tics, layout, slots));
    end.tics += scan.tics;
    if (scan.marker) end.marker = stream.offset() + scan.length;
    stream.consume(scan.length);
    if (scan.marker || !roomy) return end;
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
  const std::span<const std::uint8_t> present = std::span(slots).first(players);
  if (layout.action_bytes) {
    return layout.longtics ? step_tics<true, true>(stream, layout, present, sink)
                           : step_tics<false, true>(stream, layout, present, sink);
  }
  return layout.longtics ? step_tics<true, false>(stream, layout, present, sink)
                         : step_tics<false, false>(stream, layout, present, sink);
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
