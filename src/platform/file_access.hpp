// Byte-level access to the demo file: the only way the tool touches a file. It opens the file;
// the open file (open_file.hpp) does the rest.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/outcome.hpp"
#include "platform/open_file.hpp"

namespace veldrix::platform {

enum class OpenMode { read_only, read_write };

// The demo file's name in its two spellings: as the user typed it and upper-cased, both cut from
// the command tail at the same place and completed with ".LMP" by the same rule. When ".LMP" was
// appended, bare is the name as typed without it, tried exactly so and last.
struct FileName {
  std::string typed;
  std::string upper;
  std::string bare = {};

  FileName(std::string as_typed, std::string upper_cased)
      : typed(std::move(as_typed)), upper(std::move(upper_cased)) {}
  // A name with one spelling, for callers that have no other.
  FileName(const char* name) : typed(name), upper(name) {}
  FileName(const std::string& name) : typed(name), upper(name) {}
};

// The text given for an open file that is no regular file (a FIFO or a device).
inline constexpr const char* not_regular_file_text = "not a regular file";

class FileAccess {
 public:
  // Opens an existing regular file; never creates one and never blocks. A directory, FIFO or
  // device is refused. On a case-sensitive file system the name is tried as typed, then
  // upper-cased, then matched component by component ignoring ASCII case; a file system that
  // ignores case opens the name as typed. When nothing stands at any of them, the bare name is
  // tried last; the open file tells whether it was. Fails with open_failed and the operating
  // system's message.
  virtual Outcome<std::unique_ptr<OpenFile>> open_file(const FileName& name, OpenMode mode) = 0;

  // The files a folder holds: the regular files below it, at any depth, as paths that start with
  // path, in byte order. Nothing when path names no folder; a folder inside it that cannot be
  // read, or a link to one, is passed over.
  virtual std::optional<std::vector<std::string>> files_in(const std::string& path) {
    (void)path;
    return std::nullopt;
  }

 protected:
  ~FileAccess() = default;
};

}  // namespace veldrix::platform
