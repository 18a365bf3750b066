// The recorded input: every player's record of every tic, read from the file in order. The one
// place that knows how a record is laid out in each format.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "common/little_endian.hpp"
#include "common/outcome.hpp"
#include "demo/byte_stream.hpp"
#include "demo/header_format.hpp"
#include "platform/open_file.hpp"

namespace veldrix::demo {

// The action byte a DSDA prefix adds to every record, and the data its bits bring.
inline constexpr std::uint8_t action_jump = 0x01;
inline constexpr std::uint8_t action_save = 0x02;  // a slot byte follows
inline constexpr std::uint8_t action_load = 0x04;  // a slot byte follows
inline constexpr std::uint8_t action_god = 0x08;
inline constexpr std::uint8_t action_noclip = 0x10;
inline constexpr std::uint8_t action_look = 0x20;  // a 16-bit little-endian pitch follows

struct TicActions {
  std::uint8_t bits = 0;
  std::uint8_t save_slot = 0;
  std::uint8_t load_slot = 0;
  std::int16_t look = 0;

  bool operator==(const TicActions&) const = default;
};

// One player's input on one tic.
struct TicRecord {
  std::uint64_t tic = 0;    // counted from 0
  std::uint8_t player = 0;  // the slot, 0..3
  std::int8_t forward = 0;
  std::int8_t side = 0;
  std::int8_t turn = 0;        // the high byte of the turn: the whole byte of a short record
  std::int16_t full_turn = 0;  // the 16-bit turn; a short record's byte times 256
  std::uint8_t buttons = 0;
  TicActions actions;  // after a DSDA prefix; else all 0

  bool operator==(const TicRecord&) const = default;
};

// What a header says of the records that follow it.
struct TicLayout {
  std::array<bool, player_slots> present{};  // the slots holding exactly 1
  std::uint64_t records_from = 0;            // the header's end
  bool longtics = false;                     // 5-byte records with a 16-bit turn
  bool action_bytes = false;
  bool key_frame = false;  // a 4-byte little-endian length and a saved state come first
  // From Boom on, a weapon change's number takes bit 6 of the buttons too.
  bool boom_weapons = false;

  std::size_t players() const;
};

TicLayout tic_layout(const HeaderBytes& header, const HeaderFormat& format);

// Where the records ended: at the end marker, or after the last whole tic the file holds.
struct TicRecordsEnd {
  std::uint64_t tics = 0;  // whole tics handed on
  std::optional<std::uint64_t> marker;
};

// The records of one or more whole tics, as the file holds them: each tic's records follow one
// another, present players in slot order. They are decoded where they stand, as they are visited,
// and stand in the reader's buffer only while the sink is handed them.
class TicBatch {
 public:
  // Records of short_record bytes, or one more for longtics; an action byte and its data after.
  static constexpr std::size_t short_record = 4;

  TicBatch(std::span<const std::uint8_t> bytes, std::size_t tics, std::uint64_t first_tic,
           const TicLayout& layout, std::span<const std::uint8_t> slots)
      : bytes_(bytes.data()),
        size_(bytes.size()),
        tics_(tics),
        first_tic_(first_tic),
        players_(slots.size()),
        slots_(slots.data()),
        longtics_(layout.longtics),
        action_bytes_(layout.action_bytes) {}

  std::size_t tics() const { return tics_; }
  std::uint64_t first_tic() const { return first_tic_; }
  std::size_t players() const { return players_; }
  std::span<const std::uint8_t> bytes() const { return {bytes_, size_}; }

  // Calls visit with every record, in file order.
  template <typename Visit>
  void for_each(Visit&& visit) const {
    // The batch's fields are copied, so that no store of visit's can be taken to change them.
    const std::uint8_t* p = bytes_;
    const std::size_t tics = tics_;
    const std::uint64_t first_tic = first_tic_;
    const std::size_t players = players_;
    const std::uint8_t* const slots = slots_;
    dispatch([&]<bool longtics, bool action_bytes>() {
      for (std::size_t tic = 0; tic < tics; ++tic) {
        for (std::size_t i = 0; i < players; ++i) {
          TicRecord record;
          p += decode<longtics, action_bytes>(p, record);
          record.tic = first_tic + tic;
          record.player = slots[i];
          visit(record);
        }
      }
    });
  }

