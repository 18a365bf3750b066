#include "support/memory_files.hpp"

#include <algorithm>


namespace veldrix::testing {

platform::FileResult<platform::FileHandle> MemoryFiles::open_file(const platform::FileName& name,
                                                                  platform::OpenMode mode) {
  ++opens;
  const std::string& stored = files.contains(name.typed) ? name.typed : name.upper;
  if (!files.contains(stored)) return {std::nullopt, "No such file or directory"};
  if (mode == platform::OpenMode::read_write && read_only.contains(stored)) {
    return {std::nullopt, "Permission denied"};
  }
  const platform::FileHandle handle = next_handle_++;
  open_[handle] = OpenFile{stored, mode};
  return {handle};
}

platform::FileResult<std::size_t> MemoryFiles::read_at(platform::FileHandle file,
                                                       std::uint64_t offset,
                                                       std::span<std::uint8_t> out) {
  const Bytes& bytes = files.at(open_.at(file).name);
  if (offset >= bytes.size()) return {0};
  const std::size_t count = std::min<std::size_t>(out.size(), bytes.size() - offset);
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), count, out.begin());
  return {count};
}

platform::FileResult<std::uint64_t> MemoryFiles::file_length(platform::FileHandle file) {
  return {files.at(open_.at(file).name).size()};
}

platform::FileStatus MemoryFiles::write_at(platform::FileHandle file, std::uint64_t offset,
                                           std::span<const std::uint8_t> bytes) {
  const OpenFile& open = open_.at(file);
  if (open.mode != platform::OpenMode::read_write) return {false, "Bad file descriptor"};
  ++writes;
  Bytes& stored = files.at(open.name);
  if (stored.size() < offset + bytes.size()) stored.resize(offset + bytes.size());
  std::copy(bytes.begin(), bytes.end(), stored.begin() + static_cast<std::ptrdiff_t>(offset));
  return {true};
}

platform::FileStatus MemoryFiles::lock_file(platform::FileHandle file) {
  OpenFile& open = open_.at(file);
  if (lock_fails) return {false, "No locks available"};
  if (open.mode != platform::OpenMode::read_write) return {false, "Bad file descriptor"};
  // One thread of control: a lock held by another handle would wait for ever.
  if (is_locked(open.name) && !open.locked) return {false, "Resource deadlock avoided"};
  ++locks;
  open.locked = true;
  return {true};
}

platform::FileStatus MemoryFiles::close_file(platform::FileHandle file) {
  if (open_.erase(file) != 1) return {false, "Bad file descriptor"};
  return {true};
}

bool MemoryFiles::is_locked(const std::string& name) const {
  for (const auto& [handle, open] : open_) {
    if (open.name == name && open.locked) return true;
  }
  return false;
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
