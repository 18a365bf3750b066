// One open file, owning its handle: read and written at offsets, locked, and closed by its
// destructor when close() was not called. Each system's file gives every failure back as a
// RunFailure of the operation's kind with the operating system's message, so its callers hold no
// error codes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "common/outcome.hpp"

namespace veldrix::platform {

struct FileName;

class OpenFile {
 public:
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  // Closes the file, quietly, unless close() did.
  virtual ~OpenFile() = default;

  // Fills out from offset, short reads retried, within the length measured at the open (the
  // caller reads nothing past it). A file that ends early fails with file_changed, so that no
  // byte is made up; a file that grew is caught by close(). Fails with read_failed.
  Outcome<void> read_at(std::uint64_t offset, std::span<std::uint8_t> out);
  // The file's length in bytes; the system's files give the length their open measured, once.
  // Fails with length_failed.
  virtual Outcome<std::uint64_t> length() = 0;
  // Writes all the bytes at offset. Fails with write_failed.
  virtual Outcome<void> write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;
  // Takes the exclusive lock of a file opened for reading and writing, waiting while another
  // run holds it; closing the file releases it. Readers that take no lock are never held up.
  // Fails with lock_failed.
  virtual Outcome<void> lock() = 0;
  // Closes the file; nothing may be called on it after. Fails with close_failed, the handle
  // being released all the same, so the destructor leaves it alone; the system's files fail
  // with file_changed when the file's length is no longer the one measured at the open.
  virtual Outcome<void> close() = 0;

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
  // Reads up to out.size() bytes at offset; gives how many existed (fewer at the end of file).
  // Fails with read_failed.
  virtual Outcome<std::size_t> read_up_to(std::uint64_t offset, std::span<std::uint8_t> out) = 0;

  bool by_bare_name_ = false;
  std::string other_spelling_;
};

}  // namespace veldrix::platform
