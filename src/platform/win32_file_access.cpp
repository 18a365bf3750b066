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
Outcome<OpenedFile> open_regular_file(const std::wstring& name, OpenMode mode, bool& not_found) {
  not_found = false;
  const bool writing = mode == OpenMode::read_write;
  const DWORD access = writing ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  const HANDLE handle = CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    not_found = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    // A folder cannot be opened as a file: tell it by its attributes.
    const DWORD attributes = GetFileAttributesW(name.c_str());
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

// A narrow name (the program's code page, as the A functions take it) as the W functions take it.
std::wstring wide_name(std::string_view name) {
  const int size = static_cast<int>(name.size());
  const int wide_size = MultiByteToWideChar(CP_ACP, 0, name.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(wide_size > 0 ? wide_size : 0), L'\0');
  if (wide_size > 0) MultiByteToWideChar(CP_ACP, 0, name.data(), size, wide.data(), wide_size);
  return wide;
}

std::string narrow_name(std::wstring_view name) {
  const int size = static_cast<int>(name.size());
  const int narrow_size =
      WideCharToMultiByte(CP_ACP, 0, name.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(narrow_size > 0 ? narrow_size : 0), '\0');
  if (narrow_size > 0) {
    WideCharToMultiByte(CP_ACP, 0, name.data(), size, narrow.data(), narrow_size, nullptr, nullptr);
  }
  return narrow;
}

Outcome<OpenedFile> open_regular_file(const std::string& name, OpenMode mode, bool& not_found) {
  return open_regular_file(wide_name(name), mode, not_found);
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

  // A file whose length is no longer the one measured at the open changed while it was read.
  Outcome<void> close() override {
    LARGE_INTEGER size{};
    const bool measured = GetFileSizeEx(handle_, &size) != 0;
    const DWORD measure_error = GetLastError();
    if (CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) == 0) {
      return last_error(FailureKind::close_failed);
    }
    if (!measured) return RunFailure{FailureKind::length_failed, win32_error_text(measure_error)};
    if (static_cast<std::uint64_t>(size.QuadPart) != length_) {
      return RunFailure{FailureKind::file_changed};
    }
    return {};
  }

  HANDLE handle_;
  std::uint64_t length_;
};

// The long-path form of a folder's or file's name: absolute, with "\\?\" before it, so that no
// MAX_PATH stands in the way of a walk however deep.
std::wstring long_path(const std::string& name) {
  const std::wstring wide = wide_name(name);
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return wide;
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  full.resize(length);
  if (full.starts_with(L"\\\\?\\")) return full;
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// One entry of a folder as the walk sorts it: a folder's name followed by '/', so that sorting each
// folder's entries gives the byte order of the full paths.
struct FolderEntry {
  std::string key;
  std::wstring name;
  bool folder = false;
};

// A folder the walk is in: its entries, sorted, the next one to take, and its long path.
struct WalkFrame {
  std::vector<FolderEntry> entries;
  std::size_t next = 0;
  std::size_t path_length = 0;  // of the walk's path up to and with this folder's '/'
  std::wstring long_path;       // ending in a backslash
};

// The entries of the folder at its long path, sorted; gives the error code of a listing that
// failed, else 0. Reparse points (links, junctions) are never entered, so no walk can loop;
// devices are left out.
DWORD read_folder(WalkFrame& frame) {
  WIN32_FIND_DATAW entry{};
  const HANDLE search = FindFirstFileExW((frame.long_path + L"*").c_str(), FindExInfoBasic, &entry,
                                         FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES ? 0 : error;
  }
  DWORD error = 0;
  do {
    const std::wstring_view name(entry.cFileName);
    if (name == L"." || name == L"..") continue;
    const DWORD attributes = entry.dwFileAttributes;
    FolderEntry found{narrow_name(name), std::wstring(name)};
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) continue;
      found.folder = true;
      found.key += '/';
    } else if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
      continue;
    }
    frame.entries.push_back(std::move(found));
  } while (FindNextFileW(search, &entry) != 0);
  if (GetLastError() != ERROR_NO_MORE_FILES) error = GetLastError();
  FindClose(search);
  if (error != 0) {
    frame.entries.clear();
    return error;
  }
  std::sort(frame.entries.begin(), frame.entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.key < b.key; });
  return 0;
}

