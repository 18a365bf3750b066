/*
 * Runs a program until it ends or its time is up, with its output sent to files, and does the
 * folder, path, environment and file work around that. run_program builds the command line and
 * environment block, opens three inheritable handles, starts the program suspended, puts it in a
 * job and only then lets it run. The folder and file functions stand alone, sharing joined_path to
 * build their paths. Failure messages come from the thread's last error, so last_error must be
 * called before clean-up can overwrite it.
 */
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "common/ascii_case.hpp"
#include "platform/process.hpp"
#include "platform/win32_error_text.hpp"

namespace veldrix::platform {

namespace {

RunFailure last_error(FailureKind kind) {
  return {kind, win32_error_text(GetLastError())};
}

// A word quoted as the C runtime splits a command line: in quotes when it holds a blank or a
// quote, 2n backslashes before a quote for n, a quote itself after a backslash.
void append_quoted(std::string& line, const std::string& word) {
  if (!line.empty()) line += ' ';
  // A word without blanks or quotes goes in as it is, since backslashes are literal unless a quote
  // follows them. An empty word must be quoted, or it would vanish from the argument list.
  if (!word.empty() && word.find_first_of(" \t\n\v\"") == std::string::npos) {
    line += word;
    return;
  }
  line += '"';
  std::size_t backslashes = 0;
  for (const char c : word) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      // Doubling keeps the backslashes already there, and the extra one makes the quote literal:
      // a\"b becomes "a\\\"b".
      line.append(backslashes * 2 + 1, '\\');
    } else {
      line.append(backslashes, '\\');
    }
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, '\\');
  line += '"';
}

// This process's environment with the run's variables set on top, as the block CreateProcess
// takes: NAME=VALUE entries, each ending in NUL, sorted ignoring case, and a NUL after the last.
std::string environment_block(const ProgramRun& run) {
  std::map<std::string, std::pair<std::string, std::string>> variables;
  if (char* block = GetEnvironmentStringsA()) {
    for (const char* entry = block; *entry != '\0'; entry += std::strlen(entry) + 1) {
      const std::string_view text(entry);
      // Entries such as "=C:=C:\" keep their leading '='.
      const std::size_t equals = text.find('=', 1);
      if (equals == std::string_view::npos) continue;
      const std::string name(text.substr(0, equals));
      // Keyed by the upper-cased name, so a run's PATH replaces an inherited Path instead of
      // standing beside it; the entry keeps the spelling set last. The map's order also gives the
      // sorting the block needs.
      variables[upper_cased(name)] = {name, std::string(text.substr(equals + 1))};
    }
    FreeEnvironmentStringsA(block);
  }
  for (const auto& [name, value] : run.environment) variables[upper_cased(name)] = {name, value};
  std::string block;
  for (const auto& [key, entry] : variables) {
    block += entry.first + "=" + entry.second;
    block += '\0';
  }
  block += '\0';
  return block;
}

HANDLE inheritable_file(const std::string& path, bool writing) {
  // TRUE makes the handle inheritable; without it the child could not use the handle as a standard
  // stream.
  SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};
  return CreateFileA(path.c_str(), writing ? GENERIC_WRITE : GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, &attributes,
                     writing ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

Outcome<ProgramEnd> run_program(const ProgramRun& run) {
  std::string command_line;
  append_quoted(command_line, run.program);
  for (const std::string& word : run.arguments) append_quoted(command_line, word);
  std::string environment = environment_block(run);

  // Reading from NUL meets end of file at once, so a program that reads its input does not wait
  // for a user.
  const HANDLE input = inheritable_file("NUL", false);
  const HANDLE output = inheritable_file(run.output_file, true);
  const HANDLE errors = inheritable_file(run.error_file, true);
  const auto close_all = [&] {
    for (const HANDLE handle : {input, output, errors}) {
      if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
  };
  if (input == INVALID_HANDLE_VALUE || output == INVALID_HANDLE_VALUE ||
      errors == INVALID_HANDLE_VALUE) {
    RunFailure failure = last_error(FailureKind::open_failed);
    close_all();
    return failure;
  }
  // A job holds the program and all it starts, so the time limit ends every one of them.
  const HANDLE job = CreateJobObjectA(nullptr, nullptr);
  if (job != nullptr) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    // Closing the job's last handle kills whatever is still in it. The job's own handle is not
    // inheritable, so the child cannot keep the job alive by holding a copy.
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = errors;
  PROCESS_INFORMATION process{};
  // The program starts suspended so that it can join the job before it runs; a child started
  // earlier would escape the job. Inheritance is on for the three stream handles, and the
  // environment is passed as narrow text because no Unicode flag is set.
  const BOOL started = CreateProcessA(run.program.c_str(), command_line.data(), nullptr, nullptr,
                                      TRUE, CREATE_NO_WINDOW | CREATE_SUSPENDED, environment.data(),
                                      run.folder.c_str(), &startup, &process);
  if (!started) {
    RunFailure failure = last_error(FailureKind::open_failed);
    close_all();
    if (job != nullptr) CloseHandle(job);
    return failure;
  }
  // The child has its own copies by now, so this process need not keep the files open during the
  // wait.
  close_all();
  if (job != nullptr) AssignProcessToJobObject(job, process.hProcess);
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);

  ProgramEnd end;
  // A negative limit counts as 0, which only checks whether the program has already ended; 0 does
  // not mean unlimited.
  const auto limit = std::max<long long>(0, run.time_limit.count());
  // INFINITE is the largest DWORD and would wait for ever, so longer limits are cut to one
  // millisecond less, about 49.7 days.
  const DWORD waited = WaitForSingleObject(
      process.hProcess, limit >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(limit));
  if (waited == WAIT_TIMEOUT) {
    if (job != nullptr) TerminateJobObject(job, 1);
    // Ends the program itself even where no job could be made. Termination is only requested here,
    // so the wait below lets it finish before the caller touches the output files.
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
    end.timed_out = true;
    end.exit_code = 1;
  } else {
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    end.exit_code = static_cast<int>(code);
  }
  CloseHandle(process.hProcess);
  // Whatever the program left running goes with the job.
  if (job != nullptr) CloseHandle(job);
  return end;
}

Outcome<std::string> make_private_folder(std::string_view prefix) {
  char temporary[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof temporary, temporary);
  if (length == 0 || length > MAX_PATH) return last_error(FailureKind::open_failed);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    // The attempt number changes the name after a clash: if 5000 is taken, 5001 is tried next.
    // CreateDirectoryA refuses an existing name, so success means this call made the folder.
    const unsigned long long stamp = GetTickCount64() + attempt;
    const std::string path = joined_path(
        temporary, std::string(prefix) + std::to_string(GetCurrentProcessId()) + "-" +
                       std::to_string(GetCurrentThreadId()) + "-" + std::to_string(stamp));
    if (CreateDirectoryA(path.c_str(), nullptr)) return path;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return last_error(FailureKind::open_failed);
  }
  return RunFailure{FailureKind::open_failed, "File exists"};
}

