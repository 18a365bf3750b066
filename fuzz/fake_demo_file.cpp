#include "fake_demo_file.hpp"

#include <algorithm>

#include "output_checks.hpp"

namespace veldrix::fuzzing {

std::uint8_t FakeDemoFile::byte_at(std::uint64_t offset) const {
  if (offset < head.size()) return head[static_cast<std::size_t>(offset)];
  if (offset >= length) return 0;
  const std::uint64_t tail_start = length - tail.size();
  return offset >= tail_start ? tail[static_cast<std::size_t>(offset - tail_start)] : 0;
}

// The head grows over the written range; tail bytes it now covers move into it.
void FakeDemoFile::write(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count) {
  const std::uint64_t end = offset + count;
  if (end > head.size()) {
    Bytes grown(static_cast<std::size_t>(end));
    for (std::size_t i = 0; i < grown.size(); ++i) grown[i] = byte_at(i);
    const std::uint64_t tail_start = length - tail.size();
    if (end > tail_start) {
      tail.erase(tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(
                                                  end - tail_start, tail.size())));
    }
    head = std::move(grown);
    length = std::max(length, end);
  }
  std::copy_n(bytes, count, head.begin() + static_cast<std::ptrdiff_t>(offset));
}

std::set<std::uint64_t> differing_offsets(const FakeDemoFile& a, const FakeDemoFile& b) {
  std::set<std::uint64_t> offsets;
  const auto compare = [&](std::uint64_t from, std::uint64_t to) {
    for (std::uint64_t offset = from; offset < to; ++offset) {
      if (a.byte_at(offset) != b.byte_at(offset)) offsets.insert(offset);
    }
  };
  compare(0, std::max(a.head.size(), b.head.size()));
  for (const FakeDemoFile* file : {&a, &b}) compare(file->length - file->tail.size(), file->length);
  return offsets;
}

bool FakeFiles::may_proceed() {
  const unsigned call = calls_++;
  if (failing_call_ != call) return true;
  failed_call = call;
  return false;
}

void FakeFiles::require_open(platform::FileHandle handle) const {
  require(open_handles.contains(handle), "a call on a handle that is not open");
}

platform::FileResult<platform::FileHandle> FakeFiles::open_file(const platform::FileName& name,
                                                                platform::OpenMode mode) {
  require(open_handles.empty(), "a second file opened while one is open");
  if (!may_proceed()) return {std::nullopt, "Input/output error"};
  if (name.typed != name_ && name.upper != name_)
    return {std::nullopt, "No such file or directory"};
  const platform::FileHandle handle = next_handle_++;
  open_handles.insert(handle);
  if (mode == platform::OpenMode::read_write) writable_.insert(handle);
  return {handle};
}

platform::FileResult<std::size_t> FakeFiles::read_at(platform::FileHandle handle,
                                                     std::uint64_t offset,
                                                     std::span<std::uint8_t> out) {
  require_open(handle);
  if (!may_proceed()) return {std::nullopt, "Input/output error"};
  std::size_t count = 0;
  for (; count < out.size() && offset + count < file.length; ++count) {
    out[count] = file.byte_at(offset + count);
  }
  return {count};
}

platform::FileResult<std::uint64_t> FakeFiles::file_length(platform::FileHandle handle) {
  require_open(handle);
  if (!may_proceed()) return {std::nullopt, "Input/output error"};
  return {file.length};
}

platform::FileStatus FakeFiles::write_at(platform::FileHandle handle, std::uint64_t offset,
                                         std::span<const std::uint8_t> bytes) {
  require_open(handle);
  require(writable_.contains(handle), "a write on a file opened for reading");
  if (!may_proceed()) return {false, "No space left on device"};
  file.write(offset, bytes.data(), bytes.size());
  last_write_call = calls_ - 1;
  return {true};
}

platform::FileStatus FakeFiles::lock_file(platform::FileHandle handle) {
  require_open(handle);
  require(writable_.contains(handle), "a lock on a file opened for reading");
  if (!may_proceed()) return {false, "No locks available"};
  return {true};
}

// A close that fails still releases the handle, as a failed close does on POSIX.
platform::FileStatus FakeFiles::close_file(platform::FileHandle handle) {
  require_open(handle);
  open_handles.erase(handle);
  writable_.erase(handle);
  if (!may_proceed()) return {false, "Input/output error"};
  return {true};
}

}  // namespace veldrix::fuzzing
