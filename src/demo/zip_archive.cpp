#include "demo/zip_archive.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include "common/little_endian.hpp"
#include "common/utf8.hpp"

namespace veldrix::demo {

namespace {

constexpr std::uint32_t local_header_signature = 0x04034b50;
constexpr std::uint32_t directory_entry_signature = 0x02014b50;
constexpr std::uint32_t end_record_signature = 0x06054b50;
constexpr std::uint32_t zip64_end_record_signature = 0x06064b50;
constexpr std::uint32_t zip64_locator_signature = 0x07064b50;

constexpr std::size_t local_header_size = 30;
constexpr std::size_t directory_entry_size = 46;
constexpr std::size_t end_record_size = 22;
constexpr std::size_t zip64_end_record_size = 56;
constexpr std::size_t zip64_locator_size = 20;
constexpr std::size_t longest_comment = 0xFFFF;
constexpr std::uint16_t zip64_extra_id = 0x0001;
constexpr std::uint16_t unicode_path_extra_id = 0x7075;

constexpr std::uint16_t encrypted_flag = 0x0001;
constexpr std::uint16_t strong_encryption_flag = 0x0040;
constexpr std::uint16_t utf8_names_flag = 0x0800;
constexpr std::uint16_t stored_method = 0;
constexpr std::uint16_t deflated_method = 8;

// How much of the archive is read at once, the directory's entries and a member's data alike.
constexpr std::size_t chunk_size = 64 * 1024;
// Room for a local header's name and extra field in the read that takes in the header.
constexpr std::size_t first_read_slack = 512;

std::uint16_t read_16(const std::uint8_t* bytes) {
  return little_endian<std::uint16_t>(bytes);
}
std::uint32_t read_32(const std::uint8_t* bytes) {
  return little_endian<std::uint32_t>(bytes);
}
std::uint64_t read_64(const std::uint8_t* bytes) {
  return little_endian<std::uint64_t>(bytes);
}

RunFailure damaged(std::string what) {
  return {FailureKind::damaged_archive, std::move(what)};
}
constexpr const char* overlapping = "its members overlap one another or its directory";

RunFailure damaged_member() {
  return {FailureKind::damaged_member};
}

// The code points of CP437's upper half, the names' character set when the UTF-8 flag is clear.
constexpr std::array<char16_t, 128> cp437_upper_half = {
    u'\u00C7', u'\u00FC', u'\u00E9', u'\u00E2', u'\u00E4', u'\u00E0', u'\u00E5', u'\u00E7',
    u'\u00EA', u'\u00EB', u'\u00E8', u'\u00EF', u'\u00EE', u'\u00EC', u'\u00C4', u'\u00C5',
    u'\u00C9', u'\u00E6', u'\u00C6', u'\u00F4', u'\u00F6', u'\u00F2', u'\u00FB', u'\u00F9',
    u'\u00FF', u'\u00D6', u'\u00DC', u'\u00A2', u'\u00A3', u'\u00A5', u'\u20A7', u'\u0192',
    u'\u00E1', u'\u00ED', u'\u00F3', u'\u00FA', u'\u00F1', u'\u00D1', u'\u00AA', u'\u00BA',
    u'\u00BF', u'\u2310', u'\u00AC', u'\u00BD', u'\u00BC', u'\u00A1', u'\u00AB', u'\u00BB',
    u'\u2591', u'\u2592', u'\u2593', u'\u2502', u'\u2524', u'\u2561', u'\u2562', u'\u2556',
    u'\u2555', u'\u2563', u'\u2551', u'\u2557', u'\u255D', u'\u255C', u'\u255B', u'\u2510',
    u'\u2514', u'\u2534', u'\u252C', u'\u251C', u'\u2500', u'\u253C', u'\u255E', u'\u255F',
    u'\u255A', u'\u2554', u'\u2569', u'\u2566', u'\u2560', u'\u2550', u'\u256C', u'\u2567',
    u'\u2568', u'\u2564', u'\u2565', u'\u2559', u'\u2558', u'\u2552', u'\u2553', u'\u256B',
    u'\u256A', u'\u2518', u'\u250C', u'\u2588', u'\u2584', u'\u258C', u'\u2590', u'\u2580',
    u'\u03B1', u'\u00DF', u'\u0393', u'\u03C0', u'\u03A3', u'\u03C3', u'\u00B5', u'\u03C4',
    u'\u03A6', u'\u0398', u'\u03A9', u'\u03B4', u'\u221E', u'\u03C6', u'\u03B5', u'\u2229',
    u'\u2261', u'\u00B1', u'\u2265', u'\u2264', u'\u2320', u'\u2321', u'\u00F7', u'\u2248',
    u'\u00B0', u'\u2219', u'\u00B7', u'\u221A', u'\u207F', u'\u00B2', u'\u25A0', u'\u00A0',
};

void append_utf8(std::string& text, char32_t code_point) {
  if (code_point < 0x80) {
    text += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    text += static_cast<char>(0xC0 | (code_point >> 6));
    text += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    text += static_cast<char>(0xE0 | (code_point >> 12));
    text += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

std::uint32_t crc_of(std::span<const std::uint8_t> bytes) {
  // zlib's crc32 takes a 32-bit length: a name is shorter, a member at most 1 GiB.
  return static_cast<std::uint32_t>(
      crc32(crc32(0, nullptr, 0), bytes.data(), static_cast<uInt>(bytes.size())));
}

bool is_utf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    char32_t code_point = 0;
    const std::size_t length = static_cast<unsigned char>(text[at]) < 0x80
                                   ? 1
                                   : utf8_sequence(text.substr(at), code_point);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

// The data of the entry's first extra field with the id, if it has one before a field that runs
// past the rest.
std::optional<std::span<const std::uint8_t>> extra_field(std::span<const std::uint8_t> extra,
                                                         std::uint16_t id) {
  for (std::size_t at = 0; at + 4 <= extra.size();) {
    const std::size_t size = read_16(&extra[at + 2]);
    const std::size_t data = at + 4;
    if (data + size > extra.size()) break;
    if (read_16(&extra[at]) == id) return extra.subspan(data, size);
    at = data + size;
  }
  return std::nullopt;
}

// The name in Info-ZIP's Unicode Path field: its version (1), the CRC-32 of the name as stored,
// then the name in UTF-8. A field whose CRC-32 is another name's was left behind by a program that
// renamed the entry and did not know the field, and is passed over.
std::optional<std::string> unicode_path(std::span<const std::uint8_t> extra,
                                        std::span<const std::uint8_t> stored) {
  const std::optional<std::span<const std::uint8_t>> field =
      extra_field(extra, unicode_path_extra_id);
  if (!field || field->size() <= 5 || (*field)[0] != 1) return std::nullopt;
  if (read_32(field->data() + 1) != crc_of(stored)) return std::nullopt;
  std::string name(field->begin() + 5, field->end());
  if (!is_utf8(name)) return std::nullopt;
  return name;
}

// The member's name in UTF-8: as stored when its flag says so, else from its Unicode Path field,
// else from CP437.
std::string member_name(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> extra,
                        bool utf8) {
  if (utf8) return std::string(bytes.begin(), bytes.end());
  if (std::optional<std::string> unicode = unicode_path(extra, bytes)) return std::move(*unicode);
  std::string name;
  name.reserve(bytes.size());
  for (const std::uint8_t byte : bytes) {
    append_utf8(name, byte < 0x80 ? char32_t{byte} : char32_t{cp437_upper_half[byte - 0x80]});
  }
  return name;
}

// start + size, unless it passes limit.
std::optional<std::uint64_t> end_within(std::uint64_t start, std::uint64_t size,
                                        std::uint64_t limit) {
  if (start > limit || size > limit - start) return std::nullopt;
  return start + size;
}

// Where the directory is, as the end record (or the ZIP64 end record it points to) says.
struct DirectoryPlace {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  std::uint64_t entries = 0;
  std::uint64_t limit = 0;  // where the records that follow the directory begin
  std::uint64_t shift = 0;  // what every offset the archive states is short by
};

// The archive's last bytes, read at once: the end record, a ZIP64 locator before it and, in a
// small archive, the whole directory.
struct ArchiveTail {
  std::uint64_t offset = 0;
  std::vector<std::uint8_t> bytes;

  // The size bytes at offset, when the tail holds them all.
  const std::uint8_t* holds(std::uint64_t at, std::uint64_t size) const {
    if (at < offset || size > bytes.size() || at - offset > bytes.size() - size) return nullptr;
    return bytes.data() + (at - offset);
  }
};

// Whether a directory entry's signature is at the offset, inside the file.
Outcome<bool> entry_begins_at(platform::OpenFile& archive, const ArchiveTail& tail,
                              std::uint64_t at) {
  std::array<std::uint8_t, 4> signature{};
  if (const std::uint8_t* held = tail.holds(at, signature.size())) {
    std::copy_n(held, signature.size(), signature.begin());
  } else if (Outcome<void> read = archive.read_at(at, signature); !read) {
    return read.failure();
  }
  return read_32(signature.data()) == directory_entry_signature;
}

// The end record: the last signature whose comment runs to the file's end, else the last one.
Outcome<DirectoryPlace> find_directory(platform::OpenFile& archive, std::uint64_t length,
                                       ArchiveTail& tail) {
  if (length < end_record_size) return damaged("too short to end with a directory");
  const std::uint64_t tail_size =
      std::min<std::uint64_t>(length, zip64_locator_size + end_record_size + longest_comment);
  tail.offset = length - tail_size;
  tail.bytes.resize(static_cast<std::size_t>(tail_size));
  if (Outcome<void> read = archive.read_at(tail.offset, tail.bytes); !read) return read.failure();
  const std::size_t lowest =
      tail_size > end_record_size + longest_comment
          ? static_cast<std::size_t>(tail_size - end_record_size - longest_comment)
          : 0;
  std::optional<std::size_t> found;
  for (std::size_t at = tail.bytes.size() - end_record_size + 1; at-- > lowest;) {
    if (read_32(&tail.bytes[at]) != end_record_signature) continue;
    if (at + end_record_size + read_16(&tail.bytes[at + 20]) == tail.bytes.size()) {
      found = at;
      break;
    }
    if (!found) found = at;
  }
  if (!found) return damaged("no end of directory record");
  const std::uint8_t* record = &tail.bytes[*found];
  const std::uint64_t record_offset = tail.offset + *found;
  if (read_16(record + 4) != 0 || read_16(record + 6) != 0) {
    return damaged("split across several disks");
  }
  DirectoryPlace place{read_32(record + 16), read_32(record + 12), read_16(record + 10),
                       record_offset};
  // A ZIP64 locator just before the end record points to the ZIP64 end record, whose counts win.
  if (record_offset >= zip64_locator_size) {
    const std::uint64_t locator_offset = record_offset - zip64_locator_size;
    const std::uint8_t* locator = tail.holds(locator_offset, zip64_locator_size);
    if (locator && read_32(locator) == zip64_locator_signature) {
      // Bytes before the archive leave the record short of where its locator says; it is then
      // where a record without extensible data (as writers write it) ends, at the locator.
      const std::uint64_t stated = read_64(locator + 8);
      const std::uint64_t before_locator = locator_offset - zip64_end_record_size;
      std::array<std::uint8_t, zip64_end_record_size> zip64{};
      std::optional<std::uint64_t> zip64_offset;
      for (const std::uint64_t at : {stated, before_locator}) {
        if (!end_within(at, zip64_end_record_size, locator_offset)) continue;
        if (Outcome<void> read = archive.read_at(at, zip64); !read) return read.failure();
        if (read_32(zip64.data()) == zip64_end_record_signature) {
          zip64_offset = at;
          break;
        }
      }
      if (!zip64_offset) {
        return damaged(end_within(stated, zip64_end_record_size, locator_offset)
                           ? "no ZIP64 end record where its locator points"
                           : "its ZIP64 end record lies outside the file");
      }
      if (read_32(&zip64[16]) != 0 || read_32(&zip64[20]) != 0) {
        return damaged("split across several disks");
      }
      place = {read_64(&zip64[48]), read_64(&zip64[40]), read_64(&zip64[32]), *zip64_offset};
    }
  }
  if (!end_within(place.offset, place.size, place.limit)) {
    return damaged("its directory lies outside the file");
  }
  // No entry is shorter than its fixed part.
  if (place.entries > place.size / directory_entry_size) {
    return damaged("its directory is too short for its entries");
  }
  // The directory ends where the records after it begin. When it starts past where they say,
  // bytes were put before the archive (a self-extracting program) and every offset it states is
  // short by as many; unless the directory is found where they say, and not where it ends.
  const std::uint64_t start = place.limit - place.size;
  if (place.entries > 0 && start > place.offset) {
    const Outcome<bool> at_start = entry_begins_at(archive, tail, start);
    if (!at_start) return at_start.failure();
    bool moved = *at_start;
    if (!moved) {
      const Outcome<bool> at_stated = entry_begins_at(archive, tail, place.offset);
      if (!at_stated) return at_stated.failure();
      moved = !*at_stated;
    }
    if (moved) {
      place.shift = start - place.offset;
      place.offset = start;
    }
  }
  return place;
}

// Reads the directory's bytes in order, a chunk at a time, or from the tail that holds them.
class DirectoryBytes {
 public:
  DirectoryBytes(platform::OpenFile& archive, std::uint64_t offset, std::uint64_t end,
                 ArchiveTail& tail)
      : archive_(archive), next_(offset), end_(end) {
    if (const std::uint8_t* held = tail.holds(offset, end - offset)) {
      at_ = static_cast<std::size_t>(held - tail.bytes.data());
      buffer_ = std::move(tail.bytes);
      buffer_.resize(at_ + static_cast<std::size_t>(end - offset));
      next_ = end;
    }
  }

  // The next size bytes into out; false when the directory ends before them.
  Outcome<bool> take(std::size_t size, std::vector<std::uint8_t>& out) {
    out.clear();
    while (out.size() < size) {
      if (at_ == buffer_.size()) {
        if (next_ == end_) return false;
        buffer_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(chunk_size, end_ - next_)));
        if (Outcome<void> read = archive_.read_at(next_, buffer_); !read) return read.failure();
        next_ += buffer_.size();
        at_ = 0;
      }
      const std::size_t part = std::min(size - out.size(), buffer_.size() - at_);
      out.insert(out.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(at_),
                 buffer_.begin() + static_cast<std::ptrdiff_t>(at_ + part));
      at_ += part;
    }
    return true;
  }

 private:
  platform::OpenFile& archive_;
  std::uint64_t next_;
  std::uint64_t end_;
  std::vector<std::uint8_t> buffer_;
  std::size_t at_ = 0;
};

// The 32-bit sizes and offset that say "see the ZIP64 field", replaced from it in its order.
bool apply_zip64_extra(std::span<const std::uint8_t> extra, ZipMember& member) {
  const bool wants_size = member.size == 0xFFFFFFFF;
  const bool wants_compressed = member.compressed_size == 0xFFFFFFFF;
  const bool wants_offset = member.local_header == 0xFFFFFFFF;
  if (!wants_size && !wants_compressed && !wants_offset) return true;
  const std::optional<std::span<const std::uint8_t>> field = extra_field(extra, zip64_extra_id);
  if (!field) return false;
  std::size_t at = 0;
  const auto next = [&](std::uint64_t& value) {
    if (at + 8 > field->size()) return false;
    value = read_64(field->data() + at);
    at += 8;
    return true;
  };
  return (!wants_size || next(member.size)) &&
         (!wants_compressed || next(member.compressed_size)) &&
         (!wants_offset || next(member.local_header));
}

// An archive member's bytes, held in memory; read only.
class MemberFile final : public platform::OpenFile {
 public:
  MemberFile(std::vector<std::uint8_t> bytes, std::string archive_name) : bytes_(std::move(bytes)) {
    set_found_by_other_spelling(std::move(archive_name));
  }

