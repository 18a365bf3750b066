#include "support/memory_files.hpp"

#include <algorithm>


namespace veldrix::testing {

std::optional<platform::FileHandle> MemoryFiles::open_file(const std::string& name,
                                                           platform::OpenMode mode) {
  ++opens;
  if (!files.contains(name)) return std::nullopt;
  if (mode == platform::OpenMode::read_write && read_only.contains(name)) return std::nullopt;
  const platform::FileHandle handle = next_handle_++;
  open_[handle] = OpenFile{name, mode};
  return handle;
}

std::optional<std::size_t> MemoryFiles::read_at(platform::FileHandle file, std::uint64_t offset,
                                                std::span<std::uint8_t> out) {
  const Bytes& bytes = files.at(open_.at(file).name);
  if (offset >= bytes.size()) return 0;
  const std::size_t count = std::min<std::size_t>(out.size(), bytes.size() - offset);
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), count, out.begin());
  return count;
}

std::optional<std::uint64_t> MemoryFiles::file_length(platform::FileHandle file) {
  return files.at(open_.at(file).name).size();
}

bool MemoryFiles::write_at(platform::FileHandle file, std::uint64_t offset,
                           std::span<const std::uint8_t> bytes) {
  const OpenFile& open = open_.at(file);
  if (open.mode != platform::OpenMode::read_write) return false;
  ++writes;
  Bytes& stored = files.at(open.name);
  if (stored.size() < offset + bytes.size()) stored.resize(offset + bytes.size());
  std::copy(bytes.begin(), bytes.end(), stored.begin() + static_cast<std::ptrdiff_t>(offset));
  return true;
}

bool MemoryFiles::close_file(platform::FileHandle file) {
  return open_.erase(file) == 1;
}

Bytes header_bytes(std::initializer_list<int> bytes) {
  Bytes header;
  for (const int byte : bytes) header.push_back(static_cast<std::uint8_t>(byte));
  return header;
}

Bytes demo_bytes(Bytes header, std::int64_t tics) {
  header.resize(13);
  const std::int64_t players = std::count(header.begin() + 9, header.end(), std::uint8_t{1});
  header.resize(header.size() + static_cast<std::size_t>(tics * 4 * players));
  header.push_back(0x80);
  return header;
}

}  // namespace veldrix::testing
