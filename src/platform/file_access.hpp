// Byte-level access to the demo file: the only way the tool touches a file. It opens the file;
// the open file (open_file.hpp) does the rest.
#pragma once

#include <functional>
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

// A file a folder's walk found, to be opened later on any thread: it holds what the open needs
// (on POSIX, the folder it is in, kept open until then), so the walk may go on meanwhile.
class FileToOpen {
 public:
  FileToOpen() = default;
  FileToOpen(const FileToOpen&) = delete;
  FileToOpen& operator=(const FileToOpen&) = delete;
  virtual ~FileToOpen() = default;
  // Opens the file for reading, as FileAccess::open_file does; once.
  virtual Outcome<std::unique_ptr<OpenFile>> open() = 0;
  // The path the walk found it at (FoundEntry::path()), or the folder's that could not be listed.
  virtual const std::string& path() const = 0;
};

// One thing a folder's walk found: a file, or a folder below that could not be listed.
class FoundEntry {
 public:
  FoundEntry(const FoundEntry&) = delete;
  FoundEntry& operator=(const FoundEntry&) = delete;

  // The path from the folder walked, its separators '/'.
  const std::string& path() const { return path_; }
  // Why the folder at path could not be listed (the system's message, kind list_failed); nothing
  // for a file.
  const std::optional<RunFailure>& listing_failure() const { return listing_failure_; }
  // The file, to be opened by its place in the folder the walk found it in: it reaches a file at
  // any depth. Taken only while the entry is being visited; opened whenever, on any thread.
  virtual std::unique_ptr<FileToOpen> file_to_open() = 0;
  // Opens the file for reading now.
  Outcome<std::unique_ptr<OpenFile>> open() { return file_to_open()->open(); }

 protected:
  FoundEntry(std::string path, std::optional<RunFailure> listing_failure)
      : path_(std::move(path)), listing_failure_(std::move(listing_failure)) {}
  ~FoundEntry() = default;
  std::string path_;
  std::optional<RunFailure> listing_failure_;
};

// Called for each entry a walk finds; gives false to stop the walk there.
using FoundVisitor = std::function<bool(FoundEntry&)>;

enum class WalkEnd { no_folder, walked, stopped };

class FileAccess {
 public:
  // Opens an existing regular file; never creates one and never blocks. A directory, FIFO or
  // device is refused. On a case-sensitive file system the name is tried as typed, then
  // upper-cased, then matched component by component ignoring ASCII case; a file system that
  // ignores case opens the name as typed. When nothing stands at any of them, the bare name is
  // tried last; the open file tells whether it was. Fails with open_failed and the operating
  // system's message, naming (found_name) the spelling it is about when something stood there.
  virtual Outcome<std::unique_ptr<OpenFile>> open_file(const FileName& name, OpenMode mode) = 0;

  // Walks the folder at path, calling visit for what it finds below it at any depth, in byte
  // order of the full paths (each starting with path): every regular file and every link to one
  // (a link is never followed into a folder), and every folder that could not be listed, in the
  // place its files would have had. One folder is read at a time, its entries sorted as it is
  // read, so memory grows with the depth and the largest folder, not with the files found. Gives
  // no_folder, having visited nothing, when path names no folder; stopped when visit said so.
  virtual WalkEnd walk_folder(const std::string& path, const FoundVisitor& visit) {
    (void)path;
    (void)visit;
    return WalkEnd::no_folder;
  }

  // Whether name (a link followed) is a regular file.
  virtual bool is_regular_file(const std::string& name) {
    (void)name;
    return false;
  }

 protected:
  ~FileAccess() = default;
};

}  // namespace veldrix::platform
