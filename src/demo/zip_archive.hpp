// Zip archives read in place: the central directory (through the ZIP64 end record when the
// archive has one), and one member at a time inflated into memory, checked against its CRC-32.
// Nothing here writes a byte; an archive is read through its OpenFile like any demo file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/outcome.hpp"
#include "platform/open_file.hpp"

namespace veldrix::demo {

// The most a member may inflate to: a member that declares more, or inflates past what it
// declares, is damaged.
inline constexpr std::uint64_t largest_member = std::uint64_t{1} << 30;

// One member as the central directory describes it.
struct ZipMember {
  // UTF-8: as stored when the member's flag says so, else from the Unicode Path field that names
  // the same stored name, else from CP437.
  std::string name;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t size = 0;
  std::uint64_t local_header = 0;  // where its local header is in the file
};

// The members of the archive whose names keep() accepts, in the byte order of their names. Bytes
// before the archive (a self-extracting program's) are allowed for: when the directory starts
// past the offset the archive states, every offset is moved by as much, as unzip moves them.
// Fails with damaged_archive (its reason says what is wrong) when there is no end record, when the
// directory reaches outside the file or past its own end, when an entry is cut, or when the
// members kept overlap one another or the directory; and with read_failed or length_failed.
Outcome<std::vector<ZipMember>> read_zip_directory(
    platform::OpenFile& archive, const std::function<bool(std::string_view name)>& keep);

// The member's bytes as a file of their own, held in memory: inflated (or copied when stored)
// against the size the directory declares, and checked against its CRC-32. The file tells
// archive_name as the spelling that found it. Fails with encrypted_member, unsupported_method
// (the reason names the method), damaged_member, and with the archive's read failures.
Outcome<std::unique_ptr<platform::OpenFile>> open_zip_member(platform::OpenFile& archive,
                                                             const ZipMember& member,
                                                             std::string archive_name);

// The name of a compression method, as the refusal of a member names it.
std::string zip_method_name(std::uint16_t method);

// Whether the bytes begin as an archive's first local header does.
bool starts_as_zip_archive(std::span<const std::uint8_t> first_bytes);

}  // namespace veldrix::demo
