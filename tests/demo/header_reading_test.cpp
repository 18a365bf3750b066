/*
 * Runs read_demo_header over whole files held in memory and checks the decoded fields, the playing
 * time, the warnings and the kinds of failure. The helpers build on each other: read_file opens
 * and reads, read_outcome supplies the file and checks that no handle stays open, and read_bytes
 * unwraps a result that should succeed. Tests that expect a failure stop at the Outcome and look
 * at its kind.
 */
#include "demo/header_reading.hpp"

#include <gtest/gtest.h>

#include "common/run_failure.hpp"
#include "support/memory_files.hpp"
#include "support/outcomes.hpp"

namespace veldrix::demo {
namespace {

using testing::Bytes;
using testing::header_bytes;
using testing::MemoryFiles;
using testing::value_of;

Outcome<DemoHeader> read_file(MemoryFiles& files, const char* name) {
  Outcome<std::unique_ptr<platform::OpenFile>> file =
      files.open_file(name, platform::OpenMode::read_only);
  // A failed open is passed on as the failure of the read, so callers see both sorts in one
  // Outcome. On the other path the handle is released when file goes out of scope.
  if (!file) return std::move(file).failure();
  return read_demo_header(**file);
}

Outcome<DemoHeader> read_outcome(const Bytes& bytes) {
  MemoryFiles files;
  files.files["D.LMP"] = bytes;
  Outcome<DemoHeader> header = read_file(files, "D.LMP");
  // The count is taken after read_file has returned and its handle is gone. EXPECT is used because
  // ASSERT needs a function that returns void.
  EXPECT_EQ(files.open_count(), 0u);
  return header;
}

DemoHeader read_bytes(const Bytes& bytes) {
  return value_of(read_outcome(bytes));
}

TEST(HeaderReading, DecodesEveryField) {
  // The last slot byte is 2, which is not a present player, so the count below is 2 and not 3.
  // Playing time runs at 35 tics a second, so 35 tics make one second.
  const DemoHeader header = read_bytes(
      testing::demo_bytes(header_bytes({255, 4, 3, 7, 2, 1, 9, 255, 3, 1, 0, 1, 2}), 35));
  EXPECT_EQ(header.version, 255);
  EXPECT_EQ(header.skill_number, 5);
  EXPECT_EQ(header.episode, 3);
  EXPECT_EQ(header.mission, 7);
  EXPECT_EQ(header.respawn, 1);
  EXPECT_EQ(header.fast, 9);
  EXPECT_EQ(header.no_monsters, 255);
  EXPECT_EQ(header.console_player, 3);
  EXPECT_EQ(header.player_count, 2);
  EXPECT_EQ(header.tics, 35);
  EXPECT_EQ(header.seconds, 1);
}

TEST(HeaderReading, EpisodeAndSkillDecodePlainly) {
  // A skill byte of 255 has to come out as 256 and not wrap to 0. The episode is passed through as
  // stored, 0 included.
  const std::tuple<int, int, int, int> cases[] = {{0, 1, 1, 1},     {4, 3, 5, 3},
                                                  {0, 0, 1, 0},     {199, 2, 200, 2},
                                                  {255, 4, 256, 4}, {5, 255, 6, 255}};
  for (const auto& [skill, episode, skill_number, decoded_episode] : cases) {
    const DemoHeader header = read_bytes(
        testing::demo_bytes(header_bytes({109, skill, episode, 1, 0, 0, 0, 0, 0, 1}), 1));
    EXPECT_EQ(header.skill_number, skill_number) << skill << "," << episode;
    EXPECT_EQ(header.episode, decoded_episode) << skill << "," << episode;
  }
}

TEST(HeaderReading, PlayingTimeFromTheLength) {
  struct Case {
    Bytes players;
    std::size_t length;
    std::int64_t tics;
    std::int64_t seconds;
  };
  // The 13 header bytes and the marker are taken off the length, and the rest is divided by 4
  // bytes for each present player. The result is rounded to the nearest tic, with a half going to
  // the even one: 6 / 4 = 1.5 and 10 / 4 = 2.5 both give 2, and 2 / 4 = 0.5 gives 0. Seconds are
  // rounded too: 18 / 35 gives 1 and 17 / 35 gives 0.
  const Case cases[] = {
      {{1, 0, 0, 0}, 14 + 4 * 700, 700, 20}, {{1, 1, 1, 1}, 14 + 16 * 70, 70, 2},
      {{1, 0, 0, 0}, 14 + 6, 2, 0},          {{1, 0, 0, 0}, 14 + 10, 2, 0},
      {{1, 0, 0, 0}, 14 + 2, 0, 0},          {{0, 1, 0, 0}, 14, 0, 0},
      {{1, 0, 0, 0}, 14 + 4 * 18, 18, 1},    {{1, 0, 0, 0}, 14 + 4 * 17, 17, 0},
      {{1, 0, 1, 2}, 14 + 8 * 53, 53, 2},
  };
  for (const Case& c : cases) {
    Bytes bytes = header_bytes({109, 2, 1, 1, 0, 0, 0, 0, 0});
    bytes.insert(bytes.end(), c.players.begin(), c.players.end());
    // The added bytes are zero, so these files have no 0x80 at the end. The tics must follow from
    // the length alone.
    bytes.resize(c.length);
    const DemoHeader header = read_bytes(bytes);
    EXPECT_EQ(header.tics, c.tics) << c.length;
    EXPECT_EQ(header.seconds, c.seconds) << c.length;
  }
}

TEST(HeaderReading, BytesPastTheEndReadAsZero) {
  // Ten bytes reach just past the first slot, so the other three slots count as absent.
  const DemoHeader header = read_bytes(header_bytes({109, 2, 1, 5, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(header.player_count, 1);
  // A demo cut inside its header has played no tics.
  EXPECT_EQ(header.tics, 0);
  EXPECT_EQ(header.seconds, 0);
  // The vectors are compared whole, so the order of the two warnings matters as well.
  EXPECT_EQ(header.warnings,
            (std::vector<std::string>{"the file ends inside its header",
                                      "no end marker: the demo may be cut short"}));
}

TEST(HeaderReading, TheDeathmatchByteAndTheMissingMarker) {
  const Bytes complete = testing::demo_bytes(header_bytes({109, 2, 1, 5, 1, 0, 0, 0, 0, 1}), 4);
  const DemoHeader header = read_bytes(complete);
  EXPECT_EQ(header.deathmatch, 1);
  EXPECT_TRUE(header.warnings.empty());
  Bytes cut = complete;
  cut.pop_back();
  EXPECT_EQ(read_bytes(cut).warnings,
            std::vector<std::string>{"no end marker: the demo may be cut short"});
  // A header no family claims stores no game mode and gets no warning.
  cut[0] = 150;
  EXPECT_EQ(read_bytes(cut).deathmatch, std::nullopt);
  EXPECT_TRUE(read_bytes(cut).warnings.empty());
  // A 7-byte header stores no deathmatch byte.
  EXPECT_EQ(read_bytes(testing::bytes_of(std::string("\x02\x01\x01\x01\0\0\0\x80", 8))).deathmatch,
            std::nullopt);
}

TEST(HeaderReading, FilesThatAreNoDemoFailByTheirKind) {
  // Strings with zero bytes inside are given a length, since they would otherwise end at the first
  // zero.
  const std::pair<std::string, FailureKind> cases[] = {
      {"IWAD", FailureKind::wad_file},
      {std::string("PWAD\0\0\0\0\x0c\0\0\0", 12), FailureKind::wad_file},
      {std::string("FORM\0\0\0\x04ZDEM", 12), FailureKind::zdoom_demo},
      {std::string("\xFF"
                   "ETERN\0",
                   7),
       FailureKind::eternity_demo},
      {"PK\x03\x04", FailureKind::zip_archive},
  };
  for (const auto& [bytes, kind] : cases) {
    const Outcome<DemoHeader> read = read_outcome(testing::bytes_of(bytes));
    // ASSERT, because failure() on the next line needs an Outcome that has failed.
    ASSERT_FALSE(read) << bytes;
    EXPECT_EQ(read.failure().kind, kind) << bytes;
  }
  // Near misses are read as headers: a case that differs, a signature cut short. Each ends
  // before its player bytes.
  for (const std::string bytes : {"iwad", "IWA", "FORMxxxxZDEX", "PK\x03\x05"}) {
    // No slot byte in these holds 1, so the short file is a failure. The ten-byte header tested
    // above has a present player and gets only warnings.
    const Outcome<DemoHeader> read = read_outcome(testing::bytes_of(bytes));
    ASSERT_FALSE(read) << bytes;
    EXPECT_EQ(read.failure().kind, FailureKind::header_cut) << bytes;
  }
}

TEST(HeaderReading, NoPlayerPresentFails) {
  MemoryFiles files;
  files.files["EMPTY.LMP"] = {};
  // Only a slot byte of exactly 1 is a player, so 2, 2, 0 and 255 leave nobody.
  files.files["TWOS.LMP"] =
      testing::demo_bytes(header_bytes({109, 2, 1, 5, 0, 0, 0, 0, 0, 2, 2, 0, 255}), 0);
  const std::pair<const char*, FailureKind> cases[] = {
      {"EMPTY.LMP", FailureKind::empty_file},
      {"TWOS.LMP", FailureKind::no_player_present},
      {"MISSING.LMP", FailureKind::open_failed},
  };
  for (const auto& [name, kind] : cases) {
    const Outcome<DemoHeader> read = read_file(files, name);
    ASSERT_FALSE(read) << name;
    EXPECT_EQ(read.failure().kind, kind) << name;
  }
  // All three reads share one MemoryFiles, so this covers the handles of the failed reads too.
  EXPECT_EQ(files.open_count(), 0u);
}

}  // namespace
}  // namespace veldrix::demo
