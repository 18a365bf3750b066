// Running another program, and the scratch files that go with it: a private folder made and
// removed, the environment read, a program found on PATH, a folder's file found ignoring case, a
// small file read or written whole. What --play needs of the system to run an engine.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/outcome.hpp"

namespace veldrix::platform {

struct ProgramRun {
  std::string program;                 // the program's path
  std::vector<std::string> arguments;  // the words after the program's name
  std::string folder;                  // the working folder it starts in
  // Variables set, or replaced, on top of this process's own environment.
  std::vector<std::pair<std::string, std::string>> environment;
  std::string output_file;  // standard output goes here, a file made anew
  std::string error_file;   // standard error goes here
  std::chrono::milliseconds time_limit{0};
};

struct ProgramEnd {
  bool timed_out = false;  // the time limit passed, and the program and its children were ended
  int exit_code = 0;       // its exit status; a signal that ended it counts as 128 + the signal
};

// Runs the program with standard input empty, waits for it to end or for the time limit to pass,
// and gives back how it ended. Everything it starts is ended with it when the time runs out. Fails
// with open_failed and the system's message when it cannot be started.
Outcome<ProgramEnd> run_program(const ProgramRun& run);

// A new empty folder of this process's own inside the system's temporary folder, its name starting
// with prefix. Fails with open_failed and the system's message.
Outcome<std::string> make_private_folder(std::string_view prefix);

// Removes the folder and everything below it, following no link; quietly does what it can.
void remove_folder(const std::string& path);

// The variable's value; none when it is not set.
std::optional<std::string> environment_variable(const char* name);

// The separator of a list of folders in a variable such as PATH: ':', or ';' on Windows.
char folder_list_separator();

// folder joined to name by the system's separator.
std::string joined_path(std::string_view folder, std::string_view name);

// A program's file name: name, with ".exe" on Windows.
std::string program_file_name(std::string_view name);

// The path from the root that path names from the working folder; path itself when it cannot
// be told.
std::string absolute_path(const std::string& path);

// Makes the folder, its parent being there. Fails with open_failed and the system's message.
Outcome<void> make_folder(const std::string& path);

// Whether path names an existing regular file that this process may run.
bool is_program(const std::string& path);

// The regular file directly in folder whose name equals name ignoring ASCII case (the exact name
// first); none when folder holds none.
std::optional<std::string> file_in_folder(const std::string& folder, std::string_view name);

// A regular file's bytes, whole; none when it cannot be read or is longer than largest.
std::optional<std::string> read_small_file(const std::string& path, std::size_t largest);

// Makes the file anew with the bytes. Fails with write_failed and the system's message.
Outcome<void> write_new_file(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace veldrix::platform
