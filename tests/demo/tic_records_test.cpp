#include "demo/tic_records.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/memory_files.hpp"
#include "support/outcomes.hpp"
#include "support/tic_builder.hpp"

namespace veldrix::demo {
namespace {

using namespace testing;  // the builders

struct Read {
  std::vector<TicRecord> records;
  TicRecordsEnd end;
  std::optional<RunFailure> failure;  // what the read gave back instead of its end
};

// Every record of the demo; a read that takes in the byte at unreadable fails.
Read read_all(const Bytes& demo, std::optional<std::uint64_t> unreadable = std::nullopt) {
  MemoryFiles files;
  files.files["D.LMP"] = demo;
  if (unreadable) files.unreadable_byte["D.LMP"] = *unreadable;
  const std::unique_ptr<platform::OpenFile> file =
      value_of(files.open_file("D.LMP", platform::OpenMode::read_only));
  HeaderBytes header{};
  std::copy_n(demo.begin(), std::min(demo.size(), header.size()), header.begin());
  const TicLayout layout = tic_layout(header, recognise_format(header));
  Read read;
  struct Collector final : TicSink {
    explicit Collector(std::vector<TicRecord>& r) : records(r) {}
    void tics(const TicBatch& batch) override {
      batch.for_each([&](const TicRecord& record) { records.push_back(record); });
    }
    std::vector<TicRecord>& records;
  } collector(read.records);
  const Outcome<TicRecordsEnd> end = read_tic_records(*file, layout, collector);
  if (end) {
    read.end = *end;
  } else {
    read.failure = end.failure();
  }
  EXPECT_EQ(read.failure.has_value(), unreadable.has_value());
  return read;
}

TicRecord record(std::uint64_t tic, std::uint8_t player, int forward, int side, int turn,
                 int full_turn, int buttons, TicActions actions = {}) {
  return tic_record(tic, player, forward, side, turn, full_turn, buttons, actions);
}

TEST(TicRecords, EachFormatsRecordIsReadInItsOwnLayout) {
  // Two tics: a strafe-run turning right, then a back-pedal turning left with a special tic.
  const Bytes short_tics =
      joined({short_record(50, -40, -2, 0x05), short_record(-25, 0, 127, 0x81)});
  const Bytes long_tics =
      joined({long_record(50, -40, -300, 0x05), long_record(-25, 0, 32767, 0x81)});
  const std::vector<TicRecord> short_read = {record(0, 0, 50, -40, -2, -512, 0x05),
                                             record(1, 0, -25, 0, 127, 127 * 256, 0x81)};
  const std::vector<TicRecord> long_read = {record(0, 0, 50, -40, -2, -300, 0x05),
                                            record(1, 0, -25, 0, 127, 32767, 0x81)};
  const struct {
    const char* what;
    Bytes header;
    const Bytes& tics;
    const std::vector<TicRecord>& expected;
  } cases[] = {
      {"Doom 1.2", doom_1_2_header(), short_tics, short_read},
      {"Doom 1.9", classic_header(109), short_tics, short_read},
      {"1.10, in the normal order", classic_header(110), short_tics, short_read},
      {"longtics", classic_header(111), long_tics, long_read},
      {"Boom 2.02", boom_header(202), short_tics, short_read},
      {"PrBoom 2.4", boom_header(213), short_tics, short_read},
      {"PrBoom-plus", boom_header(214), long_tics, long_read},
      {"MBF21", mbf21_header(), long_tics, long_read},
  };
  for (const auto& c : cases) {
    const Bytes demo = joined({c.header, c.tics, end_marker_byte});
    const Read read = read_all(demo);
    EXPECT_EQ(read.records, c.expected) << c.what;
    EXPECT_EQ(read.end.tics, 2u) << c.what;
    EXPECT_EQ(read.end.marker, c.header.size() + c.tics.size()) << c.what;
  }
}

TEST(TicRecords, ATicHoldsARecordForEachPresentSlotInSlotOrder) {
  Bytes demo = classic_header(109, {0, 1, 0, 1});
  for (int tic = 0; tic < 3; ++tic) {
    demo += short_record(tic, 1, 0);
    demo += short_record(tic, 3, 0);
  }
  demo += end_marker_byte;
  const Read read = read_all(demo);
  ASSERT_EQ(read.records.size(), 6u);
  for (std::size_t i = 0; i < read.records.size(); ++i) {
    EXPECT_EQ(read.records[i].tic, i / 2);
    EXPECT_EQ(read.records[i].player, i % 2 == 0 ? 1 : 3);
    EXPECT_EQ(read.records[i].side, read.records[i].player);
  }
}

TEST(TicRecords, TheRecordsEndAtAMarkerWhereAnyPlayersRecordWouldStart) {
  // A buttons byte of 0x80 (a special tic) stands inside a record: no marker.
  const Bytes whole = joined({short_record(1, 0, 0, 0x80), short_record(2, 0, 0, 0x80)});
  const Bytes header = classic_header(109, {1, 1, 0, 0});
  const Bytes cut = joined({header, whole, short_record(3, 0, 0), end_marker_byte, Bytes(9, 7)});
  const Read read = read_all(cut);
  EXPECT_EQ(read.records.size(), 2u);  // the tic the marker cuts short is not handed on
  EXPECT_EQ(read.end.tics, 1u);
  EXPECT_EQ(read.end.marker, header.size() + whole.size() + 4);
}

TEST(TicRecords, WithoutAMarkerTheRecordsEndAtTheLastWholeTic) {
  const Bytes header = classic_header(109, {1, 1, 0, 0});
  const Bytes tics = joined({short_record(1, 0, 0), short_record(2, 0, 0)});
  const Read read = read_all(joined({header, tics, short_record(3, 0, 0), {4, 4}}));
  EXPECT_EQ(read.records.size(), 2u);
  EXPECT_EQ(read.end.tics, 1u);
  EXPECT_EQ(read.end.marker, std::nullopt);
  // A header with no player present has no records.
  EXPECT_TRUE(read_all(joined({classic_header(109, {0, 0, 0, 0}), tics})).records.empty());
}

TEST(TicRecords, ADsdaRecordsActionsBringTheirDataInBitOrder) {
  const struct {
    Bytes action;  // the action byte and its data
    TicActions read;
  } cases[] = {
      {{0x00}, {}},
      {{0x01}, {0x01}},
      {{0x02, 3}, {0x02, 3}},
      {{0x04, 5}, {0x04, 0, 5}},
      {{0x06, 3, 5}, {0x06, 3, 5}},
      {{0x08}, {0x08}},
      {{0x10}, {0x10}},
      {{0x20, 0x88, 0xFF}, {0x20, 0, 0, -120}},
      {{0x3F, 1, 2, 0x10, 0x00}, {0x3F, 1, 2, 16}},
      {{0x40}, {0x40}},  // a bit no action claims brings no data
  };
  const Bytes inner = mbf21_header();
  Bytes demo = dsda_prefixed(inner);
  std::vector<TicRecord> expected;
  for (const auto& c : cases) {
    expected.push_back(record(expected.size(), 0, 25, 0, 1, 300, 0, c.read));
    demo += joined({long_record(25, 0, 300), c.action});
  }
  const std::size_t marker = demo.size();
  set_dsda_end(demo, static_cast<std::uint32_t>(marker),
               static_cast<std::uint32_t>(expected.size()));
  demo += end_marker_byte;
  Read read = read_all(demo);
  EXPECT_EQ(read.records, expected);
  EXPECT_EQ(read.end.marker, marker);

  // A record cut short in its data at the file's end is no record.
  demo.resize(marker);
  demo += joined({long_record(25, 0, 300), {0x22, 1, 0x10}});
  read = read_all(demo);
  EXPECT_EQ(read.records.size(), expected.size());
  EXPECT_EQ(read.end.marker, std::nullopt);
}

TEST(TicRecords, AKeyFrameIsPassedOverBeforeTheRecords) {
  // The saved state holds marker bytes of its own; its length is little-endian.
  const Bytes state(261, 0x80);
  const Bytes tics = joined({short_record(50, 0, 0, 0), {0x00}});
  const Bytes demo = joined({dsda_prefixed(classic_header(109), 2, 0x01),
                             {0x05, 0x01, 0, 0},
                             state,
                             tics,
                             end_marker_byte});
  const Read read = read_all(demo);
  ASSERT_EQ(read.records.size(), 1u);
  EXPECT_EQ(read.records[0].forward, 50);
  // A prefix of version 1 has no flags byte: the inner header's first byte is no flag.
  const Bytes first = joined({dsda_prefixed(classic_header(109), 1), tics, end_marker_byte});
  EXPECT_EQ(read_all(first).records.size(), 1u);
}

// Far more than one chunk of the file: records of every length cut across the chunks' ends, and a
// key frame longer than a chunk.
TEST(TicRecords, ALongDemoIsReadWholeInChunks) {
  const Bytes actions[] = {{0x00}, {0x02, 7}, {0x26, 1, 2, 3, 4}, {0x20, 9, 9}, {0x01}};
  const Bytes state(200000, 0x55);
  Bytes demo = joined(
      {dsda_prefixed(boom_header(202, {1, 0, 1, 0}), 2, 0x01), {0x40, 0x0D, 0x03, 0x00}, state});
  const std::size_t tics = 40000;
  for (std::size_t tic = 0; tic < tics; ++tic) {
    for (int player = 0; player < 2; ++player) {
      demo += short_record(static_cast<int>(tic % 50), player, static_cast<int>(tic % 7));
      demo += actions[(tic + static_cast<std::size_t>(player)) % 5];
    }
  }
  demo += end_marker_byte;
  const Read read = read_all(demo);
  ASSERT_EQ(read.records.size(), 2 * tics);
  for (std::size_t i = 0; i < read.records.size(); i += 997) {
    const TicRecord& r = read.records[i];
    EXPECT_EQ(r.tic, i / 2);
    EXPECT_EQ(r.player, i % 2 == 0 ? 0 : 2);
    EXPECT_EQ(r.forward, static_cast<int>(r.tic % 50));
    EXPECT_EQ(r.turn, static_cast<int>(r.tic % 7));
    EXPECT_EQ(r.actions.bits, actions[(r.tic + i % 2) % 5][0]);
  }
  EXPECT_EQ(read.end.marker, demo.size() - 1);
}

// A read that fails ends the records where it stands: the records read before it are handed on
// in order, none after it, and the failure comes back with the system's message.
TEST(TicRecords, AReadThatFailsEndsTheRecordsAndComesBack) {
  Bytes demo = classic_header(109);
  for (int tic = 0; tic < 40000; ++tic) demo += short_record(tic % 100, 0, 0);
  demo += end_marker_byte;
  // The first chunk's read and a later one; the header before the records is never read.
  for (const std::uint64_t unreadable : {std::uint64_t{20}, std::uint64_t{100000}}) {
    const Read read = read_all(demo, unreadable);
    ASSERT_TRUE(read.failure) << unreadable;
    EXPECT_EQ(read.failure->kind, FailureKind::read_failed);
    EXPECT_EQ(read.failure->reason, "Input/output error");
    // Every record handed on stands wholly before the byte that cannot be read.
    EXPECT_TRUE(read.records.empty() || 13 + 4 * read.records.size() <= unreadable) << unreadable;
    for (std::size_t i = 0; i < read.records.size(); ++i) {
      ASSERT_EQ(read.records[i].tic, i);
      ASSERT_EQ(read.records[i].forward, static_cast<int>(i % 100));
    }
  }
  EXPECT_TRUE(read_all(demo, 20).records.empty());
  EXPECT_GT(read_all(demo, 100000).records.size(), 10000u);
}

TEST(TicRecords, TheLayoutFollowsTheHeader) {
  const auto layout_of = [](const Bytes& bytes) {
    HeaderBytes header{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), header.size()), header.begin());
    return tic_layout(header, recognise_format(header));
  };
  const TicLayout dsda = layout_of(dsda_prefixed(mbf21_header({0, 1, 1, 0}), 2, 0x03));
  EXPECT_EQ(dsda.present, (std::array<bool, 4>{false, true, true, false}));
  EXPECT_EQ(dsda.records_from, 17u + 90u);
  EXPECT_TRUE(dsda.longtics && dsda.action_bytes && dsda.key_frame && dsda.boom_weapons);
  // Bit 6 of a weapon change counts from Boom on.
  EXPECT_FALSE(layout_of(classic_header(109)).boom_weapons);
  EXPECT_FALSE(layout_of(doom_1_2_header()).boom_weapons);
  EXPECT_TRUE(layout_of(boom_header(202)).boom_weapons);
  EXPECT_FALSE(layout_of(classic_header(111)).action_bytes);
}

}  // namespace
}  // namespace veldrix::demo
