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
OpenAttempt open_regular_file(const std::string& name, OpenMode mode) {
  const int access = mode == OpenMode::read_only ? O_RDONLY : O_RDWR;
  int fd = ::open(name.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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

// The file's descriptor, closed by the destructor unless close did. Its length is the one
// the open found: no run of this tool changes a demo's length, so a run that takes the lock after
// the open reads the same length under it.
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

  // A close that fails has released the descriptor all the same.
  Outcome<void> close() override {
    if (::close(std::exchange(descriptor_, -1)) != 0) {
      return failure(FailureKind::close_failed, errno);
    }
    return {};
  }

  int descriptor_;
  std::uint64_t length_;
};

// The regular files below directory, which ends in a slash, added to files in no order. A link is
// followed to a file but never into a folder, so no listing can loop.
void collect_files(const std::string& directory, std::vector<std::string>& files) {
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) return;
  std::vector<std::string> folders;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    std::string path = directory + std::string(name);
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) continue;
    if (S_ISDIR(status.st_mode)) {
      folders.push_back(std::move(path) + '/');
    } else if (S_ISREG(status.st_mode) ||
               (S_ISLNK(status.st_mode) && stat(path.c_str(), &status) == 0 &&
                S_ISREG(status.st_mode))) {
      files.push_back(std::move(path));
    }
  }
  closedir(listing);
  for (const std::string& folder : folders) collect_files(folder, files);
}

class PosixFileAccess final : public FileAccess {
  std::optional<std::vector<std::string>> files_in(const std::string& path) override {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return std::nullopt;
    std::vector<std::string> files;
    collect_files(path.ends_with('/') ? path : path + '/', files);
    std::sort(files.begin(), files.end());
    return files;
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
    if (!opened.file) return RunFailure{FailureKind::open_failed, opened.reason()};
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
