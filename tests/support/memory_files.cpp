/*
 * Keeps files as byte vectors in a map and serves opens, reads, writes, locks and folder walks
 * from it, with failures a test can switch on. Each open file holds its stored name and a
 * reference to the MemoryFiles, looks its bytes up anew at each call and is registered in open_
 * until closed or destroyed. Counters and locks are therefore shared state, and the MemoryFiles
 * must outlive the files it opened.
 */
#include "support/memory_files.hpp"

#include <algorithm>
#include <utility>

namespace veldrix::testing {

namespace {

const RunFailure input_output_error{FailureKind::read_failed, "Input/output error"};

}  // namespace

class MemoryFiles::File final : public platform::OpenFile {
 public:
  File(MemoryFiles& files, std::string name, platform::OpenMode mode)
      : files_(files), name_(std::move(name)), mode_(mode) {
    files_.open_.insert(this);
  }
  // Erasing an address that close() has already removed does nothing, so closing before
  // destruction is fine.
  ~File() override { files_.open_.erase(this); }

  const std::string& name() const { return name_; }
  bool locked() const { return locked_; }

 private:
  Outcome<std::size_t> read_up_to(std::uint64_t offset, std::span<std::uint8_t> out) override {
    // The counter advances on every call, even when no failure is set or the read then fails, so
    // failing_read numbers attempts across all files.
    if (files_.failing_read == files_.reads++) return input_output_error;
    const Bytes& bytes = files_.files.at(name_);
    const auto bad = files_.unreadable_byte.find(name_);
    // Only bytes that exist and lie in the requested range matter: reading 4 bytes at offset 8 of
    // a 10-byte file fails for a bad byte at 9, but not at 10.
    if (bad != files_.unreadable_byte.end() && bad->second >= offset &&
        bad->second < std::min<std::uint64_t>(offset + out.size(), bytes.size())) {
      return input_output_error;
    }
    // Zero bytes means the end of the file. Returning here also keeps the subtraction below from
    // wrapping around.
    if (offset >= bytes.size()) return std::size_t{0};
    const std::size_t count = std::min<std::size_t>(out.size(), bytes.size() - offset);
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), count, out.begin());
    files_.bytes_read += count;
    return count;
  }

  Outcome<std::uint64_t> length() override { return files_.files.at(name_).size(); }

  Outcome<void> write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    // Checked before the counter, so a refused write is not counted and changes nothing.
    if (mode_ != platform::OpenMode::read_write) {
      return RunFailure{FailureKind::write_failed, "Bad file descriptor"};
    }
    ++files_.writes;
    Bytes& stored = files_.files.at(name_);
    // Grows the file but never shrinks it. Writing 4 bytes at offset 12 of a 10-byte file makes it
    // 16 long, with zeros at 10 and 11.
    if (stored.size() < offset + bytes.size()) stored.resize(offset + bytes.size());
    std::copy(bytes.begin(), bytes.end(), stored.begin() + static_cast<std::ptrdiff_t>(offset));
    return {};
  }

  Outcome<void> lock() override {
    const auto refused = [](const char* reason) {
      return RunFailure{FailureKind::lock_failed, reason};
    };
    if (files_.lock_fails) return refused("No locks available");
    if (mode_ != platform::OpenMode::read_write) return refused("Bad file descriptor");
    // One thread of control: a lock held by another open file would wait for ever.
    if (files_.is_locked(name_) && !locked_) return refused("Resource deadlock avoided");
    // Locking again through the same open file succeeds and is counted again.
    ++files_.locks;
    locked_ = true;
    return {};
  }

  Outcome<void> close() override {
    // The erased count tells a first close from a repeated one. Leaving the set also gives up the
    // lock, because is_locked looks only at registered files.
    if (files_.open_.erase(this) != 1) {
      return RunFailure{FailureKind::close_failed, "Bad file descriptor"};
    }
    return {};
  }

  MemoryFiles& files_;
  std::string name_;
  platform::OpenMode mode_;
  bool locked_ = false;
};

Outcome<std::unique_ptr<platform::OpenFile>> MemoryFiles::open_file(const platform::FileName& name,
                                                                    platform::OpenMode mode) {
  // Counts attempts, including those that fail below.
  ++opens;
  const std::string& stored = files.contains(name.typed) ? name.typed : name.upper;
  if (!files.contains(stored))
    return RunFailure{FailureKind::open_failed, "No such file or directory"};
  if (mode == platform::OpenMode::read_write && read_only.contains(stored)) {
    return RunFailure{FailureKind::open_failed, "Permission denied"};
  }
  auto file = std::make_unique<File>(*this, stored, mode);
  // Tells the caller which name was really opened when only the upper-case spelling was stored.
  if (stored != name.typed) file->set_found_by_other_spelling(stored);
  return file;
}

namespace {

class MemoryFileToOpen final : public platform::FileToOpen {
 public:
  MemoryFileToOpen(std::string path, MemoryFiles& files) : path_(std::move(path)), files_(files) {}
  Outcome<std::unique_ptr<platform::OpenFile>> open() override {
    return files_.open_file(platform::FileName(path_), platform::OpenMode::read_only);
  }
  const std::string& path() const override { return path_; }

 private:
  std::string path_;
  MemoryFiles& files_;
};

class MemoryEntry final : public platform::FoundEntry {
 public:
  MemoryEntry(std::string path, MemoryFiles& files)
      : FoundEntry(std::move(path), {}), files_(files) {}
  // The result gets its own path string, so it stays usable after the entry is gone, which
  // walk_folder destroys after each visit.
  std::unique_ptr<platform::FileToOpen> file_to_open() override {
    return std::make_unique<MemoryFileToOpen>(path(), files_);
  }

 private:
  MemoryFiles& files_;
};

}  // namespace

platform::WalkEnd MemoryFiles::walk_folder(const std::string& path,
                                           const platform::FoundVisitor& visit) {
  // The closing slash keeps "demos" from matching "demos2/a.lmp".
  const std::string folder = path.ends_with('/') ? path : path + '/';
  // Names are collected before any visit, so a visitor that adds or removes files cannot upset the
  // loop over the map.
  std::vector<std::string> below;
  for (const auto& [name, bytes] : files) {  // a map: in byte order
    if (name.starts_with(folder)) below.push_back(name);
  }
  if (below.empty()) return platform::WalkEnd::no_folder;
  for (std::string& name : below) {
    MemoryEntry entry(std::move(name), *this);
    if (!visit(entry)) return platform::WalkEnd::stopped;
  }
  return platform::WalkEnd::walked;
}

bool MemoryFiles::is_locked(const std::string& name) const {
  return std::any_of(open_.begin(), open_.end(),
                     [&](const File* file) { return file->name() == name && file->locked(); });
}

}  // namespace veldrix::testing
