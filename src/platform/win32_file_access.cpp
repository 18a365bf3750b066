#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/system_files.hpp"
#include "platform/win32_error_text.hpp"
#include "platform/win32_transfer_size.hpp"

namespace veldrix::platform {

namespace {

// The lock is one byte far past any data a demo holds. Windows' byte-range locks are mandatory:
// a lock over the data would make the report's read of another run fail while this run holds
// it. Every run that locks takes this same byte, so runs wait for each other and readers never.
constexpr std::uint64_t lock_offset = 0x7FFFFFFFFFFFFFFEull;

OVERLAPPED at_offset(std::uint64_t offset) {
  OVERLAPPED position{};
  position.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  position.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return position;
}

std::string last_error_text() {
  return win32_error_text(GetLastError());
}

RunFailure last_error(FailureKind kind) {
  return {kind, last_error_text()};
}

// A regular file open: its handle, and its length when it was opened.
struct OpenedFile {
  HANDLE handle;
  std::uint64_t length;
};

// Only a regular disk file will do: a directory, pipe or character device (NUL, CON, a port)
// is refused before anything is read from it. A read-only file is never opened for writing,
// also where the file system would let its owner write it (Wine run as root). Gives the reason
// for a refusal, empty when the file will do, and the file's length.
std::string refusal_of(HANDLE handle, OpenMode mode, std::uint64_t& length) {
  if (GetFileType(handle) != FILE_TYPE_DISK) return not_regular_file_text;
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileInformationByHandle(handle, &information) == 0) return last_error_text();
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "Is a directory";
  if (mode == OpenMode::read_write &&
      (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return "Permission denied";
  }
  length = std::uint64_t{information.nFileSizeHigh} << 32 | information.nFileSizeLow;
  return {};
}

// The name is matched ignoring case by the file system itself, so it is opened as typed. Other
// runs may open the file alongside, for reading and for writing: a rewrite takes the lock.
// not_found tells whether nothing stands at name.
Outcome<OpenedFile> open_regular_file(const std::string& name, OpenMode mode, bool& not_found) {
  not_found = false;
  const bool writing = mode == OpenMode::read_write;
  const DWORD access = writing ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  const HANDLE handle = CreateFileA(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    not_found = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    // A folder cannot be opened as a file: tell it by its attributes.
    const DWORD attributes = GetFileAttributesA(name.c_str());
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return RunFailure{FailureKind::open_failed, "Is a directory"};
    }
    return RunFailure{FailureKind::open_failed, win32_error_text(error)};
  }
  std::uint64_t length = 0;
  std::string refusal = refusal_of(handle, mode, length);
  if (!refusal.empty()) {
    CloseHandle(handle);
    return RunFailure{FailureKind::open_failed, std::move(refusal)};
  }
  return OpenedFile{handle, length};
}

// The file's HANDLE, closed by the destructor unless close did. Its length is the one the
// open found: no run of this tool changes a demo's length, so a run that takes the lock after the
// open reads the same length under it.
class Win32OpenFile final : public OpenFile {
 public:
  explicit Win32OpenFile(OpenedFile opened) : handle_(opened.handle), length_(opened.length) {}
  ~Win32OpenFile() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }

 private:
  Outcome<std::size_t> read_up_to(std::uint64_t offset, std::span<std::uint8_t> out) override {
    std::size_t got = 0;
    while (got < out.size()) {
      OVERLAPPED position = at_offset(offset + got);
      DWORD n = 0;
      if (ReadFile(handle_, out.data() + got, transfer_size(out.size() - got), &n, &position) ==
          0) {
        if (GetLastError() == ERROR_HANDLE_EOF) break;
        return last_error(FailureKind::read_failed);
      }
      if (n == 0) break;
      got += n;
    }
    return got;
  }

  Outcome<std::uint64_t> length() override { return length_; }

  Outcome<void> write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      OVERLAPPED position = at_offset(offset + done);
      DWORD n = 0;
      if (WriteFile(handle_, bytes.data() + done, transfer_size(bytes.size() - done), &n,
                    &position) == 0) {
        return last_error(FailureKind::write_failed);
      }
      if (n == 0) return RunFailure{FailureKind::write_failed, win32_error_text(ERROR_WRITE_FAULT)};
      done += n;
    }
    return {};
  }

  // Waits for the lock byte; closing the handle releases it.
  Outcome<void> lock() override {
    OVERLAPPED position = at_offset(lock_offset);
    if (LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &position) == 0) {
      return last_error(FailureKind::lock_failed);
    }
    return {};
  }

  Outcome<void> close() override {
    if (CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) == 0) {
      return last_error(FailureKind::close_failed);
    }
    return {};
  }

  HANDLE handle_;
  std::uint64_t length_;
};

// The files below directory, which ends in a separator, added to files in no order. Reparse
// points (links, junctions) are never entered, so no listing can loop.
void collect_files(const std::string& directory, std::vector<std::string>& files) {
  WIN32_FIND_DATAA entry{};
  const HANDLE search = FindFirstFileA((directory + "*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  std::vector<std::string> folders;
  do {
    const std::string_view name(entry.cFileName);
    if (name == "." || name == "..") continue;
    const DWORD attributes = entry.dwFileAttributes;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        folders.push_back(directory + std::string(name) + '/');
      }
    } else if ((attributes & FILE_ATTRIBUTE_DEVICE) == 0) {
      files.push_back(directory + std::string(name));
    }
  } while (FindNextFileA(search, &entry) != 0);
  FindClose(search);
  for (const std::string& folder : folders) collect_files(folder, files);
}

class Win32FileAccess final : public FileAccess {
  std::optional<std::vector<std::string>> files_in(const std::string& path) override {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      return std::nullopt;
    }
    std::vector<std::string> files;
    const bool separated = path.ends_with('/') || path.ends_with('\\');
    collect_files(separated ? path : path + '/', files);
    std::sort(files.begin(), files.end());
    return files;
  }

  Outcome<std::unique_ptr<OpenFile>> open_file(const FileName& name, OpenMode mode) override {
    bool not_found = false;
    Outcome<OpenedFile> opened = open_regular_file(name.typed, mode, not_found);
    bool by_bare_name = false;
    if (not_found && !name.bare.empty()) {
      Outcome<OpenedFile> bare = open_regular_file(name.bare, mode, not_found);
      if (!not_found) {
        opened = std::move(bare);
        by_bare_name = true;
      }
    }
    if (!opened) return std::move(opened).failure();
    auto file = std::make_unique<Win32OpenFile>(*opened);
    if (by_bare_name) file->set_opened_by_bare_name();
    return file;
  }
};

}  // namespace

FileAccess& system_files() {
  static Win32FileAccess files;
  return files;
}

}  // namespace veldrix::platform