  Outcome<std::uint64_t> length() override { return std::uint64_t{bytes_.size()}; }
  Outcome<void> write_at(std::uint64_t, std::span<const std::uint8_t>) override {
    return RunFailure{FailureKind::write_failed, "an archive member is read only"};
  }
  Outcome<void> lock() override {
    return RunFailure{FailureKind::lock_failed, "an archive member is read only"};
  }
  Outcome<void> close() override { return {}; }

 private:
  Outcome<std::size_t> read_up_to(std::uint64_t offset, std::span<std::uint8_t> out) override {
    if (offset >= bytes_.size()) return std::size_t{0};
    const std::size_t count =
        std::min<std::size_t>(out.size(), bytes_.size() - static_cast<std::size_t>(offset));
    std::memcpy(out.data(), bytes_.data() + offset, count);
    return count;
  }

  std::vector<std::uint8_t> bytes_;
};

// A member's stored data, piece by piece: first what the read of its local header took in, then
// a chunk at a time.
class MemberData {
 public:
  MemberData(platform::OpenFile& archive, std::vector<std::uint8_t> first, std::size_t data_at,
             std::uint64_t data, std::uint64_t size)
      : archive_(archive), buffer_(std::move(first)), next_(data), left_(size) {
    const std::size_t held = static_cast<std::size_t>(
        std::min<std::uint64_t>(buffer_.size() - std::min(data_at, buffer_.size()), size));
    first_ =
        std::span<const std::uint8_t>(buffer_.data() + std::min(data_at, buffer_.size()), held);
    next_ += held;
    left_ -= held;
  }
  std::uint64_t left() const { return left_ + first_.size(); }

