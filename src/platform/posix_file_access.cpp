#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/ascii_case.hpp"
#include "platform/system_files.hpp"

namespace veldrix::platform {

namespace {

// The entry of directory that equals component ignoring ASCII case, the first in byte order.
std::optional<std::string> find_entry_ignoring_case(const std::string& directory,
                                                    std::string_view component) {
  DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
  if (listing == nullptr) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name(entry->d_name);
    if (equal_ignoring_case(name, component) && (!best || name < *best)) {
      best = std::string(name);
    }
  }
  closedir(listing);
  return best;
}

bool exists(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0;
}

// The stored spelling of the name, component by component: the component as typed, else
// upper-cased, else the first entry in byte order that equals it ignoring ASCII case. Both
// spellings have their blanks and slashes in the same places. The whole name as typed and the
// whole name upper-cased are known to name nothing, so neither is looked up again.
std::optional<std::string> resolve_ignoring_case(const FileName& name) {
  const std::string& typed = name.typed;
  std::string resolved;
  std::size_t start = 0;
  if (!typed.empty() && typed[0] == '/') {
    resolved = "/";
    start = 1;
  }
  while (start <= typed.size()) {
    std::size_t end = typed.find('/', start);
    if (end == std::string::npos) end = typed.size();
    const std::string_view component(typed.data() + start, end - start);
    if (!component.empty()) {
      const std::string as_typed = resolved + std::string(component);
      const std::string upper =
          resolved + (name.upper.size() == typed.size() ? name.upper.substr(start, end - start)
                                                        : std::string(component));
      const bool last = end == typed.size();
      if (component == "." || component == ".." ||
          (!(last && as_typed == typed) && exists(as_typed))) {
        resolved = as_typed;
      } else if (upper != as_typed && !(last && upper == name.upper) && exists(upper)) {
        resolved = upper;
      } else {
        std::optional<std::string> stored = find_entry_ignoring_case(resolved, component);
        if (!stored) return std::nullopt;
        resolved += *stored;
      }
      if (end < typed.size()) resolved += '/';
    }
    start = end + 1;
  }
  return resolved;
}

std::string error_text(int error) {
  // strerror_r, for the workers of the second form open files at once.
  char text[256];
#if defined(__GLIBC__)
  return strerror_r(error, text, sizeof text);
#else
  return strerror_r(error, text, sizeof text) == 0 ? text : "error " + std::to_string(error);
#endif
}

RunFailure failure(FailureKind kind, int error) {
  return {kind, error_text(error)};
}

// A regular file open: its descriptor, and its length when it was opened.
struct OpenedFile {
  int descriptor;
  std::uint64_t length;
};

// One attempt at opening a name: the file, or why there is none, as an error number or the
// tool's own refusal. The message is made only for the attempt whose failure is told.
struct OpenAttempt {
  std::optional<OpenedFile> file;
  int error = 0;
  const char* refusal = nullptr;

  // Nothing stands at the name.
  bool not_found() const { return !file && !refusal && (error == ENOENT || error == ENOTDIR); }
  std::string reason() const { return refusal != nullptr ? refusal : error_text(error); }
};

// Opens name when it is a regular file. A directory gives "Is a directory", a FIFO or a device
// "not a regular file", anything else the operating system's own message.
// A relative name is looked up in the folder open as folder (AT_FDCWD: the working directory).
OpenAttempt open_regular_file(int folder, const char* name, OpenMode mode) {
  const int access = mode == OpenMode::read_only ? O_RDONLY : O_RDWR;
  int fd = ::openat(folder, name, access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0 && fd <= STDERR_FILENO) {
    // Standard output was closed: the demo file must never stand where the console writes.
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int error = errno;
    ::close(fd);
    fd = moved;
    errno = error;
  }
  if (fd < 0) return {std::nullopt, errno};
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    const int error = errno;
    ::close(fd);
    return {std::nullopt, error};
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(fd);
    if (S_ISDIR(status.st_mode)) return {std::nullopt, EISDIR};
    return {std::nullopt, 0, not_regular_file_text};
  }
  if (status.st_size < 0) {
    ::close(fd);
    return {std::nullopt, EOVERFLOW};
  }
  return {OpenedFile{fd, static_cast<std::uint64_t>(status.st_size)}};
}

OpenAttempt open_regular_file(const std::string& name, OpenMode mode) {
  return open_regular_file(AT_FDCWD, name.c_str(), mode);
}

// The file's descriptor, closed by the destructor unless close did. Its length is the one
// the open found: no run of this tool changes a demo's length, so a run that takes the lock after
// the open reads the same length under it; another program that changes it is caught by the
// reads (a file that ends early) and by close (a file that grew).
class PosixOpenFile final : public OpenFile {
 public:
  explicit PosixOpenFile(OpenedFile opened)
      : descriptor_(opened.descriptor), length_(opened.length) {}
  ~PosixOpenFile() override {
    if (descriptor_ >= 0) ::close(descriptor_);
  }

