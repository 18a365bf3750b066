// Zip archives built in memory, written as the format's published description lays them out, with
// the knobs the archive tests turn: a member's method, flags, CRC and declared size, ZIP64 fields
// and end records, and data descriptors.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/demo_builder.hpp"

namespace veldrix::testing {

struct ZipEntry {
  std::string name;  // the bytes stored
  Bytes data;
  std::uint16_t method = 8;  // 8 is deflated, 0 stored; any other stores data as given
  std::uint16_t flags = 0;
  std::optional<std::uint32_t> crc = std::nullopt;   // else the data's own
  std::optional<std::uint64_t> size = std::nullopt;  // the declared size, else the data's
  bool zip64 = false;       // sizes and offset stored in ZIP64 extra fields
  bool descriptor = false;  // a local header of zeros, and a data descriptor after the data
  Bytes extra = {};         // more extra fields, after the ZIP64 one, in the directory's entry
};

inline Bytes raw_deflate(const Bytes& data) {
  z_stream stream{};
  deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  Bytes out(deflateBound(&stream, static_cast<uLong>(data.size())));
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

inline std::uint32_t crc_of(const Bytes& data) {
  return static_cast<std::uint32_t>(
      crc32(crc32(0, nullptr, 0), data.data(), static_cast<uInt>(data.size())));
}

class ZipWriter {
 public:
  void put(std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  void put(const Bytes& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }
  void put(const std::string& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }
  Bytes bytes;
};

// The archive of entries, in their order; zip64_end adds the ZIP64 end record and its locator,
// the end record's counts then saying "see ZIP64". After a prefix, the offsets count it in, as
// they do in a self-extracting archive whose offsets were adjusted (zip -A).
inline Bytes zip_archive(const std::vector<ZipEntry>& entries, bool zip64_end = false,
                         const Bytes& prefix = {}) {
  ZipWriter zip;
  zip.put(prefix);
  ZipWriter directory;
  for (const ZipEntry& entry : entries) {
    const Bytes stored = entry.method == 8 ? raw_deflate(entry.data) : entry.data;
    const std::uint32_t crc = entry.crc.value_or(crc_of(entry.data));
    const std::uint64_t size = entry.size.value_or(entry.data.size());
    const std::uint64_t offset = zip.bytes.size();
    const std::uint16_t flags =
        static_cast<std::uint16_t>(entry.flags | (entry.descriptor ? 8 : 0));
    ZipWriter extra;
    if (entry.zip64) {
      extra.put(1, 2);
      extra.put(16, 2);
      extra.put(size, 8);
      extra.put(stored.size(), 8);
    }
    zip.put(0x04034b50, 4);
    zip.put(entry.zip64 ? 45 : 20, 2);
    zip.put(flags, 2);
    zip.put(entry.method, 2);
    zip.put(0, 4);  // time and date
    zip.put(entry.descriptor ? 0 : crc, 4);
    zip.put(entry.descriptor ? 0 : entry.zip64 ? 0xFFFFFFFF : stored.size(), 4);
    zip.put(entry.descriptor ? 0 : entry.zip64 ? 0xFFFFFFFF : size, 4);
    zip.put(entry.name.size(), 2);
    zip.put(extra.bytes.size(), 2);
    zip.put(entry.name);
    zip.put(extra.bytes);
    zip.put(stored);
    if (entry.descriptor) {
      zip.put(0x08074b50, 4);
      zip.put(crc, 4);
      zip.put(stored.size(), entry.zip64 ? 8 : 4);
      zip.put(size, entry.zip64 ? 8 : 4);
    }
    ZipWriter central_extra;
    if (entry.zip64) {
      central_extra.put(1, 2);
      central_extra.put(24, 2);
      central_extra.put(size, 8);
      central_extra.put(stored.size(), 8);
      central_extra.put(offset, 8);
    }
    central_extra.put(entry.extra);
    directory.put(0x02014b50, 4);
    directory.put(0x031E, 2);  // made by: Unix, 3.0
    directory.put(entry.zip64 ? 45 : 20, 2);
    directory.put(flags, 2);
    directory.put(entry.method, 2);
    directory.put(0, 4);
    directory.put(crc, 4);
    directory.put(entry.zip64 ? 0xFFFFFFFF : stored.size(), 4);
    directory.put(entry.zip64 ? 0xFFFFFFFF : size, 4);
    directory.put(entry.name.size(), 2);
    directory.put(central_extra.bytes.size(), 2);
    directory.put(0, 2);  // comment
    directory.put(0, 2);  // disk
    directory.put(0, 2);  // internal attributes
    directory.put(0, 4);  // external attributes
    directory.put(entry.zip64 ? 0xFFFFFFFF : offset, 4);
    directory.put(entry.name);
    directory.put(central_extra.bytes);
  }
  const std::uint64_t directory_offset = zip.bytes.size();
  zip.put(directory.bytes);
  if (zip64_end) {
    const std::uint64_t record = zip.bytes.size();
    zip.put(0x06064b50, 4);
    zip.put(44, 8);
    zip.put(45, 2);
    zip.put(45, 2);
    zip.put(0, 4);
    zip.put(0, 4);
    zip.put(entries.size(), 8);
    zip.put(entries.size(), 8);
    zip.put(directory.bytes.size(), 8);
    zip.put(directory_offset, 8);
    zip.put(0x07064b50, 4);
    zip.put(0, 4);
    zip.put(record, 8);
    zip.put(1, 4);
  }
  zip.put(0x06054b50, 4);
  zip.put(0, 4);
  zip.put(zip64_end ? 0xFFFF : entries.size(), 2);
  zip.put(zip64_end ? 0xFFFF : entries.size(), 2);
  zip.put(zip64_end ? 0xFFFFFFFF : directory.bytes.size(), 4);
  zip.put(zip64_end ? 0xFFFFFFFF : directory_offset, 4);
  zip.put(0, 2);
  return zip.bytes;
}

}  // namespace veldrix::testing
