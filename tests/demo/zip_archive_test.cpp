#include "demo/zip_archive.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ascii_case.hpp"
#include "support/memory_files.hpp"
#include "support/outcomes.hpp"
#include "support/zip_builder.hpp"

namespace veldrix::demo {
namespace {

using testing::Bytes;
using testing::bytes_of;
using testing::MemoryFiles;
using testing::zip_archive;
using testing::ZipEntry;

bool is_demo(std::string_view name) {
  return name.size() >= 4 && equal_ignoring_case(name.substr(name.size() - 4), ".lmp");
}

struct Archive {
  MemoryFiles files;
  std::unique_ptr<platform::OpenFile> file;

  explicit Archive(Bytes bytes) {
    files.files["A.ZIP"] = std::move(bytes);
    file = testing::value_of(files.open_file("A.ZIP", platform::OpenMode::read_only));
  }
  Outcome<std::vector<ZipMember>> members() { return read_zip_directory(*file, is_demo); }
  // The member's bytes, or its failure.
  Outcome<Bytes> bytes_of_member(const ZipMember& member) {
    Outcome<std::unique_ptr<platform::OpenFile>> opened = open_zip_member(*file, member, "A.ZIP");
    if (!opened) return std::move(opened).failure();
    Bytes bytes(static_cast<std::size_t>(testing::value_of((*opened)->length())));
    testing::expect_done((*opened)->read_at(0, bytes));
    EXPECT_EQ((*opened)->found_as(platform::FileName("X")), "A.ZIP");
    return bytes;
  }
};

Bytes pattern(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 % 251);
  return bytes;
}

// Every layout a writer may choose gives the same demos, in the byte order of their names, with
// the other members left out.
TEST(ZipArchive, StoredDeflatedZip64AndDescribedMembersReadBackExactly) {
  const Bytes first = pattern(3000);
  const Bytes second = pattern(70000);  // more than one chunk of the archive
  const Bytes third = bytes_of("third");
  struct Layout {
    const char* name;
    bool zip64;
    bool descriptor;
    bool zip64_end;
  };
  for (const Layout layout :
       {Layout{"plain", false, false, false}, Layout{"zip64", true, false, true},
        Layout{"descriptors", false, true, false}, Layout{"zip64 descriptors", true, true, true}}) {
    SCOPED_TRACE(layout.name);
    const auto entry = [&](std::string name, const Bytes& data, std::uint16_t method) {
      return ZipEntry{std::move(name), data,         method,       0,
                      std::nullopt,    std::nullopt, layout.zip64, layout.descriptor};
    };
    Archive archive(
        zip_archive({entry("b.lmp", second, 8), entry("notes.txt", third, 8),
                     entry("A.LMP", first, 0), entry("dir/c.Lmp", third, 8), entry("dir/", {}, 0)},
                    layout.zip64_end));
    const std::vector<ZipMember> members = testing::value_of(archive.members());
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[0].name, "A.LMP");
    EXPECT_EQ(members[1].name, "b.lmp");
    EXPECT_EQ(members[2].name, "dir/c.Lmp");
    EXPECT_EQ(testing::value_of(archive.bytes_of_member(members[0])), first);
    EXPECT_EQ(testing::value_of(archive.bytes_of_member(members[1])), second);
    EXPECT_EQ(testing::value_of(archive.bytes_of_member(members[2])), third);
    EXPECT_EQ(archive.files.open_count(), 1u);
  }
}

TEST(ZipArchive, NamesAreUtf8WhenFlaggedElseCp437) {
  Archive archive(zip_archive(
      {{"\x81\xE1\xFF.lmp", bytes_of("a")}, {"\xC3\xA9t\xC3\xA9.lmp", bytes_of("b"), 8, 0x0800}}));
  const std::vector<ZipMember> members = testing::value_of(archive.members());
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0].name, "\xC3\xA9t\xC3\xA9.lmp");         // été, as stored
  EXPECT_EQ(members[1].name, "\xC3\xBC\xC3\x9F\xC2\xA0.lmp");  // ü, ß and a no-break space
}

// An extra field: its id and size, then its data.
Bytes extra_field(std::uint16_t id, const Bytes& data) {
  testing::ZipWriter field;
  field.put(id, 2);
  field.put(data.size(), 2);
  field.put(data);
  return field.bytes;
}

