/*
 * Keeps a demo file in memory as two held runs of bytes, one at the start and one ending at the
 * file's length, with zeros between them, so a long file costs little memory. Opening hands out a
 * handle that reads and writes this shared content and returns its failures as outcomes. Each
 * operation on the handle first checks that it is still open, then takes the next number from one
 * counter shared with opening, and the call whose number was chosen to fail does so. Only one
 * handle may be open at a time.
 */
#include "fake_demo_file.hpp"

#include <algorithm>

#include "output_checks.hpp"

namespace veldrix::fuzzing {

// The head wins where head and tail overlap. With length 100, a 13-byte head and a 10-byte tail,
// offset 12 comes from the head, 50 is zero and 95 is the tail's byte 5.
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
    // Must run before the head is replaced and the tail cut, since byte_at reads both.
    for (std::size_t i = 0; i < grown.size(); ++i) grown[i] = byte_at(i);
    const std::uint64_t tail_start = length - tail.size();
    if (end > tail_start) {
      // With length 100 and a 10-byte tail, a write ending at 94 drops 4 tail bytes; the 6 left
      // still end at 100. A write past the length empties the tail, so raising the length cannot
      // shift it.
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
  // Outside the heads and tails both files read as zero, so these ranges suffice. A difference in
  // length alone adds no offset if the extra bytes are zero.
  compare(0, std::max(a.head.size(), b.head.size()));
  for (const FakeDemoFile* file : {&a, &b}) compare(file->length - file->tail.size(), file->length);
  return offsets;
}

// Numbers start at 0, and a call that fails uses one up too.
bool FakeFiles::may_proceed() {
  const unsigned call = calls_++;
  if (failing_call_ != call) return true;
  failed_call = call;
  return false;
}

// A call on a file that is closed aborts the run. The destructor of a file not closed releases it
// quietly, as a call no run sees.
class FakeFiles::File final : public platform::OpenFile {
 public:
  File(FakeFiles& files, platform::OpenMode mode) : files_(files), mode_(mode) {
    ++files_.open_files;
  }
  ~File() override {
    if (open_) --files_.open_files;
  }

 private:
  void require_open() const { require(open_, "a call on a file that is closed"); }

  Outcome<std::size_t> read_up_to(std::uint64_t offset, std::span<std::uint8_t> out) override {
    require_open();
    if (!files_.may_proceed()) return RunFailure{FailureKind::read_failed, "Input/output error"};
    const FakeDemoFile& demo = files_.file;
    const std::size_t count =
        offset >= demo.length
            ? 0
            : static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), demo.length - offset));
    // Zeros, then the held bytes that fall inside the range copied over them.
    std::fill_n(out.begin(), count, std::uint8_t{0});
    // Copies the overlap of the held run and the range read. Reading 16 bytes at 88 of the
    // 100-byte file gives a count of 12, and the tail from 90 lands at out[2].
    const auto copy_held = [&](const Bytes& held, std::uint64_t held_at) {
      const std::uint64_t from = std::max(offset, held_at);
      const std::uint64_t to = std::min(offset + count, held_at + held.size());
      if (from >= to) return;
      std::copy_n(held.begin() + static_cast<std::ptrdiff_t>(from - held_at), to - from,
                  out.begin() + static_cast<std::ptrdiff_t>(from - offset));
    };
    copy_held(demo.tail, demo.length - demo.tail.size());
    copy_held(demo.head, 0);  // the head's bytes come first, as in byte_at
    return count;
  }

  Outcome<std::uint64_t> length() override {
    require_open();
    if (!files_.may_proceed()) return RunFailure{FailureKind::length_failed, "Input/output error"};
    return files_.file.length;
  }

  Outcome<void> write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    require_open();
    require(mode_ == platform::OpenMode::read_write, "a write on a file opened for reading");
    if (!files_.may_proceed()) {
      return RunFailure{FailureKind::write_failed, "No space left on device"};
    }
    files_.file.write(offset, bytes.data(), bytes.size());
    // may_proceed has already advanced the counter, so this write's own number is one less.
    files_.last_write_call = files_.calls_ - 1;
    return {};
  }

  Outcome<void> lock() override {
    require_open();
    require(mode_ == platform::OpenMode::read_write, "a lock on a file opened for reading");
    if (!files_.may_proceed()) return RunFailure{FailureKind::lock_failed, "No locks available"};
    return {};
  }

  // A close that fails still releases the file, as a failed close does on POSIX.
  Outcome<void> close() override {
    require_open();
    // Cleared before the close can fail, so the destructor does not lower open_files a second
    // time.
    open_ = false;
    --files_.open_files;
    if (!files_.may_proceed()) return RunFailure{FailureKind::close_failed, "Input/output error"};
    return {};
  }

  FakeFiles& files_;
  platform::OpenMode mode_;
  bool open_ = true;
};

Outcome<std::unique_ptr<platform::OpenFile>> FakeFiles::open_file(const platform::FileName& name,
                                                                  platform::OpenMode mode) {
  require(open_files == 0, "a second file opened while one is open");
  // Counted before the name is compared, so opening a missing file also takes a number.
  if (!may_proceed()) return RunFailure{FailureKind::open_failed, "Input/output error"};
  if (name.typed != name_ && name.upper != name_) {
    return RunFailure{FailureKind::open_failed, "No such file or directory"};
  }
  return std::make_unique<File>(*this, mode);
}

}  // namespace veldrix::fuzzing