  // The next piece; empty once the data is all given.
  Outcome<std::span<const std::uint8_t>> next() {
    if (!first_.empty()) return std::exchange(first_, {});
    if (left_ == 0) return std::span<const std::uint8_t>();
    buffer_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(chunk_size, left_)));
    if (Outcome<void> read = archive_.read_at(next_, buffer_); !read) return read.failure();
    next_ += buffer_.size();
    left_ -= buffer_.size();
    return std::span<const std::uint8_t>(buffer_);
  }

 private:
  platform::OpenFile& archive_;
  std::vector<std::uint8_t> buffer_;
  std::span<const std::uint8_t> first_;
  std::uint64_t next_;
  std::uint64_t left_;
};

// The member's data, inflated against its declared size: one byte more than it declares is
// room enough to see that it inflates past it.
Outcome<std::vector<std::uint8_t>> inflate_member(MemberData& data, const ZipMember& member) {
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return damaged_member();
  struct Ender {
    z_stream& stream;
    ~Ender() { inflateEnd(&stream); }
  } ender{stream};
  const std::size_t room = static_cast<std::size_t>(member.size) + 1;
  std::vector<std::uint8_t> out(std::min<std::size_t>(room, 4 * chunk_size));
  std::size_t produced = 0;
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    if (stream.avail_in == 0) {
      const Outcome<std::span<const std::uint8_t>> piece = data.next();
      if (!piece) return piece.failure();
      if (piece->empty()) return damaged_member();  // the stream never ends
      stream.next_in = const_cast<Bytef*>(piece->data());
      stream.avail_in = static_cast<uInt>(piece->size());
    }
    if (produced == out.size()) {
      if (out.size() == room) return damaged_member();  // past its declared size
      out.resize(std::min(room, 2 * out.size()));
    }
    stream.next_out = out.data() + produced;
    stream.avail_out = static_cast<uInt>(out.size() - produced);
    status = inflate(&stream, Z_NO_FLUSH);
    produced = out.size() - stream.avail_out;
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) return damaged_member();
  }
  if (produced != member.size) return damaged_member();
  out.resize(produced);
  return out;
}

