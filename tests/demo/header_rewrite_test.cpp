#include "demo/header_rewrite.hpp"

#include <gtest/gtest.h>

#include "common/run_failure.hpp"
#include "support/memory_files.hpp"

namespace veldrix::demo {
namespace {

using testing::Bytes;
using testing::header_bytes;
using testing::MemoryFiles;

struct Rewrite {
  Bytes file;
  RewriteResult result;
};

RewriteRequest request_for(bool warp, std::int16_t level, bool view) {
  RewriteRequest request;
  if (warp) request.new_map = level;
  request.move_viewer = view;
  return request;
}

Rewrite rewrite(Bytes file, bool warp, std::int16_t level, bool view) {
  MemoryFiles files;
  files.files["D.LMP"] = std::move(file);
  const RewriteResult result = rewrite_demo_header(files, "D.LMP", request_for(warp, level, view));
  EXPECT_EQ(files.open_count(), 0u);
  return {files.files["D.LMP"], result};
}

// The file with byte 3 (map) and byte 8 (console player) set.
Bytes with_map_and_view(Bytes file, int map, int view) {
  file[3] = static_cast<std::uint8_t>(map);
  file[8] = static_cast<std::uint8_t>(view);
  return file;
}

TEST(HeaderRewrite, ChangesTheMapAndTheViewerOnly) {
  const Bytes one = testing::demo_bytes(header_bytes({109, 2, 1, 3, 0, 1, 0, 0, 0, 1}), 10);
  const Bytes two = testing::demo_bytes(header_bytes({109, 2, 1, 3, 1, 0, 0, 0, 0, 1, 1}), 10);
  const Bytes four =
      testing::demo_bytes(header_bytes({109, 2, 1, 3, 2, 0, 0, 0, 3, 1, 1, 1, 1}), 10);
  const Bytes gaps = testing::demo_bytes(header_bytes({109, 2, 1, 3, 0, 0, 0, 0, 0, 1, 0, 1}), 10);
  struct Case {
    const char* what;
    Bytes before;
    bool warp;
    std::int16_t level;
    bool view;
    Bytes after;
  };
  const Case cases[] = {
      {"warp 5 on map 3", one, true, 5, false, with_map_and_view(one, 5, 0)},
      {"warp 0", one, true, 0, false, with_map_and_view(one, 0, 0)},
      {"warp 32 and view", two, true, 32, true, with_map_and_view(two, 32, 1)},
      {"view, one player", one, false, 0, true, one},
      {"view, two players, 0", two, false, 0, true, with_map_and_view(two, 3, 1)},
      {"view, two players, 1", with_map_and_view(two, 3, 1), false, 0, true, two},
      {"view, four players, 3", four, false, 0, true, with_map_and_view(four, 3, 0)},
      {"view, players 0 and 2", gaps, false, 0, true, with_map_and_view(gaps, 3, 1)},
      {"view from 255", with_map_and_view(two, 3, 255), false, 0, true, two},
      {"view from 7", with_map_and_view(two, 3, 7), false, 0, true, two},
      {"version 0", with_map_and_view(one, 3, 0), true, 9, false, with_map_and_view(one, 9, 0)},
  };
  for (const Case& c : cases) {
    const Rewrite done = rewrite(c.before, c.warp, c.level, c.view);
    EXPECT_EQ(done.file, c.after) << c.what;
    EXPECT_EQ(done.result.old_mission, c.before[3]) << c.what;
  }
}

TEST(HeaderRewrite, KeepsLengthAndEveryLaterByte) {
  Bytes file(200);
  for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(i * 7);
  file[0] = 109;
  file[9] = 1;
  const Rewrite done = rewrite(file, true, 12, true);
  Bytes expected = file;
  expected[3] = 12;
  expected[8] = 0;
  EXPECT_EQ(done.file, expected);
}

TEST(HeaderRewrite, RefusesBeforeWriting) {
  const Bytes one = testing::demo_bytes(header_bytes({109, 2, 1, 3, 0, 0, 0, 0, 0, 1}), 10);
  const Bytes later = testing::demo_bytes(header_bytes({202, 2, 1, 3, 0, 0, 0, 0, 0, 1}), 10);
  const Bytes nobody = testing::demo_bytes(header_bytes({109, 2, 1, 3, 0, 0, 0, 0, 0, 2}), 10);
  const Bytes version_200 = testing::demo_bytes(header_bytes({200, 2, 1, 3, 0, 0, 0, 0, 0, 1}), 10);
  const Bytes short_file = header_bytes({109, 2, 1, 3, 0});
  struct Case {
    const char* what;
    Bytes file;
    bool warp;
    std::int16_t level;
    bool view;
  };
  const Case cases[] = {
      {"negative level", one, true, -5, false},     {"version 202", later, false, 0, true},
      {"version 200", version_200, true, 4, false}, {"no player present", nobody, true, 4, false},
      {"five bytes", short_file, false, 0, true},   {"empty", {}, false, 0, true},
  };
  for (const Case& c : cases) {
    MemoryFiles files;
    files.files["D.LMP"] = c.file;
    const Bytes before = files.files["D.LMP"];
    EXPECT_THROW(rewrite_demo_header(files, "D.LMP", request_for(c.warp, c.level, c.view)),
                 RunFailure)
        << c.what;
    EXPECT_EQ(files.files["D.LMP"], before) << c.what;
    EXPECT_EQ(files.writes, 0u) << c.what;
    EXPECT_EQ(files.open_count(), 0u) << c.what;
  }
}

TEST(HeaderRewrite, ReadOnlyFileFailsUnchanged) {
  MemoryFiles files;
  files.files["D.LMP"] = testing::demo_bytes(header_bytes({109, 2, 1, 3, 0, 0, 0, 0, 0, 1}), 1);
  files.read_only.insert("D.LMP");
  const Bytes before = files.files["D.LMP"];
  EXPECT_THROW(rewrite_demo_header(files, "D.LMP", request_for(true, 5, false)), RunFailure);
  EXPECT_EQ(files.files["D.LMP"], before);
}

}  // namespace
}  // namespace veldrix::demo
