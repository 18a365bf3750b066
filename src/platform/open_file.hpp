// One open file, owning its handle: read and written at offsets, locked, and closed by its
// destructor when close() was not called. Every failure comes back as a RunFailure of its kind
// with the operating system's message, so its callers hold no error codes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "common/outcome.hpp"
#include "platform/file_result.hpp"

namespace veldrix::platform {

struct FileName;

class OpenFile {
 public:
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  // Closes the file, quietly, unless close() did.
  virtual ~OpenFile() = default;

  // Fills out from offset; bytes past the end of the file read as 0. Fails with read_failed.
  Outcome<void> read_at(std::uint64_t offset, std::span<std::uint8_t> out);
  // The file's length in bytes; the system's files give the length their open measured, once.
  // Fails with length_failed.
  Outcome<std::uint64_t> length();
  // Writes all the bytes at offset. Fails with write_failed.
  Outcome<void> write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes);
  // Takes the exclusive lock of a file opened for reading and writing, waiting while another
  // run holds it; closing the file releases it. Readers that take no lock are never held up.
  // Fails with lock_failed.
  Outcome<void> lock();
  // Closes the file; nothing may be called on it after. Fails with close_failed, the handle
  // being released all the same.
  Outcome<void> close();

  // Whether the file was found by the bare name, the one without the appended ".LMP".
  bool opened_by_bare_name() const { return by_bare_name_; }
  void set_opened_by_bare_name() { by_bare_name_ = true; }
  // The spelling of name that found the file: as typed, the bare name, or the one the file access
  // told (upper-cased, or as stored when matched ignoring case).
  const std::string& found_as(const FileName& name) const;
  void set_found_by_other_spelling(std::string spelling) { other_spelling_ = std::move(spelling); }

 protected:
  OpenFile() = default;

 private:
  // What each system does, giving the operating system's message on failure.
  // Reads up to out.size() bytes at offset; gives how many existed (fewer at the end of file).
  virtual FileResult<std::size_t> read_up_to(std::uint64_t offset, std::span<std::uint8_t> out) = 0;
  virtual FileResult<std::uint64_t> file_length() = 0;
  virtual FileStatus write_all(std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;
  virtual FileStatus lock_whole_file() = 0;
  // Releases the handle, so the destructor leaves it alone.
  virtual FileStatus close_handle() = 0;

  bool by_bare_name_ = false;
  std::string other_spelling_;
};

}  // namespace veldrix::platform