// A file the walk found, opened by its long path; or the failure of a folder that could not be
// listed.
class Win32FileToOpen final : public FileToOpen {
 public:
  Win32FileToOpen(std::wstring long_path, std::string path,
                  std::optional<RunFailure> listing_failure)
      : long_path_(std::move(long_path)),
        path_(std::move(path)),
        listing_failure_(std::move(listing_failure)) {}

  Outcome<std::unique_ptr<OpenFile>> open() override;
  const std::string& path() const override { return path_; }

 private:
  std::wstring long_path_;
  std::string path_;
  std::optional<RunFailure> listing_failure_;
};

// The entry handed to the walk's caller: a file, or a folder that could not be listed.
class Win32FoundEntry final : public FoundEntry {
 public:
  Win32FoundEntry(std::string path, std::optional<RunFailure> listing_failure,
                  std::wstring long_path)
      : FoundEntry(std::move(path), std::move(listing_failure)), long_path_(std::move(long_path)) {}

  std::unique_ptr<FileToOpen> file_to_open() override {
    return std::make_unique<Win32FileToOpen>(long_path_, path(), listing_failure());
  }

 private:
  std::wstring long_path_;
};

// A walk of one folder named by the user, one folder listed at a time.
class FolderWalk {
 public:
  FolderWalk(std::string path, const FoundVisitor& visit) : path_(std::move(path)), visit_(visit) {}

  WalkEnd walk() {
    const std::string named = path_;
    const bool separated = path_.ends_with('/') || path_.ends_with('\\');
    if (!separated) path_ += '/';
    std::wstring top = long_path(named);
    if (!top.ends_with(L'\\')) top += L'\\';
    if (!enter(std::move(top))) return WalkEnd::stopped;
    while (!frames_.empty()) {
      WalkFrame& frame = frames_.back();
      if (frame.next == frame.entries.size()) {
        frames_.pop_back();
        continue;
      }
      const FolderEntry& entry = frame.entries[frame.next++];
      path_.resize(frame.path_length);
      path_ += std::string_view(entry.key).substr(0, entry.key.size() - (entry.folder ? 1 : 0));
      std::wstring entry_path = frame.long_path + entry.name;
      if (!entry.folder) {
        Win32FoundEntry found(path_, std::nullopt, std::move(entry_path));
        if (!visit_(found)) return WalkEnd::stopped;
        continue;
      }
      path_ += '/';
      if (!enter(std::move(entry_path) + L'\\')) return WalkEnd::stopped;
    }
    return WalkEnd::walked;
  }

 private:
  // A new frame for the folder at long_path, whose path with its '/' is path_; a folder that
  // cannot be listed is told. False when the caller stopped the walk.
  bool enter(std::wstring long_path) {
    WalkFrame frame;
    frame.path_length = path_.size();
    frame.long_path = std::move(long_path);
    if (const DWORD error = read_folder(frame); error != 0) {
      path_.pop_back();
      Win32FoundEntry found(path_, RunFailure{FailureKind::list_failed, win32_error_text(error)},
                            {});
      return visit_(found);
    }
    frames_.push_back(std::move(frame));
    return true;
  }

  std::string path_;
  const FoundVisitor& visit_;
  std::vector<WalkFrame> frames_;
};

Outcome<std::unique_ptr<OpenFile>> Win32FileToOpen::open() {
  if (listing_failure_) return *listing_failure_;
  bool not_found = false;
  Outcome<OpenedFile> opened = open_regular_file(long_path_, OpenMode::read_only, not_found);
  if (!opened) {
    RunFailure failure = std::move(opened).failure();
    failure.found_name = path_;
    return failure;
  }
  return std::make_unique<Win32OpenFile>(*opened);
}

class Win32FileAccess final : public FileAccess {
  WalkEnd walk_folder(const std::string& path, const FoundVisitor& visit) override {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      return WalkEnd::no_folder;
    }
    return FolderWalk(path, visit).walk();
  }

  bool is_regular_file(const std::string& name) override {
    const DWORD attributes = GetFileAttributesA(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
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
    if (!opened) {
      RunFailure failure = std::move(opened).failure();
      if (!not_found) failure.found_name = by_bare_name ? name.bare : name.typed;
      return failure;
    }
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
