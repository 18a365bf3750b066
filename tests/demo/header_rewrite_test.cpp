/*
 * Changes the map and viewer bytes of demo files in memory through rewrite_demo_header and
 * compares the whole file afterwards, so a stray change anywhere is caught. rewrite_file opens,
 * rewrites and closes as one step; rewrite wraps it for requests that should succeed and also
 * returns the values from before and the number of writes. Requests that should be refused call
 * rewrite_file directly and check the kind of failure. A refusal has to come before the first
 * write, so that no file is left half changed.
 */
#include "demo/header_rewrite.hpp"

#include <gtest/gtest.h>

#include "common/run_failure.hpp"
#include "support/footer_builder.hpp"
#include "support/memory_files.hpp"
#include "support/outcomes.hpp"

namespace veldrix::demo {
namespace {

using testing::Bytes;
using testing::bytes_of;
using testing::header_bytes;
using testing::MemoryFiles;

// No map leaves the map bytes alone; view asks for the viewer to move to the next present player.
RewriteRequest request_for(std::optional<std::int16_t> map, bool view) {
  return RewriteRequest{map, view};
}

// file holds the bytes after the rewrite, while result holds the map and viewer from before it.
// writes shows whether a byte that already had the right value was written again.
struct Rewrite {
  Bytes file;
  RewriteResult result;
  std::size_t writes;
};

// The rewrite of the file that files hold under name, opened as the driver opens it and closed
// whatever the rewrite gives.
Outcome<RewriteOutcome> rewrite_file(MemoryFiles& files, const char* name,
                                     const RewriteRequest& request) {
  Outcome<std::unique_ptr<platform::OpenFile>> file =
      files.open_file(name, platform::OpenMode::read_write);
  // A file that can't be opened for writing ends here, and rewrite_demo_header is not called.
  if (!file) return std::move(file).failure();
  Outcome<RewriteOutcome> outcome = rewrite_demo_header(**file, request);
  // Closing is done by hand so that its own result is checked. The outcome is kept first, because
  // a refused rewrite must close the file as well.
  testing::expect_done((*file)->close());
  return outcome;
}

Rewrite rewrite(Bytes file, std::optional<std::int16_t> map, bool view) {
  MemoryFiles files;
  files.files["D.LMP"] = std::move(file);
  const RewriteResult result =
      testing::value_of(rewrite_file(files, "D.LMP", request_for(map, view))).before;
  EXPECT_EQ(files.open_count(), 0u);
  // One open is expected: reading and writing share the same handle.
  EXPECT_EQ(files.opens, 1u);
  return {files.files["D.LMP"], result, files.writes};
}

// Works on a copy, so a base file can serve many rows. Each offset has to lie inside the file, as
// nothing checks it.
Bytes set(Bytes file, std::initializer_list<std::pair<std::size_t, int>> bytes) {
  for (const auto& [at, value] : bytes) file[at] = static_cast<std::uint8_t>(value);
  return file;
}

// A header of size bytes with the given bytes set, 50 zero bytes of input and the marker.
Bytes demo(std::size_t size, std::initializer_list<std::pair<std::size_t, int>> bytes) {
  Bytes file = set(Bytes(size + 50, 0), bytes);
  file.push_back(0x80);
  return file;
}

TEST(HeaderRewrite, WritesTheFormatsOwnMapAndViewerBytesOnly) {
  // Players 0 and 1 are present and the viewer is 0, so a view request moves it to 1.
  const Bytes classic = testing::demo_bytes(header_bytes({109, 2, 1, 3, 0, 1, 0, 0, 0, 1, 1}), 10);
  // Boom 2.02: map at 10, viewer at 12, slots at 77.
  const Bytes boom = demo(109, {{0, 202}, {8, 2}, {9, 1}, {10, 3}, {77, 1}, {78, 1}});
  // MBF21 with 25 comp flags: map at 9, viewer at 11, slots at 58.
  const Bytes mbf21 = demo(90, {{0, 221}, {9, 3}, {32, 25}, {58, 1}, {59, 1}});
  // The same inside a DSDA prefix of version 2: everything 17 bytes on.
  Bytes dsda = set(mbf21, {});
  // The prefix is 17 bytes long with its flags byte, so the MBF21 map goes from 9 to 26 and the
  // viewer from 11 to 28.
  dsda.insert(dsda.begin(), {255, 0x1D, 'D', 'S', 'D', 'A', 0xE6, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  // A UMAPINFO prefix naming the map, around a 13-byte header.
  const auto umapinfo = [&](std::string_view name) {
    Bytes file =
        bytes_of(std::string("\xFF"
                             "PR+UM\0\x01\x01\x00\x08UMAPINFO",
                             19));
    Bytes padded = bytes_of(std::string(name));
    // The name always takes eight bytes, which puts the wrapped header at 19 + 8 = 27 whatever the
    // name's length.
    padded.resize(8, 0);
    file.insert(file.end(), padded.begin(), padded.end());
    file.insert(file.end(), classic.begin(), classic.end());
    return file;
  };
  // The file expected after a warp: the new name in the prefix and the new map number at 27 + 3 =
  // 30, the map byte of the wrapped header.
  const auto named = [&](std::string_view name, int map) {
    Bytes file = umapinfo(name);
    file[27 + 3] = static_cast<std::uint8_t>(map);
    return file;
  };
  const Bytes doom_1_2 = demo(7, {{0, 2}, {1, 1}, {2, 3}, {3, 1}});

  struct Case {
    const char* what;
    Bytes before;
    std::optional<std::int16_t> map;
    bool view;
    Bytes after;
    std::size_t writes;
  };
  // The name and the map byte count as one write each, so a UMAPINFO warp takes two. MAP names get
  // two digits, as in MAP07, and E2M1 keeps its episode and becomes E2M12. A name of neither form,
  // such as START, stays, and only the map byte is written. Asking for the map already stored
  // writes nothing.
  const Case cases[] = {
      {"13-byte warp", classic, 5, false, set(classic, {{3, 5}}), 1},
      {"13-byte warp and view", classic, 32, true, set(classic, {{3, 32}, {8, 1}}), 2},
      {"13-byte warp to the same map", classic, 3, false, classic, 0},
      {"Boom warp and view", boom, 12, true, set(boom, {{10, 12}, {12, 1}}), 2},
      {"MBF21 warp and view", mbf21, 7, true, set(mbf21, {{9, 7}, {11, 1}}), 2},
      {"DSDA MBF21 warp and view", dsda, 7, true, set(dsda, {{17 + 9, 7}, {17 + 11, 1}}), 2},
      {"UMAPINFO MAP05", umapinfo("MAP05"), 12, false, named("MAP12", 12), 2},
      {"UMAPINFO MAP05 to 7", umapinfo("MAP05"), 7, false, named("MAP07", 7), 2},
      {"UMAPINFO E2M1", umapinfo("E2M1"), 12, false, named("E2M12", 12), 2},
      {"UMAPINFO other name", umapinfo("START"), 9, false, named("START", 9), 1},
      {"UMAPINFO viewer", umapinfo("MAP05"), std::nullopt, true, set(umapinfo("MAP05"), {{35, 1}}),
       1},
      {"Doom 1.2 warp", doom_1_2, 9, false, set(doom_1_2, {{2, 9}}), 1},
  };
  for (const Case& c : cases) {
    const Rewrite done = rewrite(c.before, c.map, c.view);
    EXPECT_EQ(done.file, c.after) << c.what;
    EXPECT_EQ(done.writes, c.writes) << c.what;
  }
}

// The search starts at the slot after the viewer and wraps round after slot 3, so a sole player is
// found again. With slots 1, 0, 1, 1 and viewer 0, slot 1 is absent and the answer is 2. A viewer
// past the slots, such as 7 or 255, leads to the lowest present player.
TEST(HeaderRewrite, ViewMovesToTheNextPresentPlayer) {
  struct Case {
    std::initializer_list<int> slots;
    int viewer;
    int next;
  };
  const Case cases[] = {
      {{1, 0, 0, 0}, 0, 0}, {{1, 0, 0, 0}, 2, 0},   {{1, 1, 0, 0}, 0, 1}, {{1, 1, 0, 0}, 1, 0},
      {{1, 1, 1, 1}, 2, 3}, {{1, 1, 1, 1}, 3, 0},   {{0, 1, 0, 1}, 1, 3}, {{0, 1, 0, 1}, 3, 1},
      {{0, 1, 0, 1}, 0, 1}, {{0, 1, 0, 1}, 2, 3},   {{0, 0, 1, 0}, 2, 2}, {{0, 0, 1, 0}, 0, 2},
      {{1, 0, 1, 1}, 0, 2}, {{1, 0, 1, 1}, 1, 2},   {{1, 0, 1, 1}, 3, 0}, {{1, 1, 0, 0}, 7, 0},
      {{0, 1, 0, 1}, 7, 1}, {{0, 0, 1, 0}, 255, 2}, {{1, 2, 1, 0}, 0, 2},  // a slot byte of 2 is no
                                                                           // player
  };
  for (const Case& c : cases) {
    Bytes header = header_bytes({109, 2, 1, 3, 0, 0, 0, 0, c.viewer});
    header.insert(header.end(), c.slots.begin(), c.slots.end());
    const Rewrite done = rewrite(testing::demo_bytes(header, 5), std::nullopt, true);
    EXPECT_EQ(done.file[8], c.next) << c.viewer << " slots " << *c.slots.begin();
    // The old viewer is reported as stored, even when it is no valid slot: 255 stays 255.
    EXPECT_EQ(done.result.old_viewer, c.viewer);
  }
}

TEST(HeaderRewrite, TheResultHoldsTheValuesBefore) {
  const Bytes file = testing::demo_bytes(header_bytes({109, 2, 1, 3, 0, 0, 0, 0, 1, 1, 1}), 5);
  // The file now has map 12 and viewer 0; the result must still give 3 and 1.
  const Rewrite done = rewrite(file, 12, true);
  EXPECT_EQ(done.result.old_mission, 3);
  EXPECT_EQ(done.result.old_viewer, 1);
}

TEST(HeaderRewrite, RefusesBeforeWriting) {
  // Valid apart from what each row changes: episode 1, map 3 and player 0 present. A row with a
  // single change therefore has one reason to be refused.
  const Bytes one = testing::demo_bytes(header_bytes({109, 2, 1, 3, 0, 0, 0, 0, 0, 1}), 10);
  struct Case {
    const char* what;
    Bytes file;
    std::optional<std::int16_t> map;
    bool view;
    FailureKind kind;
  };
  // Rows with two faults fix the order of the checks: the kind of file, the level, a present
  // player, a known format, the map's range in its episode, then a viewer byte. A level has to fit
  // in one byte, and 0 has a failure of its own. Map 10 is refused for episode 2 and for Doom 1.2,
  // though a 13-byte header with episode 1 takes maps up to 32 in the test above. Version 200
  // needs 301 bytes, so a short file counts as cut. A header cut after a present player is refused
  // here, while reading only warns about one.
  const Case cases[] = {
      {"negative level", one, -5, false, FailureKind::level_not_storable},
      {"level above 255", one, 256, false, FailureKind::level_not_storable},
      {"level 0", one, 0, true, FailureKind::level_zero},
      {"version 230", set(one, {{0, 230}}), std::nullopt, true,
       FailureKind::unknown_format_rewrite},
      {"version 150", set(one, {{0, 150}}), 4, true, FailureKind::unknown_format_rewrite},
      {"a WAD", bytes_of("IWAD\x05\0\0\0\0\0\0\0\x01"), 5, false, FailureKind::wad_file},
      {"a WAD with a level of 0", bytes_of("PWAD"), 0, false, FailureKind::wad_file},
      {"a ZDoom demo", bytes_of(std::string("FORM\0\0\0\x10ZDEM\x01", 13)), 5, false,
       FailureKind::zdoom_demo},
      {"an Eternity demo",
       bytes_of(std::string("\xFF"
                            "ETERN\0\x01\x01\x01\x01\x01\x01",
                            13)),
       5, false, FailureKind::eternity_demo},
      {"a zip archive", bytes_of(std::string("PK\x03\x04\x01\x01\x01\x01\x01\x01\x01", 11)), 5,
       false, FailureKind::zip_archive},
      {"level 0 before no player", set(one, {{9, 0}}), 0, false, FailureKind::level_zero},
      {"no player before an unknown header", set(one, {{0, 150}, {9, 0}}), 4, false,
       FailureKind::no_player_present},
      {"episode 2, map 10", set(one, {{2, 2}}), 10, false, FailureKind::map_beyond_episode},
      {"an unknown header before map 10 of episode 2", set(one, {{0, 150}, {2, 2}}), 10, false,
       FailureKind::unknown_format_rewrite},
      {"Doom 1.2, map 10", demo(7, {{0, 2}, {1, 1}, {2, 3}, {3, 1}}), 10, false,
       FailureKind::map_beyond_episode},
      {"map 10 before Doom 1.2 view", demo(7, {{0, 2}, {1, 1}, {2, 3}, {3, 1}}), 10, true,
       FailureKind::map_beyond_episode},
      {"version 200, but a 13-byte header", set(one, {{0, 200}}), 4, false,
       FailureKind::header_cut},
      {"203 that is neither MBF nor LxDoom", set(one, {{0, 203}}), 4, false,
       FailureKind::unknown_format_rewrite},
      {"no player present", set(one, {{9, 2}}), 4, false, FailureKind::no_player_present},
      {"five bytes", header_bytes({109, 2, 1, 3, 0}), std::nullopt, true, FailureKind::header_cut},
      {"cut after its player", header_bytes({109, 2, 1, 3, 0, 0, 0, 0, 0, 1, 0}), 4, false,
       FailureKind::header_cut},
      {"empty", {}, std::nullopt, true, FailureKind::empty_file},
      {"Doom 1.2 view", demo(7, {{0, 2}, {1, 1}, {2, 3}, {3, 1}}), std::nullopt, true,
       FailureKind::no_viewer_in_header},
  };
  for (const Case& c : cases) {
    MemoryFiles files;
    files.files["D.LMP"] = c.file;
    const Outcome<RewriteOutcome> refused =
        rewrite_file(files, "D.LMP", request_for(c.map, c.view));
    ASSERT_FALSE(refused) << c.what << ": no failure";
    EXPECT_EQ(refused.failure().kind, c.kind) << c.what;
    // The bytes alone would not show a write that stored the same values again, so the number of
    // writes is checked too.
    EXPECT_EQ(files.files["D.LMP"], c.file) << c.what;
    EXPECT_EQ(files.writes, 0u) << c.what;
    EXPECT_EQ(files.open_count(), 0u) << c.what;
  }
}

TEST(HeaderRewrite, TheUnknownVersionIsNamedInTheFailure) {
  MemoryFiles files;
  files.files["D.LMP"] = testing::demo_bytes(header_bytes({230, 2, 1, 3, 0, 0, 0, 0, 0, 1}), 1);
  const Outcome<RewriteOutcome> refused = rewrite_file(files, "D.LMP", request_for(4, false));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.failure().kind, FailureKind::unknown_format_rewrite);
  // The reason carries the version byte as text, which lets the message name it.
  EXPECT_EQ(refused.failure().reason, "230");
}

// The failure comes from opening the file for reading and writing, so it is an open failure with
// the system's reason and not one of the rewrite's refusals.
TEST(HeaderRewrite, ReadOnlyFileFailsUnchanged) {
  MemoryFiles files;
  files.files["D.LMP"] = testing::demo_bytes(header_bytes({109, 2, 1, 3, 0, 0, 0, 0, 0, 1}), 1);
  files.read_only.insert("D.LMP");
  const Bytes before = files.files["D.LMP"];
  const Outcome<RewriteOutcome> refused = rewrite_file(files, "D.LMP", request_for(5, false));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.failure().kind, FailureKind::open_failed);
  EXPECT_EQ(refused.failure().reason, "Permission denied");
  EXPECT_EQ(files.files["D.LMP"], before);
}

TEST(HeaderRewrite, KeepsLengthAndEveryLaterByte) {
  Bytes file(200);
  // The cast wraps at 256, so byte 37 holds 259 - 256 = 3. As 7 is odd and there are fewer than
  // 256 bytes, no value repeats before the three settings below, and a moved byte would show.
  for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(i * 7);
  file[0] = 109;
  file[2] = 1;
  // Makes player 0 present. The other slots hold 70, 77 and 84, so the viewer, stored as 8 * 7 =
  // 56, can only move to 0.
  file[9] = 1;
  const Rewrite done = rewrite(file, 12, true);
  // The last byte is 113 and not 0x80, so this also shows that a rewrite does not need the end
  // marker.
  EXPECT_EQ(done.file, set(file, {{3, 12}, {8, 0}}));
}

}  // namespace
}  // namespace veldrix::demo