Outcome<std::vector<std::uint8_t>> copy_member(MemberData& data, const ZipMember& member) {
  if (member.compressed_size != member.size) return damaged_member();
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(member.size));
  for (;;) {
    const Outcome<std::span<const std::uint8_t>> piece = data.next();
    if (!piece) return piece.failure();
    if (piece->empty()) return out;
    out.insert(out.end(), piece->begin(), piece->end());
  }
}

}  // namespace

Outcome<std::vector<ZipMember>> read_zip_directory(
    platform::OpenFile& archive, const std::function<bool(std::string_view name)>& keep) {
  const Outcome<std::uint64_t> length = archive.length();
  if (!length) return length.failure();
  ArchiveTail tail;
  const Outcome<DirectoryPlace> place = find_directory(archive, *length, tail);
  if (!place) return place.failure();
  DirectoryBytes directory(archive, place->offset, place->offset + place->size, tail);
  std::vector<ZipMember> members;
  std::vector<std::uint8_t> fixed;
  std::vector<std::uint8_t> variable;
  for (std::uint64_t entry = 0; entry < place->entries; ++entry) {
    Outcome<bool> got = directory.take(directory_entry_size, fixed);
    if (!got) return got.failure();
    if (!*got) return damaged("its directory ends inside an entry");
    if (read_32(fixed.data()) != directory_entry_signature) {
      return damaged("an entry of its directory has no signature");
    }
    const std::size_t name_size = read_16(&fixed[28]);
    const std::size_t extra_size = read_16(&fixed[30]);
    const std::size_t comment_size = read_16(&fixed[32]);
    got = directory.take(name_size + extra_size + comment_size, variable);
    if (!got) return got.failure();
    if (!*got) return damaged("its directory ends inside an entry");
    const std::uint16_t flags = read_16(&fixed[8]);
    std::string name =
        member_name(std::span(variable.data(), name_size),
                    std::span(variable.data() + name_size, extra_size), flags & utf8_names_flag);
    if (!keep(name)) continue;
    ZipMember member{std::move(name),     flags,
                     read_16(&fixed[10]), read_32(&fixed[16]),
                     read_32(&fixed[20]), read_32(&fixed[24]),
                     read_32(&fixed[42])};
    if (!apply_zip64_extra(std::span(variable.data() + name_size, extra_size), member)) {
      return damaged("an entry lacks the ZIP64 sizes it calls for");
    }
    const std::optional<std::uint64_t> shifted =
        end_within(member.local_header, place->shift, place->offset);
    if (!shifted) return damaged(overlapping);
    member.local_header = *shifted;
    members.push_back(std::move(member));
  }
  // Each member kept, from its local header through its data, lies before the directory and
  // clear of the next one.
  std::vector<const ZipMember*> by_place;
  for (const ZipMember& member : members) by_place.push_back(&member);
  std::sort(by_place.begin(), by_place.end(), [](const ZipMember* a, const ZipMember* b) {
    return a->local_header < b->local_header;
  });
  for (std::size_t at = 0; at < by_place.size(); ++at) {
    const ZipMember& member = *by_place[at];
    const std::uint64_t limit =
        at + 1 < by_place.size() ? by_place[at + 1]->local_header : place->offset;
    if (member.local_header > limit ||
        !end_within(member.local_header + local_header_size, member.compressed_size, limit)) {
      return damaged(overlapping);
    }
  }
  std::stable_sort(members.begin(), members.end(),
                   [](const ZipMember& a, const ZipMember& b) { return a.name < b.name; });
  return members;
}

