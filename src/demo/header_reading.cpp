#include "demo/header_reading.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

#include "demo/byte_stream.hpp"
#include "demo/foreign_file.hpp"
#include "demo/playing_time.hpp"

namespace veldrix::demo {

namespace {

// A file no longer than this is read in one piece; of a longer one, the second form reads as much
// of its end first, where a footer with a signature to check would stand.
constexpr std::size_t footer_window = 16384;
constexpr std::size_t whole_read = largest_header_size + footer_window;

// A field the format does not store reads as 0.
std::int16_t field(const HeaderBytes& header, std::optional<std::size_t> offset) {
  return offset ? header[*offset] : std::int16_t{0};
}

std::string_view prefix_label(HeaderPrefix prefix) {
  switch (prefix) {
    case HeaderPrefix::dsda:
      return "DSDA, ";
    case HeaderPrefix::umapinfo:
      return "UMAPINFO, ";
    case HeaderPrefix::none:
      break;
  }
  return "";
}

// The Format line's text: the family's name, and the complevel the footer gives or else the
// format's own. The Doom 1.4 .. 1.10 formats, which cannot say their complevel, name themselves
// only when the footer gives one; a header no family claims never does.
std::optional<std::string> format_text(const HeaderFormat& format,
                                       const std::optional<std::string>& footer_complevel) {
  if (!format.recognised || (!format.named_without_footer && !footer_complevel)) {
    return std::nullopt;
  }
  constexpr std::string_view complevel_label = ", complevel ";
  // The level's digits, when the format gives it.
  char digits[12];
  std::string_view level;
  if (footer_complevel) {
    level = *footer_complevel;
  } else if (format.complevel) {
    level = {digits,
             static_cast<std::size_t>(
                 std::to_chars(digits, digits + sizeof digits, *format.complevel).ptr - digits)};
  }
  const std::string_view prefix = prefix_label(format.prefix);
  std::string text;
  text.reserve(prefix.size() + format.name.size() +
               (level.empty() && !footer_complevel ? 0 : complevel_label.size() + level.size()));
  text += prefix;
  text += format.name;
  if (footer_complevel || format.complevel) {
    text += complevel_label;
    text += level;
  }
  return text;
}

}  // namespace

namespace {

DemoHeader decode_fields(const HeaderBytes& header, const HeaderFormat& format,
                         const DemoFooter* footer) {
  DemoHeader decoded;
  if (format.version) decoded.version = header[*format.version];
  // The skill is the one field decoded to the number shown (byte 0 is skill 1): the report's
  // name table and the header's own record count from 1. Players stay 0-based here, as the
  // header and the rewrite count slots; the report adds 1 where it prints one.
  decoded.skill_number = static_cast<std::int16_t>(header[format.skill] + 1);
  decoded.episode = header[format.episode];
  decoded.mission = header[format.map];
  decoded.respawn = field(header, format.respawn);
  decoded.fast = field(header, format.fast);
  decoded.no_monsters = field(header, format.no_monsters);
  decoded.console_player = field(header, format.console_player);
  decoded.player_count = count_players(header, format);
  if (format.recognised && format.deathmatch) decoded.deathmatch = header[*format.deathmatch];

  // The footer of a header no family claims is used for its tics alone.
  if (!format.recognised || footer == nullptr) {
    decoded.format = format_text(format, std::nullopt);
    return decoded;
  }
  const CommandWords& words = footer->words;
  // A header that stores no switches is played with those of the footer's command line.
  if (!format.respawn) decoded.respawn = words.respawn;
  if (!format.fast) decoded.fast = words.fast;
  if (!format.no_monsters) decoded.no_monsters = words.no_monsters;
  decoded.format = format_text(format, words.complevel);
  return decoded;
}

}  // namespace

DemoHeader decode_header(const HeaderBytes& header, const HeaderFormat& format,
                         const DemoFooter* footer) {
  DemoHeader decoded = decode_fields(header, format, footer);
  if (format.recognised && footer != nullptr) {
    decoded.recorded_by = footer->port_name;
    decoded.command_line = footer->command_line;
  }
  return decoded;
}

namespace {

// Whether a FEATURES lump may stand in bytes: the name of its directory entry.
bool may_name_features(std::span<const std::uint8_t> bytes) {
  constexpr std::string_view name = "FEATURES";
  const std::uint8_t* at = bytes.data();
  const std::uint8_t* const end = bytes.data() + bytes.size();
  while (end - at >= static_cast<std::ptrdiff_t>(name.size())) {
    at = static_cast<const std::uint8_t*>(
        std::memchr(at, name[0], static_cast<std::size_t>(end - at) - name.size() + 1));
    if (at == nullptr) return false;
    if (std::memcmp(at, name.data(), name.size()) == 0) return true;
    ++at;
  }
  return false;
}

// The bytes from the stream's offset to the end of the file, count of them: in the stream's
// buffer when they fit, else gathered into store.
std::span<const std::uint8_t> rest_of_file(ByteStream& stream, std::uint64_t count,
                                           std::vector<std::uint8_t>& store) {
  if (count <= ByteStream::capacity) return stream.ahead(static_cast<std::size_t>(count));
  store.reserve(static_cast<std::size_t>(count));
  while (store.size() < count) {
    const std::span<const std::uint8_t> bytes = stream.ahead(1);
    if (bytes.empty()) break;
    store.insert(store.end(), bytes.begin(), bytes.end());
    stream.consume(bytes.size());
  }
  return store;
}

// The file's bytes from its start through last, hashed: for a signature that was not foreseen
// when the records were read, a second read of them.
Outcome<Md5> hash_through(platform::OpenFile& file, std::uint64_t length, std::uint64_t last) {
  Md5 hash;
  ByteStream stream(file, length, 0, {}, {});
  stream.hash_into(hash, last + 1);
  stream.skip(last + 1);
  stream.flush_hash();
  if (stream.failure()) return *stream.failure();
  return hash;
}

}  // namespace

Outcome<DemoContents> read_demo_contents(platform::OpenFile& file, TicSink* records) {
  const Outcome<std::uint64_t> file_length = file.length();
  if (!file_length) return file_length.failure();
  DemoContents contents;
  contents.length = *file_length;
  const std::uint64_t length = contents.length;

  // The file's start: the whole of a small file, else as far as the largest header reaches.
  std::array<std::uint8_t, whole_read> start;  // filled as far as read
  const auto head = std::span(start).first(
      static_cast<std::size_t>(length <= whole_read ? length : largest_header_size));
  if (Outcome<void> read = file.read_at(0, head); !read) return std::move(read).failure();
  HeaderBytes& header = contents.header;
  std::copy_n(head.begin(), std::min(head.size(), header.size()), header.begin());
  if (const std::optional<FailureKind> foreign = foreign_file_kind(header, length)) {
    return RunFailure{*foreign};
  }
  contents.format = recognise_format(header);
  const HeaderFormat& format = contents.format;
  contents.players = count_players(header, format);
  contents.header_cut = length < format.header_end;
  if (contents.players == 0 || contents.header_cut) return contents;

  // The statistics read the file's last part first, to know whether to hash the records.
  std::array<std::uint8_t, footer_window> end_bytes;  // filled as far as read
  KnownBytes tail;
  if (records != nullptr && length > head.size()) {
    tail.offset = std::max<std::uint64_t>(head.size(), length - footer_window);
    tail.bytes = std::span(end_bytes).first(static_cast<std::size_t>(length - tail.offset));
    if (Outcome<void> read =
            file.read_at(tail.offset, std::span(end_bytes).first(tail.bytes.size()));
        !read) {
      return std::move(read).failure();
    }
  }
  const bool hashing =
      records != nullptr &&
      may_name_features(tail.bytes.empty() ? head.subspan(format.header_end) : tail.bytes);
  Md5 hash;

  const std::uint64_t records_from = format.header_end;
  const std::optional<std::uint64_t> stored = format.stored_marker;
  // Without the records to read, a stored marker is all that is looked at.
  const std::uint64_t from = records == nullptr && stored ? *stored : records_from;
  ByteStream stream(file, length, from, {head, 0}, tail);
  if (hashing) {
    hash.update(head.first(static_cast<std::size_t>(records_from)));
    stream.hash_into(hash, stored ? *stored + 1 : std::numeric_limits<std::uint64_t>::max());
  }
  if (records != nullptr) {
    contents.records = step_records(stream, tic_layout(header, format), *records);
  } else if (!stored) {
    contents.records = find_records_end(stream, length, records_from, format.record_size,
                                        static_cast<std::size_t>(contents.players));
  }
  if (stream.failure()) return *stream.failure();

  // After a DSDA prefix the marker is the one it stores, when that byte is a marker.
  if (stored) {
    contents.records.marker.reset();
  }
  // Records read past the stored marker: from its byte on the file is read again.
  std::optional<ByteStream> again;
  // A stored marker inside the header is none.
  const bool stored_in_file = stored && *stored >= records_from && *stored < length;
  if (stored_in_file && stream.offset() > *stored) {
    stream.end_hash();
    again.emplace(file, length, *stored, KnownBytes{head, 0}, tail);
  }
  ByteStream& on = again ? *again : stream;
  if (stored_in_file) {
    on.skip(*stored - on.offset());
    const std::span<const std::uint8_t> byte = on.ahead(1);
    if (on.failure()) return *on.failure();
    if (!byte.empty() && byte[0] == end_marker) contents.records.marker = *stored;
  }
  const std::optional<std::uint64_t> marker = contents.records.marker;
  if (!marker) return contents;

  // The marker is the last byte hashed; the footer is every byte after it.
  on.consume(1);
  on.end_hash();
  const std::uint64_t rest = length - *marker - 1;
  if (rest == 0 || rest > largest_footer) return contents;
  std::vector<std::uint8_t> store;
  const std::span<const std::uint8_t> bytes = rest_of_file(on, rest, store);
  if (on.failure()) return *on.failure();
  // The FEATURES lump's text is kept for the statistics, which check its signature.
  contents.footer = read_footer(bytes.first(std::min<std::size_t>(bytes.size(), rest)), *marker,
                                records != nullptr);
  // Only a demo of a known format is taken to end in the text Woof writes after it.
  if (!format.recognised && contents.footer && contents.footer->kind == FooterKind::text) {
    contents.footer.reset();
  }
  if (records != nullptr && contents.footer && contents.footer->features) {
    if (!hashing) {
      Outcome<Md5> rehashed = hash_through(file, length, *marker);
      if (!rehashed) return std::move(rehashed).failure();
      hash = *rehashed;
    }
    contents.hash = hash;
  }
  return contents;
}

namespace {

// The report's view, its footer texts taken from footer_texts.
Outcome<DemoHeader> describe(const DemoContents& contents, DemoFooter* footer_texts) {
  if (contents.length == 0) return RunFailure{FailureKind::empty_file};
  if (contents.players == 0) {
    return RunFailure{contents.header_cut ? FailureKind::header_cut
                                          : FailureKind::no_player_present};
  }
  const HeaderFormat& format = contents.format;
  const DemoFooter* footer = contents.footer ? &*contents.footer : nullptr;
  DemoHeader decoded = decode_fields(contents.header, format, footer);
  if (format.recognised && footer_texts != nullptr) {
    decoded.recorded_by = std::move(footer_texts->port_name);
    decoded.command_line = std::move(footer_texts->command_line);
  }
  if (contents.header_cut) {
    // No record is there, and so no marker ends them.
    decoded.warnings.emplace_back("the file ends inside its header");
    if (format.recognised)
      decoded.warnings.emplace_back("no end marker: the demo may be cut short");
    return decoded;
  }
  const std::uint64_t tic_size = format.record_size * static_cast<std::uint64_t>(contents.players);
  const std::optional<std::uint64_t> marker = contents.records.marker;
  // The file goes on after its marker with no footer there: bytes the engines never read.
  const bool read_past = marker && !footer && *marker + 1 < contents.length;
  if (format.stored_tics) {
    decoded.tics = *format.stored_tics;
  } else if (marker && !read_past) {
    decoded.tics = tics_before_marker(*marker, format.header_end, tic_size);
  } else {
    decoded.tics =
        std::max<std::int64_t>(0, tics_from_length(contents.length, format.header_end, tic_size));
  }
  decoded.seconds = seconds_from_tics(decoded.tics);
  if (!format.recognised) return decoded;
  if (!marker) {
    decoded.warnings.emplace_back("no end marker: the demo may be cut short");
  } else if (read_past && !format.stored_tics) {
    decoded.warnings.push_back(
        "the engines stop at the end marker after " +
        std::to_string(tics_before_marker(*marker, format.header_end, tic_size)) + " tics");
  }
  return decoded;
}

}  // namespace

Outcome<DemoHeader> describe_demo(const DemoContents& contents) {
  DemoFooter texts;
  if (contents.footer) {
    texts.port_name = contents.footer->port_name;
    texts.command_line = contents.footer->command_line;
  }
  return describe(contents, &texts);
}

Outcome<DemoHeader> describe_demo(DemoContents&& contents) {
  return describe(contents, contents.footer ? &*contents.footer : nullptr);
}

Outcome<DemoHeader> read_demo_header(platform::OpenFile& file) {
  Outcome<DemoContents> contents = read_demo_contents(file);
  if (!contents) return std::move(contents).failure();
  return describe_demo(std::move(*contents));
}

}  // namespace veldrix::demo
