#include "support/memory_files.hpp"

#include <algorithm>
#include <utility>

#include "common/ascii_case.hpp"

namespace veldrix::testing {

class MemoryFiles::File final : public platform::OpenFile {
 public:
  File(MemoryFiles& files, std::string name, platform::OpenMode mode)
      : files_(files), name_(std::move(name)), mode_(mode) {
    files_.open_.insert(this);
  }
  ~File() override { files_.open_.erase(this); }

  const std::string& name() const { return name_; }
  bool locked() const { return locked_; }

 private:
  platform::FileResult<std::size_t> read_up_to(std::uint64_t offset,
                                               std::span<std::uint8_t> out) override {
    if (files_.failing_read == files_.reads++) return {std::nullopt, "Input/output error"};
    const Bytes& bytes = files_.files.at(name_);
    const auto bad = files_.unreadable_byte.find(name_);
    if (bad != files_.unreadable_byte.end() && bad->second >= offset &&
        bad->second < std::min<std::uint64_t>(offset + out.size(), bytes.size())) {
      return {std::nullopt, "Input/output error"};
    }
    if (offset >= bytes.size()) return {0};
    const std::size_t count = std::min<std::size_t>(out.size(), bytes.size() - offset);
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), count, out.begin());
    files_.bytes_read += count;
    return {count};
  }

  platform::FileResult<std::uint64_t> file_length() override {
    return {files_.files.at(name_).size()};
  }

  platform::FileStatus write_all(std::uint64_t offset,
                                 std::span<const std::uint8_t> bytes) override {
    if (mode_ != platform::OpenMode::read_write) return {false, "Bad file descriptor"};
    ++files_.writes;
    Bytes& stored = files_.files.at(name_);
    if (stored.size() < offset + bytes.size()) stored.resize(offset + bytes.size());
    std::copy(bytes.begin(), bytes.end(), stored.begin() + static_cast<std::ptrdiff_t>(offset));
    return {true};
  }

  platform::FileStatus lock_whole_file() override {
    if (files_.lock_fails) return {false, "No locks available"};
    if (mode_ != platform::OpenMode::read_write) return {false, "Bad file descriptor"};
    // One thread of control: a lock held by another open file would wait for ever.
    if (files_.is_locked(name_) && !locked_) return {false, "Resource deadlock avoided"};
    ++files_.locks;
    locked_ = true;
    return {true};
  }

  platform::FileStatus close_handle() override {
    if (files_.open_.erase(this) != 1) return {false, "Bad file descriptor"};
    return {true};
  }

  MemoryFiles& files_;
  std::string name_;
  platform::OpenMode mode_;
  bool locked_ = false;
};

platform::FileResult<std::unique_ptr<platform::OpenFile>> MemoryFiles::open_existing(
    const platform::FileName& name, platform::OpenMode mode) {
  ++opens;
  const std::string& stored = files.contains(name.typed) ? name.typed : name.upper;
  if (!files.contains(stored)) return {std::nullopt, "No such file or directory"};
  if (mode == platform::OpenMode::read_write && read_only.contains(stored)) {
    return {std::nullopt, "Permission denied"};
  }
  auto file = std::make_unique<File>(*this, stored, mode);
  if (stored != name.typed) file->set_found_by_other_spelling(stored);
  return {std::move(file)};
}

std::optional<std::vector<std::string>> MemoryFiles::demo_files_in(const std::string& path) {
  const std::string folder = path.ends_with('/') ? path : path + '/';
  bool found = false;
  std::vector<std::string> demos;
  for (const auto& [name, bytes] : files) {  // a map: in byte order
    if (!name.starts_with(folder)) continue;
    found = true;
    if (name.size() >= 4 && upper_cased(name.substr(name.size() - 4)) == ".LMP") {
      demos.push_back(name);
    }
  }
  if (!found) return std::nullopt;
  return demos;
}

bool MemoryFiles::is_locked(const std::string& name) const {
  return std::any_of(open_.begin(), open_.end(),
                     [&](const File* file) { return file->name() == name && file->locked(); });
}

}  // namespace veldrix::testing