  // Calls visit with the records of the present player at index (0 the first), in file order.
  template <typename Visit>
  void for_each_of(std::size_t index, Visit&& visit) const {
    const std::uint8_t* p = bytes_;
    const std::size_t tics = tics_;
    const std::uint64_t first_tic = first_tic_;
    const std::size_t players = players_;
    const std::uint8_t slot = slots_[index];
    dispatch([&]<bool longtics, bool action_bytes>() {
      if constexpr (!action_bytes) {
        constexpr std::size_t size = longtics ? short_record + 1 : short_record;
        const auto visit_all = [&](std::size_t tic_size) {
          p += index * size;
          for (std::size_t tic = 0; tic < tics; ++tic, p += tic_size) {
            TicRecord record;
            decode<longtics, false>(p, record);
            record.tic = first_tic + tic;
            record.player = slot;
            visit(record);
          }
        };
        // One player is the most common, and steps by a constant.
        if (players == 1) {
          visit_all(size);
        } else {
          visit_all(size * players);
        }
      } else {
        for (std::size_t tic = 0; tic < tics; ++tic) {
          for (std::size_t i = 0; i < players; ++i) {
            TicRecord record;
            p += decode<longtics, true>(p, record);
            if (i != index) continue;
            record.tic = first_tic + tic;
            record.player = slot;
            visit(record);
          }
        }
      }
    });
  }

  // Decodes the record at p, which holds it whole, into record; gives its length. The tic and the
  // player are left as they were.
  template <bool longtics, bool action_bytes>
  static std::size_t decode(const std::uint8_t* p, TicRecord& record) {
    constexpr std::size_t size = longtics ? short_record + 1 : short_record;
    record.forward = static_cast<std::int8_t>(p[0]);
    record.side = static_cast<std::int8_t>(p[1]);
    record.turn = static_cast<std::int8_t>(p[size - 2]);
    record.buttons = p[size - 1];
    record.full_turn =
        longtics ? little_endian_16(p + 2) : static_cast<std::int16_t>(record.turn * 256);
    record.actions = {};
    if constexpr (!action_bytes) {
      return size;
    } else {
      // The data follow in the order of their bits.
      std::size_t length = size;
      TicActions& actions = record.actions;
      actions.bits = p[length++];
      if ((actions.bits & action_save) != 0) actions.save_slot = p[length++];
      if ((actions.bits & action_load) != 0) actions.load_slot = p[length++];
      if ((actions.bits & action_look) != 0) {
        actions.look = little_endian_16(p + length);
        length += 2;
      }
      return length;
    }
  }

 private:
  // Calls run.template operator()<longtics, action_bytes>() for the batch's layout.
  template <typename Run>
  void dispatch(Run&& run) const {
    if (action_bytes_) {
      if (longtics_) return run.template operator()<true, true>();
      return run.template operator()<false, true>();
    }
    if (longtics_) return run.template operator()<true, false>();
    run.template operator()<false, false>();
  }

  const std::uint8_t* bytes_;
  std::size_t size_;
  std::size_t tics_;
  std::uint64_t first_tic_;
  std::size_t players_;
  const std::uint8_t* slots_;  // the present slots, in order
  bool longtics_;
  bool action_bytes_;
};

// What is done with the records of the whole tics, in file order.
class TicSink {
 public:
  // Before the first tic: the layout the records are read in.
  virtual void begin(const TicLayout& /*layout*/) {}
  // The records of one or more whole tics, the next in file order.
  virtual void tics(const TicBatch& batch) = 0;

 protected:
  ~TicSink() = default;
};

// Hands every whole tic's records to sink, from the stream's offset (the records' start) on. A
// marker (0x80) counts where any player's record would start, and is left ahead in the stream;
// the records of a tic it cuts short are not handed on. A read that failed is the stream's.
TicRecordsEnd step_records(ByteStream& stream, const TicLayout& layout, TicSink& sink);

// Where the records of a layout whose records are all record_size bytes end, from the stream's
// offset (records_from) on, found without decoding them: the first marker at the start of a
// record, which is left ahead in the stream; else the file's last whole tic.
TicRecordsEnd find_records_end(ByteStream& stream, std::uint64_t length, std::uint64_t records_from,
                               std::size_t record_size, std::size_t players);

// Steps the records of a file read from its header's end, handing them to sink: for a second look
// at records already read once. Memory stays the same whatever the demo's length.
// Fails with read_failed or length_failed, no record being handed on after a read that failed.
Outcome<TicRecordsEnd> read_tic_records(platform::OpenFile& file, const TicLayout& layout,
                                        TicSink& sink);

}  // namespace veldrix::demo