// Info-ZIP's Unicode Path field: its version, the CRC-32 of the stored name, the name in UTF-8.
Bytes unicode_path(std::uint8_t version, std::uint32_t crc, const std::string& name) {
  testing::ZipWriter data;
  data.put(version, 1);
  data.put(crc, 4);
  data.put(name);
  return extra_field(0x7075, data.bytes);
}

// The field names the member only when it describes the name as stored, in a member whose name is
// not flagged as UTF-8 already; else the name is read as ever.
TEST(ZipArchive, UnicodePathFieldNamesAMemberWhenItsCrcIsTheStoredName) {
  const std::string stored = "caf\xE9.lmp";     // é in a Windows code page
  const std::string cp437 = "caf\xCE\x98.lmp";  // what CP437 makes of it: cafΘ.lmp
  const std::string utf8 = "caf\xC3\xA9.lmp";   // café.lmp
  const std::uint32_t crc = testing::crc_of(bytes_of(stored));
  Bytes timestamp_first = extra_field(0x5455, {1, 0, 0, 0, 0});  // Info-ZIP's, before it
  const Bytes unicode = unicode_path(1, crc, utf8);
  timestamp_first.insert(timestamp_first.end(), unicode.begin(), unicode.end());
  struct Case {
    const char* what;
    std::string stored;
    std::uint16_t flags;
    Bytes extra;
    std::string name;
  };
  const Case cases[] = {
      {"its CRC is the stored name's", stored, 0, unicode, utf8},
      {"after another field", stored, 0, timestamp_first, utf8},
      {"its CRC is another name's", stored, 0, unicode_path(1, crc ^ 1, utf8), cp437},
      {"flagged as UTF-8", utf8, 0x0800,
       unicode_path(1, testing::crc_of(bytes_of(utf8)), "other.lmp"), utf8},
      {"another version", stored, 0, unicode_path(2, crc, utf8), cp437},
      {"its name not UTF-8", stored, 0, unicode_path(1, crc, stored), cp437},
      {"its name empty", stored, 0, unicode_path(1, crc, ""), cp437},
      {"cut inside its CRC", stored, 0, extra_field(0x7075, {1, 0, 0}), cp437},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZipEntry entry{c.stored, pattern(100), 8, c.flags};
    entry.extra = c.extra;
    Archive archive(zip_archive({entry}));
    const std::vector<ZipMember> members = testing::value_of(archive.members());
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].name, c.name);
    EXPECT_EQ(testing::value_of(archive.bytes_of_member(members[0])), pattern(100));
  }
}

// A member that is refused is refused alone: its failure, and no byte of it.
TEST(ZipArchive, MembersThatCannotBeReadAsDeclaredAreRefused) {
  const Bytes data = pattern(5000);
  struct Case {
    const char* what;
    ZipEntry entry;
    FailureKind kind;
    std::string reason;
  };
  const Case cases[] = {
      {"encrypted", {"e.lmp", data, 8, 0x0001}, FailureKind::encrypted_member, ""},
      {"bzip2", {"b.lmp", data, 12}, FailureKind::unsupported_method, "bzip2"},
      {"LZMA", {"l.lmp", data, 14}, FailureKind::unsupported_method, "LZMA"},
      {"deflate64", {"d.lmp", data, 9}, FailureKind::unsupported_method, "deflate64"},
      {"bad CRC", {"c.lmp", data, 8, 0, 0x12345678}, FailureKind::damaged_member, ""},
      {"stored, bad CRC", {"c.lmp", data, 0, 0, 0x12345678}, FailureKind::damaged_member, ""},
      {"inflates past its size",
       {"p.lmp", data, 8, 0, std::nullopt, 4999},
       FailureKind::damaged_member,
       ""},
      {"inflates short of its size",
       {"s.lmp", data, 8, 0, std::nullopt, 5001},
       FailureKind::damaged_member,
       ""},
      {"stored, sizes differ",
       {"s.lmp", data, 0, 0, std::nullopt, 4000},
       FailureKind::damaged_member,
       ""},
      {"declares more than 1 GiB",
       {"g.lmp", data, 8, 0, std::nullopt, largest_member + 1},
       FailureKind::damaged_member,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Archive archive(zip_archive({c.entry, {"zz.lmp", data}}));
    const std::vector<ZipMember> members = testing::value_of(archive.members());
    ASSERT_EQ(members.size(), 2u);
    const Outcome<Bytes> refused = archive.bytes_of_member(members[0]);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.failure().kind, c.kind);
    EXPECT_EQ(refused.failure().reason, c.reason);
    EXPECT_EQ(testing::value_of(archive.bytes_of_member(members[1])), data);
  }
}

