#include "demo/footer_lumps.hpp"

#include <array>
#include <cstring>
#include <string_view>

#include "demo/demo_footer.hpp"

namespace veldrix::demo {

namespace {

// A PWAD: "PWAD", the lump count and the directory's offset, then 16-byte entries (offset, size,
// NUL-padded name), every offset counted from the "P".
constexpr std::size_t wad_header_size = 12;
constexpr std::size_t entry_size = 16;
constexpr std::size_t name_size = 8;
constexpr std::size_t entries_per_read = 256;

std::uint32_t little_endian_32(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

}  // namespace

Outcome<std::optional<FooterLumps>> read_footer_lumps(platform::OpenFile& file,
                                                      std::uint64_t marker) {
  const Outcome<std::uint64_t> file_length = file.length();
  if (!file_length) return file_length.failure();
  const std::uint64_t length = *file_length;
  const std::uint64_t start = marker + 1;
  if (start >= length || length - start > largest_footer) return std::nullopt;
  const std::uint64_t size = length - start;
  std::array<std::uint8_t, wad_header_size> header;
  if (Outcome<void> read = file.read_at(start, header); !read) return std::move(read).failure();
  if (size < wad_header_size || std::memcmp(header.data(), "PWAD", 4) != 0) return std::nullopt;
  const std::uint64_t count = little_endian_32(&header[4]);
  const std::uint64_t directory = little_endian_32(&header[8]);
  if (directory < wad_header_size || directory > size || count > (size - directory) / entry_size) {
    return std::nullopt;
  }

  FooterLumps lumps;
  std::optional<std::uint64_t> features_at;
  std::uint64_t features_size = 0;
  std::array<std::uint8_t, entries_per_read * entry_size> entries;
  for (std::uint64_t first = 0; first < count; first += entries_per_read) {
    const auto read_count =
        static_cast<std::size_t>(std::min<std::uint64_t>(count - first, entries_per_read));
    const auto bytes = std::span(entries).first(read_count * entry_size);
    if (Outcome<void> read = file.read_at(start + directory + first * entry_size, bytes); !read) {
      return std::move(read).failure();
    }
    for (std::size_t at = 0; at < bytes.size(); at += entry_size) {
      const std::uint64_t offset = little_endian_32(&bytes[at]);
      const std::uint64_t lump_size = little_endian_32(&bytes[at + 4]);
      if (offset > size || lump_size > size - offset) return std::nullopt;
      const char* name = reinterpret_cast<const char*>(&bytes[at + 8]);
      const std::string_view lump_name(name, strnlen(name, name_size));
      if (lump_name == "FEATURES" && !features_at) {
        features_at = offset;
        features_size = lump_size;
      }
      lumps.mouselook = lumps.mouselook || lump_name == "MLOOK";
    }
  }
  if (features_at) {
    std::string text(static_cast<std::size_t>(features_size), '\0');
    if (Outcome<void> read =
            file.read_at(start + *features_at,
                         std::span(reinterpret_cast<std::uint8_t*>(text.data()), text.size()));
        !read) {
      return std::move(read).failure();
    }
    lumps.features = std::move(text);
  }
  return lumps;
}

}  // namespace veldrix::demo