Outcome<std::unique_ptr<platform::OpenFile>> open_zip_member(platform::OpenFile& archive,
                                                             const ZipMember& member,
                                                             std::string archive_name) {
  if (member.flags & (encrypted_flag | strong_encryption_flag)) {
    return RunFailure{FailureKind::encrypted_member};
  }
  if (member.method != stored_method && member.method != deflated_method) {
    return RunFailure{FailureKind::unsupported_method, zip_method_name(member.method)};
  }
  if (member.size > largest_member) return damaged_member();
  const Outcome<std::uint64_t> length = archive.length();
  if (!length) return length.failure();
  // One read takes in the local header, a name and extra field as long as the directory's, and in
  // a small member its data too.
  if (!end_within(member.local_header, local_header_size, *length)) return damaged_member();
  std::vector<std::uint8_t> first(static_cast<std::size_t>(
      std::min<std::uint64_t>({*length - member.local_header, chunk_size,
                               local_header_size + first_read_slack + member.compressed_size})));
  if (Outcome<void> read = archive.read_at(member.local_header, first); !read) {
    return read.failure();
  }
  if (read_32(first.data()) != local_header_signature) return damaged_member();
  const std::size_t data_at = local_header_size + read_16(&first[26]) + read_16(&first[28]);
  const std::uint64_t data = member.local_header + data_at;
  if (!end_within(data, member.compressed_size, *length)) return damaged_member();
  MemberData stored(archive, std::move(first), data_at, data, member.compressed_size);
  Outcome<std::vector<std::uint8_t>> bytes =
      member.method == stored_method ? copy_member(stored, member) : inflate_member(stored, member);
  if (!bytes) return std::move(bytes).failure();
  if (crc_of(*bytes) != member.crc) return damaged_member();
  return std::make_unique<MemberFile>(std::move(*bytes), std::move(archive_name));
}

std::string zip_method_name(std::uint16_t method) {
  switch (method) {
    case 1:
      return "shrink";
    case 2:
    case 3:
    case 4:
    case 5:
      return "reduce";
    case 6:
      return "implode";
    case 9:
      return "deflate64";
    case 10:
      return "PKWARE DCL implode";
    case 12:
      return "bzip2";
    case 14:
      return "LZMA";
    case 18:
      return "IBM TERSE";
    case 19:
      return "IBM LZ77";
    case 93:
      return "Zstandard";
    case 94:
      return "MP3";
    case 95:
      return "xz";
    case 96:
      return "JPEG";
    case 97:
      return "WavPack";
    case 98:
      return "PPMd";
    case 99:
      return "AES encryption";
  }
  return "method " + std::to_string(method);
}

bool starts_as_zip_archive(std::span<const std::uint8_t> first_bytes) {
  return first_bytes.size() >= 4 && read_32(first_bytes.data()) == local_header_signature;
}

}  // namespace veldrix::demo
