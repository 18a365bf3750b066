/*
 * Pulls two facts out of a PWAD at a demo's tail: one lump's text and whether another lump exists.
 * The PWAD header is checked first, then the directory is walked in batches, and lump data is read
 * last, once every entry has passed its bounds check. Offsets stored in the PWAD count from its
 * own first byte, so each read adds start. An empty result means no usable PWAD, while a failure
 * means the file could not be read.
 */
#include "demo/footer_lumps.hpp"

#include <array>
#include <cstring>
#include <memory>
#include <string_view>

#include "demo/demo_footer.hpp"
#include "demo/pwad_layout.hpp"

namespace veldrix::demo {

namespace {

constexpr std::size_t entries_per_read = 256;

}  // namespace

Outcome<std::optional<FooterLumps>> read_footer_lumps(platform::OpenFile& file,
                                                      std::uint64_t marker) {
  const Outcome<std::uint64_t> file_length = file.length();
  if (!file_length) return file_length.failure();
  const std::uint64_t length = *file_length;
  const std::uint64_t start = marker + 1;
  if (start >= length || length - start > largest_footer) return std::nullopt;
  const std::uint64_t size = length - start;
  std::array<std::uint8_t, pwad_header_size> header;
  if (Outcome<void> read = file.read_at(start, header); !read) return std::move(read).failure();
  if (size < pwad_header_size ||
      std::memcmp(header.data(), pwad_signature, sizeof pwad_signature) != 0)
    return std::nullopt;
  const std::uint64_t count = little_endian_32(&header[4]);
  const std::uint64_t directory = little_endian_32(&header[8]);
  // Dividing the space left gives the number of entries that fit: with 16-byte entries, size 100
  // and directory 60 leave 40 bytes, so a count of 3 is refused. Testing directory > size first
  // keeps the subtraction from wrapping.
  if (directory < pwad_header_size || directory > size ||
      count > (size - directory) / pwad_entry_size) {
    return std::nullopt;
  }

  FooterLumps lumps;
  std::optional<std::uint64_t> features_at;
  std::uint64_t features_size = 0;
  std::array<std::uint8_t, entries_per_read * pwad_entry_size> entries;
  // A directory of 600 entries is read as 256, 256 and 88.
  for (std::uint64_t first = 0; first < count; first += entries_per_read) {
    const auto read_count =
        static_cast<std::size_t>(std::min<std::uint64_t>(count - first, entries_per_read));
    const auto bytes = std::span(entries).first(read_count * pwad_entry_size);
    if (Outcome<void> read = file.read_at(start + directory + first * pwad_entry_size, bytes);
        !read) {
      return std::move(read).failure();
    }
    for (std::size_t at = 0; at < bytes.size(); at += pwad_entry_size) {
      const std::uint64_t offset = little_endian_32(&bytes[at]);
      const std::uint64_t lump_size = little_endian_32(&bytes[at + 4]);
      // One entry out of bounds discards the whole result, lumps already found included.
      if (offset > size || lump_size > size - offset) return std::nullopt;
      const char* name = reinterpret_cast<const char*>(&bytes[at + 8]);
      // A name of full length, such as FEATURES, has no NUL to stop at.
      const std::string_view lump_name(name, strnlen(name, lump_name_size));
      if (lump_name == "FEATURES" && !features_at) {
        features_at = offset;
        features_size = lump_size;
      }
      lumps.mouselook = lumps.mouselook || lump_name == "MLOOK";
    }
  }
  if (features_at) {
    // Read into storage that is not filled first, then taken as the text.
    const auto bytes_size = static_cast<std::size_t>(features_size);
    const std::unique_ptr<std::uint8_t[]> bytes =
        std::make_unique_for_overwrite<std::uint8_t[]>(bytes_size);
    if (Outcome<void> read = file.read_at(start + *features_at, std::span(bytes.get(), bytes_size));
        !read) {
      return std::move(read).failure();
    }
    // An empty FEATURES lump gives an empty string, not an absent one.
    lumps.features = std::string(reinterpret_cast<const char*>(bytes.get()), bytes_size);
  }
  return lumps;
}

}  // namespace veldrix::demo
