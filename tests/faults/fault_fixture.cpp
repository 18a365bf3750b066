#include "fault_fixture.hpp"

#include <stdexcept>

#include "e2e/process.hpp"

namespace veldrix::testing {

namespace fs = std::filesystem;

const std::string& usage_screen() {
  static const std::string screen = [] {
    const RunResult help = run_veldrix({"/?"});
    if (help.status != 0) throw std::runtime_error("the usage screen did not end with status 0");
    return help.output;
  }();
  return screen;
}

std::string trap_output(std::string_view file_name) {
  return "Error: Could Not Open File: " + std::string(file_name) + "\r\n\r\n" + usage_screen();
}

FolderContents folder_contents(const fs::path& folder) {
  FolderContents contents;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    contents[name] = entry.is_symlink() ? "-> " + fs::read_symlink(entry.path()).string()
                                        : read_file(entry.path());
  }
  return contents;
}

std::string header_text(std::initializer_list<int> bytes) {
  std::string header;
  for (const int byte : bytes) header += static_cast<char>(byte);
  return header;
}

}  // namespace veldrix::testing