 private:
  Outcome<std::size_t> read_up_to(std::uint64_t offset, std::span<std::uint8_t> out) override {
    std::size_t got = 0;
    while (got < out.size()) {
      const ssize_t n = ::pread(descriptor_, out.data() + got, out.size() - got,
                                static_cast<off_t>(offset + got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return failure(FailureKind::read_failed, errno);
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    return got;
  }

  Outcome<std::uint64_t> length() override { return length_; }

  Outcome<void> write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::pwrite(descriptor_, bytes.data() + done, bytes.size() - done,
                                 static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return failure(FailureKind::write_failed, errno);
      if (n == 0) return failure(FailureKind::write_failed, EIO);
      done += static_cast<std::size_t>(n);
    }
    return {};
  }

  // A lock of the open file description on the whole file: it belongs to this open, not to the
  // process, and goes with the last descriptor of it.
  Outcome<void> lock() override {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    whole.l_start = 0;
    whole.l_len = 0;
    while (fcntl(descriptor_, F_OFD_SETLKW, &whole) != 0) {
      if (errno != EINTR) return failure(FailureKind::lock_failed, errno);
    }
    return {};
  }

  // A close that fails has released the descriptor all the same. A file whose length is no
  // longer the one measured at the open changed while it was read: what was read of it may
  // belong to no version of the file.
  Outcome<void> close() override {
    struct stat status {};
    const bool measured = fstat(descriptor_, &status) == 0;
    const int measure_error = errno;
    if (::close(std::exchange(descriptor_, -1)) != 0) {
      return failure(FailureKind::close_failed, errno);
    }
    if (!measured) return failure(FailureKind::length_failed, measure_error);
    if (static_cast<std::uint64_t>(status.st_size) != length_) {
      return RunFailure{FailureKind::file_changed};
    }
    return {};
  }

  int descriptor_;
  std::uint64_t length_;
};

// One entry of a folder as the walk sorts it: a folder's name followed by '/', so that sorting each
// folder's entries gives the byte order of the full paths. error is why an entry that is there
// could not be looked at.
struct FolderEntry {
  std::string key;
  bool folder = false;
  int error = 0;

  std::string_view name() const {
    return std::string_view(key).substr(0, key.size() - (folder ? 1 : 0));
  }
};

// A folder the walk is in: its entries, sorted, the next one to take, and what it is, to know it
// again when it is reopened from below. Only the folder the walk stands in is held open.
struct WalkFrame {
  std::vector<FolderEntry> entries;
  std::size_t next = 0;
  std::size_t path_length = 0;  // of the walk's path up to and with this folder's '/'
  dev_t device = 0;
  ino_t inode = 0;
};

class DescriptorGuard {
 public:
  explicit DescriptorGuard(int fd) : fd_(fd) {}
  DescriptorGuard(const DescriptorGuard&) = delete;
  DescriptorGuard& operator=(const DescriptorGuard&) = delete;
  ~DescriptorGuard() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// What the walk takes a listed entry of the open folder for: a folder (true), a regular file or a
// link to one (false), or nothing to walk (none). The listing tells most entries' kind; a link, or
// a file system that does not tell, is looked at, and one that cannot be is a file whose error
// is kept; one that went between the listing and the look is nothing.
std::optional<bool> entry_is_folder(int folder, const dirent& entry, int& error) {
  if (entry.d_type == DT_REG || entry.d_type == DT_DIR) return entry.d_type == DT_DIR;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return std::nullopt;
  struct stat status {};
  if (fstatat(folder, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return std::nullopt;
    error = errno;
    return false;
  }
  if (S_ISDIR(status.st_mode)) return true;
  if (S_ISREG(status.st_mode)) return false;
  if (S_ISLNK(status.st_mode) && fstatat(folder, entry.d_name, &status, 0) == 0 &&
      S_ISREG(status.st_mode)) {
    return false;
  }
  return std::nullopt;
}

// The entries of the open folder, sorted, into frame; gives the error number of a listing that
// failed, else 0. An entry that went between the listing and its look is passed over; a link is
// followed to a regular file, never to a folder; anything but regular files and folders is left
// out.
int read_folder(int folder, WalkFrame& frame) {
  const int listed = fcntl(folder, F_DUPFD_CLOEXEC, 0);
  if (listed < 0) return errno;
  DIR* listing = fdopendir(listed);
  if (listing == nullptr) {
    const int error = errno;
    ::close(listed);
    return error;
  }
  int error = 0;
  while (true) {
    errno = 0;
    const dirent* entry = readdir(listing);
    if (entry == nullptr) {
      error = errno;
      break;
    }
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    FolderEntry found{std::string(name)};
    const std::optional<bool> is_folder = entry_is_folder(folder, *entry, found.error);
    if (!is_folder) continue;
    found.folder = *is_folder;
    if (found.folder) found.key += '/';
    frame.entries.push_back(std::move(found));
  }
  closedir(listing);
  if (error != 0) {
    frame.entries.clear();
    return error;
  }
  std::sort(frame.entries.begin(), frame.entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.key < b.key; });
  return 0;
}

// A folder's descriptor, held while the walk stands in the folder and while a file found in it
// waits to be opened; the last to let it go closes it.
class HeldFolder {
 public:
  explicit HeldFolder(int fd) : fd_(fd) {}
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;
  ~HeldFolder() { ::close(fd_); }
  int get() const { return fd_; }

 private:
  int fd_;
};

// A file the walk found, opened by its name in the folder it was found in.
class PosixFileToOpen final : public FileToOpen {
 public:
  PosixFileToOpen(std::shared_ptr<const HeldFolder> folder, const FolderEntry& entry,
                  std::string path)
      : folder_(std::move(folder)), name_(entry.key), error_(entry.error), path_(std::move(path)) {}

  Outcome<std::unique_ptr<OpenFile>> open() override {
    if (error_ != 0) return RunFailure{FailureKind::open_failed, error_text(error_), path_};
    const OpenAttempt opened =
        open_regular_file(folder_->get(), name_.c_str(), OpenMode::read_only);
    folder_.reset();
    if (!opened.file) return RunFailure{FailureKind::open_failed, opened.reason(), path_};
    return std::make_unique<PosixOpenFile>(*opened.file);
  }
  const std::string& path() const override { return path_; }

 private:
  std::shared_ptr<const HeldFolder> folder_;
  std::string name_;
  int error_;
  std::string path_;
};

// What stands where a folder that could not be listed would be opened: its failure.
class FailedToOpen final : public FileToOpen {
 public:
  FailedToOpen(RunFailure failure, std::string path)
      : failure_(std::move(failure)), path_(std::move(path)) {}
  Outcome<std::unique_ptr<OpenFile>> open() override { return failure_; }
  const std::string& path() const override { return path_; }

 private:
  RunFailure failure_;
  std::string path_;
};

// The entry handed to the walk's caller: a file in the folder held open, or a folder that could
// not be listed.
class PosixFoundEntry final : public FoundEntry {
 public:
  PosixFoundEntry(std::string path, std::optional<RunFailure> listing_failure,
                  const std::shared_ptr<const HeldFolder>* folder, const FolderEntry* entry)
      : FoundEntry(std::move(path), std::move(listing_failure)), folder_(folder), entry_(entry) {}

  std::unique_ptr<FileToOpen> file_to_open() override {
    if (entry_ == nullptr) return std::make_unique<FailedToOpen>(*listing_failure(), path());
    return std::make_unique<PosixFileToOpen>(*folder_, *entry_, path());
  }

 private:
  const std::shared_ptr<const HeldFolder>* folder_;
  const FolderEntry* entry_;
};

// A walk of one folder named by the user: it holds the folder it stands in open, and no other
// but those of the files it found that wait to be opened.
class FolderWalk {
 public:
  FolderWalk(std::string path, const FoundVisitor& visit) : path_(std::move(path)), visit_(visit) {}

  WalkEnd walk() {
    const std::string named = path_;
    DescriptorGuard top(::open(named.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (top.get() < 0) {
      const int error = errno;
      struct stat status {};
      if (stat(named.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return WalkEnd::no_folder;
      return failed_folder(named, error) ? WalkEnd::walked : WalkEnd::stopped;
    }
    if (!path_.ends_with('/')) path_ += '/';
    if (const int error = enter(top.get()); error != 0) {
      path_ = named;
      return failed_folder(named, error) ? WalkEnd::walked : WalkEnd::stopped;
    }
    current_ = std::make_shared<const HeldFolder>(top.release());
    while (!frames_.empty()) {
      WalkFrame& frame = frames_.back();
      if (frame.next == frame.entries.size()) {
        if (!leave()) return WalkEnd::walked;
        continue;
      }
      const FolderEntry& entry = frame.entries[frame.next++];
      path_.resize(frame.path_length);
      path_ += entry.name();
      if (!entry.folder) {
        PosixFoundEntry found(path_, std::nullopt, &current_, &entry);
        if (!visit_(found)) return WalkEnd::stopped;
      } else if (!descend(entry)) {
        return WalkEnd::stopped;
      }
    }
    return WalkEnd::walked;
  }

 private:
  // Tells that the folder at path could not be listed; false when the caller stops the walk.
  bool failed_folder(const std::string& path, int error) {
    PosixFoundEntry found(path, RunFailure{FailureKind::list_failed, error_text(error)}, nullptr,
                          nullptr);
    return visit_(found);
  }

  // A new frame for the folder open as folder, whose path (with its '/') is path_.
  int enter(int folder) {
    struct stat status {};
    if (fstat(folder, &status) != 0) return errno;
    WalkFrame frame;
    frame.path_length = path_.size();
    frame.device = status.st_dev;
    frame.inode = status.st_ino;
    if (const int error = read_folder(folder, frame); error != 0) return error;
    frames_.push_back(std::move(frame));
    return 0;
  }

  // Into the folder entry of the current frame, never through a link; false when the caller
  // stopped the walk at its failure.
  bool descend(const FolderEntry& entry) {
    if (entry.error != 0) return failed_folder(path_, entry.error);
    const std::string name(entry.name());
    DescriptorGuard child(
        ::openat(current_->get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (child.get() < 0) {
      // A folder that became a link (or anything else) since it was listed is passed over.
      if (errno == ELOOP || errno == ENOTDIR || errno == ENOENT) return true;
      return failed_folder(path_, errno);
    }
    const std::string folder_path = path_;
    path_ += '/';
    if (const int error = enter(child.get()); error != 0) return failed_folder(folder_path, error);
    current_ = std::make_shared<const HeldFolder>(child.release());
    return true;
  }

  // Out of the folder whose entries are done, back into its parent, reopened by ".." from it and
  // known again by its device and inode; false when the walk is over, or the parent cannot be
  // reached again, which is told as its failure.
  bool leave() {
    frames_.pop_back();
    if (frames_.empty()) return false;
    const WalkFrame& parent = frames_.back();
    DescriptorGuard reopened(::openat(current_->get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    int error = reopened.get() < 0 ? errno : 0;
    struct stat status {};
    if (error == 0 && fstat(reopened.get(), &status) != 0) error = errno;
    if (error == 0 && (status.st_dev != parent.device || status.st_ino != parent.inode)) {
      error = ENOENT;  // the folder was moved away while the walk was below it
    }
    if (error != 0) {
      path_.resize(parent.path_length - 1);
      failed_folder(path_, error);
      frames_.clear();
      return false;
    }
    current_ = std::make_shared<const HeldFolder>(reopened.release());
    return true;
  }

  std::string path_;
  const FoundVisitor& visit_;
  std::vector<WalkFrame> frames_;
  std::shared_ptr<const HeldFolder> current_;
};

class PosixFileAccess final : public FileAccess {
  WalkEnd walk_folder(const std::string& path, const FoundVisitor& visit) override {
    return FolderWalk(path, visit).walk();
  }

  bool is_regular_file(const std::string& name) override {
    struct stat status {};
    return stat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode);
  }

  // The first spelling that names something decides: as typed, upper-cased, ignoring case.
  Outcome<std::unique_ptr<OpenFile>> open_file(const FileName& name, OpenMode mode) override {
    std::string other_spelling;  // the spelling that found the file, when not typed or bare
    OpenAttempt opened = open_regular_file(name.typed, mode);
    if (opened.not_found() && name.upper != name.typed) {
      OpenAttempt upper = open_regular_file(name.upper, mode);
      if (!upper.not_found()) {
        opened = upper;
        other_spelling = name.upper;
      }
    }
    if (opened.not_found()) {
      if (std::optional<std::string> stored = resolve_ignoring_case(name)) {
        opened = open_regular_file(*stored, mode);
        other_spelling = std::move(*stored);
      }
    }
    bool by_bare_name = false;
    if (opened.not_found() && !name.bare.empty()) {
      OpenAttempt bare = open_regular_file(name.bare, mode);
      if (!bare.not_found()) {
        opened = bare;
        by_bare_name = true;
        other_spelling.clear();
      }
    }
    if (!opened.file) {
      std::string found_name;
      if (!opened.not_found()) {
        found_name = by_bare_name             ? name.bare
                     : other_spelling.empty() ? name.typed
                                              : std::move(other_spelling);
      }
      return RunFailure{FailureKind::open_failed, opened.reason(), std::move(found_name)};
    }
    auto file = std::make_unique<PosixOpenFile>(*opened.file);
    if (by_bare_name) file->set_opened_by_bare_name();
    if (!other_spelling.empty()) file->set_found_by_other_spelling(std::move(other_spelling));
    return file;
  }
};

}  // namespace

FileAccess& system_files() {
  static PosixFileAccess files;
  return files;
}

}  // namespace veldrix::platform