void remove_folder(const std::string& path) {
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA(joined_path(path, "*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string_view name(found.cFileName);
      if (name == "." || name == "..") continue;
      const std::string below = joined_path(path, name);
      const bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      const bool link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
      if (folder && !link) {
        remove_folder(below);
      } else if (folder) {
        // Removes the link itself and leaves its target's contents alone.
        RemoveDirectoryA(below.c_str());
      } else {
        // DeleteFileA refuses a read-only file, so that attribute is cleared first.
        SetFileAttributesA(below.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(below.c_str());
      }
    } while (FindNextFileA(search, &found));
    // The search must be closed before the folder is removed, as its open handle can hold the
    // folder in place.
    FindClose(search);
  }
  RemoveDirectoryA(path.c_str());
}

std::optional<std::string> environment_variable(const char* name) {
  const DWORD needed = GetEnvironmentVariableA(name, nullptr, 0);
  // The size counts the closing NUL, so a variable set to nothing gives 1 and comes back as an
  // empty string, not as none. The second call returns the length without the NUL: for abc, 4 and
  // then 3.
  if (needed == 0) return std::nullopt;
  std::string value(needed, '\0');
  const DWORD length = GetEnvironmentVariableA(name, value.data(), needed);
  value.resize(length);
  return value;
}

char folder_list_separator() {
  return ';';
}

std::string joined_path(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  path += name;
  return path;
}

std::string program_file_name(std::string_view name) {
  return std::string(name) + ".exe";
}

std::string absolute_path(const std::string& path) {
  char full[MAX_PATH + 1];
  const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  // A result too long for the buffer is reported as the size needed, above MAX_PATH, and the path
  // is returned unchanged.
  if (length == 0 || length > MAX_PATH) return path;
  return std::string(full, length);
}

Outcome<void> make_folder(const std::string& path) {
  if (!CreateDirectoryA(path.c_str(), nullptr)) return last_error(FailureKind::open_failed);
  return {};
}

bool is_program(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::optional<std::string> file_in_folder(const std::string& folder, std::string_view name) {
  // The file system matches names ignoring case.
  if (name.empty() || name.find_first_of("/\\*?") != std::string_view::npos) return std::nullopt;
  // Separators and wildcards were refused above, so a name cannot step into another folder by a
  // separator or act as a pattern. The returned path keeps the caller's spelling of the name.
  const std::string path = joined_path(folder, name);
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return std::nullopt;
  }
  return path;
}

std::optional<std::string> read_small_file(const std::string& path, std::size_t largest) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes;
  char buffer[8192];
  for (;;) {
    DWORD got = 0;
    // Checked before appending, so bytes never grows past largest. With largest 10000, reads of
    // 8192 and 1808 pass, while 8192 and 1809 give none. An empty file gives an empty string.
    if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr) || bytes.size() + got > largest) {
      CloseHandle(file);
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.append(buffer, got);
  }
  CloseHandle(file);
  return bytes;
}

Outcome<void> write_new_file(const std::string& path, std::span<const std::uint8_t> bytes) {
  // CREATE_NEW fails if the name is taken, so nothing is overwritten, and share mode 0 keeps
  // others from opening the file during the write.
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return last_error(FailureKind::write_failed);
  std::size_t done = 0;
  while (done < bytes.size()) {
    // Pieces of at most 1 MiB keep the count within a DWORD; 2.5 MiB is asked for as 1, 1 and 0.5
    // when each write is complete.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
    DWORD wrote = 0;
    if (!WriteFile(file, bytes.data() + done, chunk, &wrote, nullptr)) {
      RunFailure failure = last_error(FailureKind::write_failed);
      CloseHandle(file);
      return failure;
    }
    done += wrote;
  }
  if (!CloseHandle(file)) return last_error(FailureKind::write_failed);
  return {};
}

}  // namespace veldrix::platform
