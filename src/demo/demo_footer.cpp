#include "demo/demo_footer.hpp"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

#include "common/ascii_case.hpp"
#include "demo/pwad_layout.hpp"

namespace veldrix::demo {

namespace {

// The file's bytes from start to its end: the tail's when it reaches back so far, else the bytes
// before it read once into a buffer that the tail is copied after.
struct BytesToEnd {
  std::unique_ptr<std::uint8_t[]> read;
  std::span<const std::uint8_t> bytes;
};

Outcome<BytesToEnd> bytes_to_end(platform::OpenFile& file, FileTail tail, std::uint64_t start) {
  BytesToEnd rest;
  if (start >= tail.offset) {
    rest.bytes = tail.bytes.subspan(static_cast<std::size_t>(start - tail.offset));
    return rest;
  }
  const auto before = static_cast<std::size_t>(tail.offset - start);
  const std::size_t size = before + tail.bytes.size();
  rest.read = std::make_unique_for_overwrite<std::uint8_t[]>(size);
  if (Outcome<void> read = file.read_at(start, std::span(rest.read.get(), before)); !read) {
    return std::move(read).failure();
  }
  std::copy(tail.bytes.begin(), tail.bytes.end(), rest.read.get() + before);
  rest.bytes = std::span(rest.read.get(), size);
  return rest;
}

// The ends (offset + size) of the lumps that directory entries name, wherever in bytes the
// entries stand. Each candidate's directory is walked; a window full of directories that fail
// late would make that quadratic, so once many entries have been walked, every whole block of
// entries is answered by the largest end in it.
class LumpEnds {
 public:
  explicit LumpEnds(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::span<const std::uint8_t> bytes() const { return bytes_; }

  // Whether each of the count entries from at names a lump that ends by limit.
  bool lumps_fit(std::size_t at, std::size_t count, std::uint64_t limit) {
    const std::size_t end = at + count * pwad_entry_size;
    while (at < end) {
      const bool whole_block = at % block_size < pwad_entry_size && end - at >= block_size;
      if (whole_block && walked_ >= walk_before_blocks) {
        if (block_ends_.empty()) find_block_ends();
        if (block_ends_[block_index(at)] > limit) return false;
        at += block_size;
      } else {
        if (lump_end(at) > limit) return false;
        at += pwad_entry_size;
        ++walked_;
      }
    }
    return true;
  }

 private:
  static constexpr std::size_t block_size = 256 * pwad_entry_size;
  static constexpr std::uint64_t walk_before_blocks = 1 << 16;

  std::uint64_t lump_end(std::size_t at) const {
    return std::uint64_t{little_endian_32(&bytes_[at])} + little_endian_32(&bytes_[at + 4]);
  }

  // Each block holds the entries of 16 alignments, one at each of its first 16 bytes.
  static std::size_t block_index(std::size_t at) {
    return at / block_size * pwad_entry_size + at % pwad_entry_size;
  }

  void find_block_ends() {
    block_ends_.assign((bytes_.size() / block_size + 1) * pwad_entry_size, 0);
    for (std::size_t at = 0; at + 8 <= bytes_.size(); ++at) {
      std::uint64_t& largest = block_ends_[block_index(at)];
      largest = std::max(largest, lump_end(at));
    }
  }

  std::span<const std::uint8_t> bytes_;
  std::uint64_t walked_ = 0;
  std::vector<std::uint64_t> block_ends_;
};

// The footer that the PWAD from wad_at to the end of the bytes makes, when its directory and
// every lump fit inside it: its names, and the texts of the first lump of each name wanted.
std::optional<DemoFooter> read_pwad(LumpEnds& ends, std::size_t wad_at, std::uint64_t marker) {
  const std::span<const std::uint8_t> wad = ends.bytes().subspan(wad_at);
  if (wad.size() < pwad_header_size || std::memcmp(wad.data(), pwad_signature, 4) != 0) {
    return std::nullopt;
  }
  const std::uint64_t size = wad.size();
  const std::uint64_t count = little_endian_32(wad.data() + 4);
  const std::uint64_t directory = little_endian_32(wad.data() + 8);
  if (directory < pwad_header_size || directory > size ||
      count > (size - directory) / pwad_entry_size ||
      !ends.lumps_fit(wad_at + static_cast<std::size_t>(directory), static_cast<std::size_t>(count),
                      size)) {
    return std::nullopt;
  }
  DemoFooter footer;
  footer.marker = marker;
  footer.lump_names.reserve(static_cast<std::size_t>(count));
  const auto entries = wad.subspan(static_cast<std::size_t>(directory),
                                   static_cast<std::size_t>(count * pwad_entry_size));
  for (std::size_t at = 0; at < entries.size(); at += pwad_entry_size) {
    const char* name = reinterpret_cast<const char*>(&entries[at + 8]);
    const std::string_view lump_name(name, strnlen(name, lump_name_size));
    footer.lump_names.emplace_back(lump_name);
    footer.has_features = footer.has_features || lump_name == "FEATURES";
    std::optional<std::string>* text = lump_name == "PORTNAME"  ? &footer.port_name
                                       : lump_name == "CMDLINE" ? &footer.command_line
                                                                : nullptr;
    if (text != nullptr && !*text) {
      *text = footer_text(
          wad.subspan(little_endian_32(&entries[at]), little_endian_32(&entries[at + 4])));
    }
  }
  return footer;
}

// The bytes a text footer is made of: printable ASCII, tab, CR and LF.
bool is_text_byte(std::uint8_t byte) {
  return (byte >= 0x20 && byte <= 0x7E) || byte == '\t' || byte == '\r' || byte == '\n';
}

// The footer that text, every byte after the marker, makes: 1 to largest_text_footer text bytes
// ending in LF, with at least one byte before the first LF. That first line says who recorded the
// demo; the lines after it, joined by a blank, are its command line. Cleaning turns each LF into
// that blank, so the command line is the cleaned text after the first LF.
std::optional<DemoFooter> read_text_footer(std::span<const std::uint8_t> text,
                                           std::uint64_t marker) {
  if (text.empty() || text.size() > largest_text_footer || text.back() != '\n' ||
      text.front() == '\n' || !std::all_of(text.begin(), text.end(), is_text_byte)) {
    return std::nullopt;
  }
  const auto first_line_end = static_cast<std::size_t>(
      std::find(text.begin(), text.end(), std::uint8_t{'\n'}) - text.begin());
  DemoFooter footer;
  footer.kind = FooterKind::text;
  footer.marker = marker;
  footer.port_name = footer_text(text.first(first_line_end));
  const std::span<const std::uint8_t> later_lines = text.subspan(first_line_end + 1);
  if (!later_lines.empty()) footer.command_line = footer_text(later_lines);
  return footer;
}

// The PWAD footer after the first marker at a record boundary in bytes, which start at the
// file offset first (a record boundary or later).
std::optional<DemoFooter> first_pwad_footer(std::span<const std::uint8_t> bytes,
                                            std::uint64_t first, std::uint64_t records_from,
                                            std::uint64_t record_size) {
  if (bytes.size() <= pwad_header_size) return std::nullopt;
  LumpEnds ends(bytes);
  // Candidates are the marker bytes at a record boundary with room for a PWAD header after
  // them, found with memchr.
  const std::size_t limit = bytes.size() - pwad_header_size;
  for (std::size_t at = 0; at < limit; ++at) {
    const void* found = std::memchr(bytes.data() + at, end_marker, limit - at);
    if (found == nullptr) break;
    at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - bytes.data());
    const std::uint64_t marker = first + at;
    if ((marker - records_from) % record_size != 0) continue;
    if (std::optional<DemoFooter> footer = read_pwad(ends, at + 1, marker)) return footer;
  }
  return std::nullopt;
}

// The text footer after the last marker in bytes (which start at the file offset first), when
// that marker stands at a record boundary: no other marker has only text after it.
std::optional<DemoFooter> last_text_footer(std::span<const std::uint8_t> bytes, std::uint64_t first,
                                           std::uint64_t records_from, std::uint64_t record_size) {
  const auto reach = bytes.last(std::min<std::size_t>(bytes.size(), largest_text_footer + 1));
  const auto last_other = std::find_if_not(reach.rbegin(), reach.rend(), is_text_byte);
  if (last_other == reach.rend() || *last_other != end_marker) return std::nullopt;
  const auto at = bytes.size() - 1 - static_cast<std::size_t>(last_other - reach.rbegin());
  const std::uint64_t marker = first + at;
  if ((marker - records_from) % record_size != 0) return std::nullopt;
  return read_text_footer(bytes.subspan(at + 1), marker);
}

}  // namespace

Outcome<std::optional<DemoFooter>> find_footer(platform::OpenFile& file, std::uint64_t length,
                                               FileTail tail, std::uint64_t records_from,
                                               std::uint64_t record_size) {
  if (length <= records_from) return std::nullopt;
  // A complete demo ends in its marker: nothing follows it.
  if (!tail.bytes.empty() && tail.bytes.back() == end_marker &&
      (length - 1 - records_from) % record_size == 0) {
    return std::nullopt;
  }
  // The first place a marker may stand: past the header, at most largest_footer bytes before the
  // end of the file.
  const std::uint64_t first = std::max(records_from, length - std::min(length, largest_footer + 1));
  const Outcome<BytesToEnd> window = bytes_to_end(file, tail, first);
  if (!window) return window.failure();
  if (std::optional<DemoFooter> footer =
          first_pwad_footer(window->bytes, first, records_from, record_size)) {
    return footer;
  }
  return last_text_footer(window->bytes, first, records_from, record_size);
}

Outcome<std::optional<DemoFooter>> footer_after_marker(platform::OpenFile& file,
                                                       std::uint64_t length, FileTail tail,
                                                       std::uint64_t marker) {
  if (marker >= length || length - marker - 1 > largest_footer) return std::nullopt;
  const Outcome<BytesToEnd> rest = bytes_to_end(file, tail, marker + 1);
  if (!rest) return rest.failure();
  LumpEnds ends(rest->bytes);
  if (std::optional<DemoFooter> footer = read_pwad(ends, 0, marker)) return footer;
  return read_text_footer(rest->bytes, marker);
}

std::string footer_text(std::span<const std::uint8_t> lump) {
  const auto shown_as_blank = [](std::uint8_t byte) { return byte < 32 || byte == 127; };
  // The trailing bytes that would show as blanks are left off before the text is made.
  std::size_t size = lump.size();
  while (size > 0 && (lump[size - 1] == ' ' || shown_as_blank(lump[size - 1]))) --size;
  std::string text(reinterpret_cast<const char*>(lump.data()), size);
  for (char& c : text) {
    if (shown_as_blank(static_cast<std::uint8_t>(c))) c = ' ';
  }
  return text;
}

namespace {

bool all_digits(std::string_view word) {
  return std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The complevel a word after "-complevel" gives, if any.
std::optional<std::string> complevel_word(std::string_view word) {
  if (all_digits(word)) {
    return std::string(word.substr(std::min(word.find_first_not_of('0'), word.size() - 1)));
  }
  constexpr std::string_view named_levels[] = {"vanilla", "boom", "mbf", "mbf21"};
  if (std::find(std::begin(named_levels), std::end(named_levels), word) != std::end(named_levels)) {
    return std::string(word);
  }
  return std::nullopt;
}

// The IWAD's name in a word after "-iwad": no quotes, no folders.
std::string iwad_word(std::string_view word) {
  std::size_t start = word.size();
  while (start > 0 && word[start - 1] != '/' && word[start - 1] != '\\') --start;
  std::string name(word.substr(start));
  std::erase(name, '"');
  return name;
}

}  // namespace

CommandLineSettings read_command_line(std::string_view command_line) {
  CommandLineSettings settings;
  enum class Next { other, complevel, iwad };
  Next next = Next::other;
  bool complevel_seen = false;
  bool iwad_seen = false;
  std::size_t at = 0;
  while (at < command_line.size()) {
    const std::size_t word_end = std::min(command_line.find(' ', at), command_line.size());
    const std::string_view word = command_line.substr(at, word_end - at);
    at = word_end + 1;
    if (word.empty()) continue;
    if (next == Next::complevel) settings.complevel = complevel_word(word);
    if (next == Next::iwad) settings.iwad = iwad_word(word);
    next = Next::other;
    if (word == "-complevel" && !complevel_seen) {
      next = Next::complevel;
      complevel_seen = true;
    } else if (word == "-iwad" && !iwad_seen) {
      next = Next::iwad;
      iwad_seen = true;
    }
    settings.respawn = settings.respawn || word == "-respawn";
    settings.fast = settings.fast || word == "-fast";
    settings.no_monsters = settings.no_monsters || word == "-nomonsters";
  }
  return settings;
}

bool names_doom_iwad(const CommandLineSettings& settings) {
  constexpr std::string_view doom_iwads[] = {"doom.wad", "doom1.wad", "doomu.wad", "freedoom1.wad",
                                             "udoom.wad"};
  return settings.iwad &&
         std::any_of(std::begin(doom_iwads), std::end(doom_iwads), [&](std::string_view name) {
           return equal_ignoring_case(*settings.iwad, name);
         });
}

}  // namespace veldrix::demo
