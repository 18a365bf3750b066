#include "demo/demo_footer.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace veldrix::demo {

namespace {

// A PWAD: "PWAD", the lump count and the directory's offset, then 16-byte directory entries
// (lump offset, lump size, 8-byte NUL-padded name). Offsets count from the "P".
constexpr std::uint8_t pwad_signature[] = {'P', 'W', 'A', 'D'};
constexpr std::uint64_t pwad_header_size = 12;
constexpr std::uint64_t pwad_entry_size = 16;
constexpr std::size_t lump_name_size = 8;
// Directories walked back from the end of the file, at most.
constexpr std::uint64_t most_entries_walked = 256;

std::uint32_t little_endian_32(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

// The footer that the PWAD filling wad makes, when its directory and every lump fit inside it:
// the texts of the first lump of each name wanted.
std::optional<DemoFooter> read_pwad(std::span<const std::uint8_t> wad, std::uint64_t marker) {
  if (wad.size() < pwad_header_size || std::memcmp(wad.data(), pwad_signature, 4) != 0) {
    return std::nullopt;
  }
  const std::uint64_t size = wad.size();
  const std::uint64_t count = little_endian_32(wad.data() + 4);
  const std::uint64_t directory = little_endian_32(wad.data() + 8);
  if (directory < pwad_header_size || directory > size ||
      count > (size - directory) / pwad_entry_size) {
    return std::nullopt;
  }
  const auto entries = wad.subspan(static_cast<std::size_t>(directory),
                                   static_cast<std::size_t>(count * pwad_entry_size));
  for (std::size_t at = 0; at < entries.size(); at += pwad_entry_size) {
    const std::uint64_t offset = little_endian_32(&entries[at]);
    const std::uint64_t length = little_endian_32(&entries[at + 4]);
    if (offset > size || length > size - offset) return std::nullopt;
  }
  DemoFooter footer;
  footer.marker = marker;
  for (std::size_t at = 0; at < entries.size(); at += pwad_entry_size) {
    const char* name = reinterpret_cast<const char*>(&entries[at + 8]);
    const std::string_view lump_name(name, strnlen(name, lump_name_size));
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

// The file's bytes from start to its end: from the tail when it holds them, else read.
class FileEnd {
 public:
  FileEnd(platform::OpenFile& file, std::uint64_t length, FileTail tail)
      : file_(file), length_(length), tail_(tail) {}

  std::uint64_t length() const { return length_; }

  std::span<const std::uint8_t> from(std::uint64_t start) {
    if (start >= tail_.offset)
      return tail_.bytes.subspan(static_cast<std::size_t>(start - tail_.offset));
    read_.resize(static_cast<std::size_t>(length_ - start));
    file_.read_at(start, read_);
    return read_;
  }

  // A few bytes at offset, from the tail or from the file.
  void peek(std::uint64_t offset, std::span<std::uint8_t> out) {
    if (offset >= tail_.offset) {
      std::copy_n(tail_.bytes.begin() + static_cast<std::ptrdiff_t>(offset - tail_.offset),
                  out.size(), out.begin());
    } else {
      file_.read_at(offset, out);
    }
  }

 private:
  platform::OpenFile& file_;
  std::uint64_t length_;
  FileTail tail_;
  std::vector<std::uint8_t> read_;
};

std::optional<DemoFooter> footer_at(FileEnd& end, std::uint64_t marker) {
  if (marker + 1 >= end.length() || end.length() - marker - 1 > largest_footer) return std::nullopt;
  return read_pwad(end.from(marker + 1), marker);
}

// A footer larger than the tail. Every recorder puts the directory at the end of the file, right
// after the last lump (or a line end after it), so with n entries the PWAD starts where the
// directory begins less the end of the last lump; the entries are walked back from the end.
std::optional<std::uint64_t> marker_before_directory(FileEnd& end, FileTail tail,
                                                     std::uint64_t records_from,
                                                     std::uint64_t record_size) {
  const std::uint64_t length = end.length();
  std::uint64_t data_end = 0;
  for (std::uint64_t n = 1; n <= most_entries_walked && n * pwad_entry_size <= tail.bytes.size();
       ++n) {
    const std::uint64_t directory = length - n * pwad_entry_size;
    const std::uint8_t* entry = tail.bytes.data() + (directory - tail.offset);
    const std::uint64_t offset = little_endian_32(entry);
    if (offset < pwad_header_size) return std::nullopt;
    data_end = std::max(data_end, offset + little_endian_32(entry + 4));
    for (const std::uint64_t gap : {std::uint64_t{0}, std::uint64_t{1}}) {
      if (directory < data_end + gap + records_from + 1) continue;
      const std::uint64_t start = directory - data_end - gap;
      if (length - start > largest_footer || (start - 1 - records_from) % record_size != 0)
        continue;
      std::uint8_t head[1 + pwad_header_size];
      end.peek(start - 1, head);
      if (head[0] == end_marker && std::memcmp(head + 1, pwad_signature, 4) == 0 &&
          little_endian_32(head + 5) == n && little_endian_32(head + 9) == directory - start) {
        return start - 1;
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<DemoFooter> find_footer(platform::OpenFile& file, std::uint64_t length, FileTail tail,
                                      std::uint64_t records_from, std::uint64_t record_size) {
  const std::span<const std::uint8_t> bytes = tail.bytes;
  // A complete demo ends in its marker: nothing follows it.
  if (!bytes.empty() && bytes.back() == end_marker && length > records_from &&
      (length - 1 - records_from) % record_size == 0) {
    return std::nullopt;
  }
  FileEnd end(file, length, tail);
  // Candidates in the tail are the marker bytes at a record boundary with room for a PWAD header
  // after them, found with memchr.
  const std::uint64_t first = std::max(tail.offset, records_from);
  if (first + pwad_header_size < length) {
    const auto limit = static_cast<std::size_t>(length - pwad_header_size - tail.offset);
    for (auto at = static_cast<std::size_t>(first - tail.offset); at < limit; ++at) {
      const void* found = std::memchr(bytes.data() + at, end_marker, limit - at);
      if (found == nullptr) break;
      at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - bytes.data());
      const std::uint64_t marker = tail.offset + at;
      if ((marker - records_from) % record_size != 0) continue;
      if (std::optional<DemoFooter> footer = footer_at(end, marker)) return footer;
    }
  }
  if (tail.offset == 0) return std::nullopt;
  const std::optional<std::uint64_t> marker =
      marker_before_directory(end, tail, records_from, record_size);
  return marker ? footer_at(end, *marker) : std::nullopt;
}

std::optional<DemoFooter> footer_after_marker(platform::OpenFile& file, std::uint64_t length,
                                              FileTail tail, std::uint64_t marker) {
  FileEnd end(file, length, tail);
  return footer_at(end, marker);
}

std::string footer_text(std::span<const std::uint8_t> lump) {
  std::string text(lump.begin(), lump.end());
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
  }
  text.erase(std::min(text.size(), text.find_last_not_of(' ') + 1));
  return text;
}

CommandLineSettings read_command_line(std::string_view command_line) {
  CommandLineSettings settings;
  bool complevel_next = false;
  bool complevel_seen = false;
  std::size_t at = 0;
  while (at < command_line.size()) {
    const std::size_t word_end = std::min(command_line.find(' ', at), command_line.size());
    const std::string_view word = command_line.substr(at, word_end - at);
    at = word_end + 1;
    if (word.empty()) continue;
    if (complevel_next) {
      complevel_next = false;
      if (std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const std::size_t digits = std::min(word.find_first_not_of('0'), word.size() - 1);
        settings.complevel = std::string(word.substr(digits));
      }
    }
    if (word == "-complevel" && !complevel_seen) complevel_next = complevel_seen = true;
    settings.respawn = settings.respawn || word == "-respawn";
    settings.fast = settings.fast || word == "-fast";
    settings.no_monsters = settings.no_monsters || word == "-nomonsters";
  }
  return settings;
}

bool names_doom_iwad(const CommandLineSettings&) {
  return false;
}

}  // namespace veldrix::demo
