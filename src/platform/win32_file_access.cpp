#include <windows.h>

#include <vector>

#include "platform/system_files.hpp"

namespace veldrix::platform {

namespace {

// The largest piece handed to one ReadFile or WriteFile call.
constexpr std::size_t largest_transfer = 0x10000000;

OVERLAPPED at_offset(std::uint64_t offset) {
  OVERLAPPED position{};
  position.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  position.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return position;
}

DWORD transfer_size(std::size_t left) {
  return static_cast<DWORD>(left < largest_transfer ? left : largest_transfer);
}

// Only a regular disk file will do: a directory, pipe or character device (NUL, CON, a port)
// fails like a missing file, before anything is read from it. A read-only file is never opened
// for writing, also where the file system would let its owner write it (Wine run as root).
bool is_usable_file(HANDLE handle, OpenMode mode) {
  if (GetFileType(handle) != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileInformationByHandle(handle, &information) == 0) return false;
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
  return mode == OpenMode::read_only ||
         (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0;
}

// The name is matched ignoring case by the file system itself. Other readers may open the file
// alongside; while it is open for writing, nobody else may write to it.
HANDLE open_regular_file(const std::string& name, OpenMode mode) {
  const bool writing = mode == OpenMode::read_write;
  const DWORD access = writing ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  const DWORD sharing = writing ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE;
  const HANDLE handle = CreateFileA(name.c_str(), access, sharing, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;
  if (!is_usable_file(handle, mode)) {
    CloseHandle(handle);
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}

// The interface's file handles are small integers: indexes into a table of the open HANDLEs.
class Win32FileAccess final : public FileAccess {
 public:
  std::optional<FileHandle> open_file(const std::string& name, OpenMode mode) override {
    const HANDLE handle = open_regular_file(name, mode);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    for (std::size_t slot = 0; slot < open_.size(); ++slot) {
      if (open_[slot] == INVALID_HANDLE_VALUE) {
        open_[slot] = handle;
        return static_cast<FileHandle>(slot);
      }
    }
    open_.push_back(handle);
    return static_cast<FileHandle>(open_.size() - 1);
  }

  std::optional<std::size_t> read_at(FileHandle file, std::uint64_t offset,
                                     std::span<std::uint8_t> out) override {
    const HANDLE handle = handle_of(file);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    std::size_t got = 0;
    while (got < out.size()) {
      OVERLAPPED position = at_offset(offset + got);
      DWORD n = 0;
      if (ReadFile(handle, out.data() + got, transfer_size(out.size() - got), &n, &position) == 0) {
        if (GetLastError() == ERROR_HANDLE_EOF) break;
        return std::nullopt;
      }
      if (n == 0) break;
      got += n;
    }
    return got;
  }

  std::optional<std::uint64_t> file_length(FileHandle file) override {
    const HANDLE handle = handle_of(file);
    LARGE_INTEGER size{};
    if (handle == INVALID_HANDLE_VALUE || GetFileSizeEx(handle, &size) == 0 || size.QuadPart < 0) {
      return std::nullopt;
    }
    return static_cast<std::uint64_t>(size.QuadPart);
  }

  bool write_at(FileHandle file, std::uint64_t offset,
                std::span<const std::uint8_t> bytes) override {
    const HANDLE handle = handle_of(file);
    if (handle == INVALID_HANDLE_VALUE) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
      OVERLAPPED position = at_offset(offset + done);
      DWORD n = 0;
      if (WriteFile(handle, bytes.data() + done, transfer_size(bytes.size() - done), &n,
                    &position) == 0 ||
          n == 0) {
        return false;
      }
      done += n;
    }
    return true;
  }

  bool close_file(FileHandle file) override {
    const HANDLE handle = handle_of(file);
    if (handle == INVALID_HANDLE_VALUE) return false;
    open_[static_cast<std::size_t>(file)] = INVALID_HANDLE_VALUE;
    return CloseHandle(handle) != 0;
  }

 private:
  HANDLE handle_of(FileHandle file) const {
    if (file < 0 || static_cast<std::size_t>(file) >= open_.size()) return INVALID_HANDLE_VALUE;
    return open_[static_cast<std::size_t>(file)];
  }

  std::vector<HANDLE> open_;
};

}  // namespace

FileAccess& system_files() {
  static Win32FileAccess files;
  return files;
}

}  // namespace veldrix::platform
