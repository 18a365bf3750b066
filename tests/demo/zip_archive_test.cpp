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

}  // namespace
}  // namespace veldrix::demo