// A bomb stops at the size it declares: 64 MiB of zeros, in 64 KiB, said to be 1 KiB, is refused
// once the first chunk of it inflates past that.
TEST(ZipArchive, BombStopsAtItsDeclaredSize) {
  Archive archive(zip_archive({{"bomb.lmp", Bytes(64u << 20), 8, 0, std::nullopt, 1024}}));
  const std::vector<ZipMember> members = testing::value_of(archive.members());
  ASSERT_EQ(members.size(), 1u);
  EXPECT_LT(archive.files.files["A.ZIP"].size(), 128u * 1024);
  archive.files.bytes_read = 0;
  const Outcome<Bytes> refused = archive.bytes_of_member(members[0]);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.failure().kind, FailureKind::damaged_member);
  // Its local header and the first chunk of its data.
  EXPECT_LE(archive.files.bytes_read, 30u + 64 * 1024);
}

std::uint32_t read_32_at(const Bytes& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                    bytes[at + 3] << 24);
}

void write_32_at(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST(ZipArchive, DamagedDirectoriesAreRefusedWithWhatIsWrong) {
  const Bytes good = zip_archive({{"a.lmp", pattern(2000)}, {"b.lmp", pattern(100)}});
  const std::size_t end = good.size() - 22;
  const std::size_t directory = read_32_at(good, end + 16);
  // The second entry's local header offset, 46 + 5 bytes into the directory.
  const std::size_t second_offset = directory + 46 + 5 + 42;
  struct Case {
    const char* what;
    Bytes bytes;
    std::string reason;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}, "too short to end with a directory"});
  cases.push_back({"cut", Bytes(good.begin(), good.end() - 30), "no end of directory record"});
  Bytes outside = good;
  write_32_at(outside, end + 16, static_cast<std::uint32_t>(good.size()));
  cases.push_back({"directory past the end", outside, "its directory lies outside the file"});
  Bytes wrapping = good;
  write_32_at(wrapping, end + 12, 0xFFFFFFF0);
  cases.push_back({"directory size wraps", wrapping, "its directory lies outside the file"});
  Bytes too_many = good;
  too_many[end + 10] = 9;
  cases.push_back(
      {"more entries than fit", too_many, "its directory is too short for its entries"});
  Bytes one_more = good;
  one_more[end + 10] = 3;
  write_32_at(one_more, end + 12, read_32_at(good, end + 12) + 46);
  write_32_at(one_more, end + 16, static_cast<std::uint32_t>(directory - 46));
  cases.push_back(
      {"entry with no signature", one_more, "an entry of its directory has no signature"});
  Bytes overlapping = good;
  write_32_at(overlapping, second_offset, 0);
  cases.push_back({"two members at one offset", overlapping,
                   "its members overlap one another or its directory"});
  Bytes into_directory = good;
  write_32_at(into_directory, second_offset, static_cast<std::uint32_t>(directory - 10));
  cases.push_back({"member runs into the directory", into_directory,
                   "its members overlap one another or its directory"});
  Bytes past_directory = good;
  write_32_at(past_directory, second_offset, 0xFFFFFF00);
  cases.push_back({"member past the directory", past_directory,
                   "its members overlap one another or its directory"});
  Bytes split = good;
  split[end + 4] = 1;
  cases.push_back({"split", split, "split across several disks"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Archive archive(c.bytes);
    const Outcome<std::vector<ZipMember>> members = archive.members();
    ASSERT_FALSE(members);
    EXPECT_EQ(members.failure().kind, FailureKind::damaged_archive);
    EXPECT_EQ(members.failure().reason, c.reason);
  }
}

// A comment after the end record, even one that holds the record's signature, is passed over.
TEST(ZipArchive, EndRecordIsFoundBeforeAComment) {
  Bytes bytes = zip_archive({{"a.lmp", pattern(10)}});
  const std::string comment = "PK\x05\x06 comment";
  bytes[bytes.size() - 2] = static_cast<std::uint8_t>(comment.size());
  bytes.insert(bytes.end(), comment.begin(), comment.end());
  Archive archive(bytes);
  const std::vector<ZipMember> members = testing::value_of(archive.members());
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(testing::value_of(archive.bytes_of_member(members[0])), pattern(10));
}

