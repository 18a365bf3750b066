// One demo file held in memory for the whole-run fuzzer, as large as a file may be: the bytes
// held at its start and at its end are stored, everything between reads as 0. A chosen call can
// be made to fail, to see what a run does when the file system lets it down.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/file_access.hpp"

namespace veldrix::fuzzing {

using Bytes = std::vector<std::uint8_t>;

struct FakeDemoFile {
  Bytes head;                // the file's first bytes
  Bytes tail;                // its last bytes; head and tail never overlap
  std::uint64_t length = 0;  // at least head.size() + tail.size()

  std::uint8_t byte_at(std::uint64_t offset) const;
  void write(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count);
};

// The offsets at which two files differ, among the bytes either of them holds.
std::set<std::uint64_t> differing_offsets(const FakeDemoFile& a, const FakeDemoFile& b);

class FakeFiles final : public platform::FileAccess {
 public:
  // The one file there is, under name; failing_call is the number (from 0) of the call that fails.
  FakeFiles(std::string name, FakeDemoFile demo, std::optional<unsigned> failing_call)
      : file(std::move(demo)), name_(std::move(name)), failing_call_(failing_call) {}
  FakeFiles(const FakeFiles&) = delete;
  FakeFiles& operator=(const FakeFiles&) = delete;

  FakeDemoFile file;
  unsigned open_files = 0;                  // files open now
  std::optional<unsigned> failed_call;      // the call that was made to fail, once reached
  std::optional<unsigned> last_write_call;  // the call of the last write that took place

  Outcome<std::unique_ptr<platform::OpenFile>> open_file(const platform::FileName& name,
                                                         platform::OpenMode mode) override;

 private:
  class File;  // an open file, counted in open_files until it is closed

  // Counts the call; false when it is the one chosen to fail.
  bool may_proceed();

  std::string name_;
  std::optional<unsigned> failing_call_;
  unsigned calls_ = 0;
};

}  // namespace veldrix::fuzzing
