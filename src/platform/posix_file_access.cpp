#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/system_files.hpp"

namespace veldrix::platform {

namespace {

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// The entry of directory that equals component ignoring ASCII case, the first in byte order.
std::optional<std::string> find_entry_ignoring_case(const std::string& directory,
                                                    std::string_view component) {
  DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
  if (listing == nullptr) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name(entry->d_name);
    if (equal_ignoring_ascii_case(name, component) && (!best || name < *best)) {
      best = std::string(name);
    }
  }
  closedir(listing);
  return best;
}

// The stored spelling of name, matching each path component ignoring ASCII case.
std::optional<std::string> resolve_ignoring_case(const std::string& name) {
  std::string resolved;
  std::size_t start = 0;
  if (!name.empty() && name[0] == '/') {
    resolved = "/";
    start = 1;
  }
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string_view component(name.data() + start, end - start);
    if (!component.empty()) {
      std::string exact = resolved + std::string(component);
      struct stat status {};
      if (component == "." || component == ".." || lstat(exact.c_str(), &status) == 0) {
        resolved = std::move(exact);
      } else {
        std::optional<std::string> stored = find_entry_ignoring_case(resolved, component);
        if (!stored) return std::nullopt;
        resolved += *stored;
      }
      if (end < name.size()) resolved += '/';
    }
    start = end + 1;
  }
  return resolved;
}

int open_regular_file(const std::string& name, OpenMode mode) {
  const int access = mode == OpenMode::read_only ? O_RDONLY : O_RDWR;
  int fd = ::open(name.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0 && fd <= STDERR_FILENO) {
    // Standard output was closed: the demo file must never stand where the console writes.
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(fd);
    fd = moved;
  }
  if (fd < 0) return -1;
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return -1;
  }
  return fd;
}

class PosixFileAccess final : public FileAccess {
 public:
  std::optional<FileHandle> open_file(const std::string& name, OpenMode mode) override {
    int fd = open_regular_file(name, mode);
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
      if (std::optional<std::string> stored = resolve_ignoring_case(name)) {
        fd = open_regular_file(*stored, mode);
      }
    }
    if (fd < 0) return std::nullopt;
    return fd;
  }

  std::optional<std::size_t> read_at(FileHandle file, std::uint64_t offset,
                                     std::span<std::uint8_t> out) override {
    std::size_t got = 0;
    while (got < out.size()) {
      const ssize_t n =
          ::pread(file, out.data() + got, out.size() - got, static_cast<off_t>(offset + got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return std::nullopt;
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    return got;
  }

  std::optional<std::uint64_t> file_length(FileHandle file) override {
    struct stat status {};
    if (fstat(file, &status) != 0 || status.st_size < 0) return std::nullopt;
    return static_cast<std::uint64_t>(status.st_size);
  }

  bool write_at(FileHandle file, std::uint64_t offset,
                std::span<const std::uint8_t> bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::pwrite(file, bytes.data() + done, bytes.size() - done,
                                 static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  bool close_file(FileHandle file) override { return ::close(file) == 0; }
};

}  // namespace

FileAccess& system_files() {
  static PosixFileAccess files;
  return files;
}

}  // namespace veldrix::platform
