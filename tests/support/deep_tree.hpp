// A chain of folders named "d" too deep for any path to name its bottom (past PATH_MAX), made and
// removed folder by folder relative to the one above or below.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace veldrix::testing {

// Makes top/d/d/.../d, depth folders, with a file of bytes named file at the bottom; gives the
// bottom file's path, or "" when it could not be made.
inline std::string make_deep_tree(const std::filesystem::path& top, int depth,
                                  const std::string& file, const std::string& bytes) {
  int folder = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::string path = top.string() + "/";
  for (int level = 0; level < depth && folder >= 0; ++level) {
    const int inner = mkdirat(folder, "d", 0755) == 0
                          ? openat(folder, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                          : -1;
    ::close(folder);
    folder = inner;
    path += "d/";
  }
  if (folder < 0) return "";
  const int out = openat(folder, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const bool written =
      out >= 0 && ::write(out, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  if (out >= 0) ::close(out);
  ::close(folder);
  return written ? path + file : "";
}

// Removes the chain below top made by make_deep_tree, from the bottom up.
inline void remove_deep_tree(const std::filesystem::path& top, const std::string& file) {
  int folder = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int depth = 0;
  while (folder >= 0) {
    const int inner = openat(folder, "d", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner < 0) break;
    ::close(folder);
    folder = inner;
    ++depth;
  }
  if (folder < 0) return;
  unlinkat(folder, file.c_str(), 0);
  for (; depth > 0; --depth) {
    const int parent = openat(folder, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(folder);
    folder = parent;
    if (folder < 0 || unlinkat(folder, "d", AT_REMOVEDIR) != 0) break;
  }
  if (folder >= 0) ::close(folder);
}

}  // namespace veldrix::testing
