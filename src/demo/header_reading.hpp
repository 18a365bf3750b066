// The one reading of a demo file: every view of a demo (the report, the statistics, the tic
// lines, the JSON object) is made from what it gives, and reads nothing of the file itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/md5.hpp"
#include "common/outcome.hpp"
#include "demo/demo_footer.hpp"
#include "demo/demo_header.hpp"
#include "demo/header_format.hpp"
#include "demo/tic_records.hpp"
#include "platform/open_file.hpp"

namespace veldrix::demo {

// What one reading of a demo file gives.
struct DemoContents {
  std::uint64_t length = 0;
  HeaderBytes header{};  // bytes past the end of the file read as 0
  HeaderFormat format;
  std::int16_t players = 0;
  bool header_cut = false;  // the file ends before its header does
  // Where the records end, as the engines stop: the first end marker at the start of a record
  // (after a DSDA prefix, the marker it stores, when that byte is one), else the file's end. The
  // tics are the whole tics before it, counted by stepping the records when they were read.
  TicRecordsEnd records;
  std::optional<DemoFooter> footer;  // what follows that marker
  // The bytes from the file's start through the marker, hashed when the footer has a FEATURES
  // lump and the records were read.
  std::optional<Md5> hash;
};

// Reads the demo file once, from its start to its end. Without a sink, the records are only
// searched for their end; with one, every whole tic's records are handed to it as they are read,
// and the bytes are hashed on the way when a FEATURES lump may follow them. Fails for a file that
// is no demo (wad_file, zdoom_demo, eternity_demo, zip_archive) before anything is made of its
// bytes, and when the file cannot be read (length_failed, read_failed). A header with no player
// present is read no further.
Outcome<DemoContents> read_demo_contents(platform::OpenFile& file, TicSink* records = nullptr);

// The report's view of contents: the header's fields in its format, what the footer adds, the
// playing time and the warnings. Fails with header_cut when the file ends inside a header that
// shows no player, and with no_player_present when no player is present.
Outcome<DemoHeader> describe_demo(const DemoContents& contents);
// The same, the footer's texts moving from contents into the report.
Outcome<DemoHeader> describe_demo(DemoContents&& contents);

// Both of the above: the report of a demo file.
Outcome<DemoHeader> read_demo_header(platform::OpenFile& file);

// Decodes the header's fields in the given format and what a footer adds; the playing time is
// left at 0.
DemoHeader decode_header(const HeaderBytes& header, const HeaderFormat& format,
                         const DemoFooter* footer);

}  // namespace veldrix::demo