// Bytes put before an archive (a self-extracting program, here a script) move every offset its
// records state, and it reads as it did alone: offsets left as they were, or adjusted for the
// bytes (zip -A), ZIP64 or not. So does an archive with bytes between its directory and its end
// record, whose directory is where its end record says.
TEST(ZipArchive, BytesBeforeAnArchiveMoveItsOffsets) {
  const Bytes prefix = bytes_of("#!/bin/sh\nexec unzip \"$0\"\n");
  const std::vector<ZipEntry> entries = {{"b.lmp", pattern(70000)}, {"a.lmp", pattern(3000), 0}};
  struct Case {
    const char* what;
    Bytes bytes;
  };
  std::vector<Case> cases;
  for (const bool zip64 : {false, true}) {
    Bytes moved = prefix;
    const Bytes alone = zip_archive(entries, zip64);
    moved.insert(moved.end(), alone.begin(), alone.end());
    cases.push_back({zip64 ? "ZIP64, offsets as they were" : "offsets as they were", moved});
    cases.push_back({zip64 ? "ZIP64, offsets adjusted" : "offsets adjusted",
                     zip_archive(entries, zip64, prefix)});
  }
  Bytes gap = zip_archive(entries);
  gap.insert(gap.end() - 22, prefix.begin(), prefix.end());
  cases.push_back({"bytes before the end record", gap});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Archive archive(c.bytes);
    const std::vector<ZipMember> members = testing::value_of(archive.members());
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].name, "a.lmp");
    EXPECT_EQ(testing::value_of(archive.bytes_of_member(members[0])), pattern(3000));
    EXPECT_EQ(testing::value_of(archive.bytes_of_member(members[1])), pattern(70000));
  }
}

// A moved offset is held to every bound an offset is: inside the file, short of the directory,
// clear of the others, and a local header where it points.
TEST(ZipArchive, MovedOffsetsKeepEveryBound) {
  const Bytes prefix = bytes_of("MZ!");
  const std::vector<ZipEntry> entries = {{"a.lmp", pattern(2000)}, {"b.lmp", pattern(100)}};
  Bytes moved = prefix;
  const Bytes alone = zip_archive(entries);
  moved.insert(moved.end(), alone.begin(), alone.end());
  const std::size_t end = moved.size() - 22;
  // The second entry's local header offset, 46 + 5 bytes into the directory.
  const std::size_t second_offset = prefix.size() + read_32_at(moved, end + 16) + 46 + 5 + 42;

  Bytes into_directory = moved;
  write_32_at(into_directory, second_offset, read_32_at(moved, end + 16) - 10);
  Archive overlapping(into_directory);
  Outcome<std::vector<ZipMember>> refused = overlapping.members();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.failure().reason, "its members overlap one another or its directory");

  // Its offset, in ZIP64's 64 bits, wraps once moved.
  const std::vector<ZipEntry> zip64_entry = {
      {"a.lmp", pattern(10), 8, 0, std::nullopt, std::nullopt, true}};
  Bytes wrapping = prefix;
  const Bytes zip64_alone = zip_archive(zip64_entry, true);
  wrapping.insert(wrapping.end(), zip64_alone.begin(), zip64_alone.end());
  const std::size_t directory =
      prefix.size() + read_32_at(wrapping, wrapping.size() - 22 - 20 - 56 + 48);
  // Its ZIP64 field's offset ends the entry: 46 bytes, its name, then the field's 4 + 24.
  for (std::size_t i = 0; i < 8; ++i) wrapping[directory + 46 + 5 + 4 + 16 + i] = 0xFF;
  Archive wraps(wrapping);
  refused = wraps.members();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.failure().reason, "its members overlap one another or its directory");

  // Local headers adjusted for the prefix, a directory offset that is not: moved twice, the first
  // member's offset lands on no local header.
  Bytes half_adjusted = zip_archive(entries, false, prefix);
  write_32_at(half_adjusted, half_adjusted.size() - 22 + 16,
              read_32_at(half_adjusted, half_adjusted.size() - 22 + 16) -
                  static_cast<std::uint32_t>(prefix.size()));
  Archive twice(half_adjusted);
  const std::vector<ZipMember> members = testing::value_of(twice.members());
  ASSERT_EQ(members.size(), 2u);
  const Outcome<Bytes> unread = twice.bytes_of_member(members[0]);
  ASSERT_FALSE(unread);
  EXPECT_EQ(unread.failure().kind, FailureKind::damaged_member);
}

}  // namespace
}  // namespace veldrix::demo
