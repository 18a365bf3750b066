#include "app/driver.hpp"

#include <new>
#include <string>

#include "app/command_line.hpp"
#include "app/run_end.hpp"
#include "app/usage_screen.hpp"
#include "common/run_failure.hpp"
#include "console/report.hpp"
#include "demo/header_reading.hpp"
#include "demo/header_rewrite.hpp"

namespace veldrix::app {

namespace {

using console::PrintEnding;

// The steps of a run that reaches its report; the usage screen and the trap end a run through
// end_run instead.
void run_steps(std::string_view command_tail, std::string& file_name_text,
               console::ConsoleWriter& console, platform::FileAccess& files) {
  const RunOptions options = interpret_command_tail(command_tail, file_name_text, console);
  demo::check_demo_file(files, options.file_name);
  demo::RewriteResult rewrite;
  if (options.warp_requested || options.view_requested) {
    demo::RewriteRequest request;
    if (options.warp_requested) request.new_map = options.warp_level;
    request.move_viewer = options.view_requested;
    rewrite = demo::rewrite_demo_header(files, options.file_name, request);
  }
  const demo::DemoHeader header = demo::read_demo_header(files, options.file_name);
  console::print_report(console,
                        {options.file_name, options.warp_requested, options.view_requested}, header,
                        rewrite);
  print_trailer(console);
}

// The failure trap: the same message whatever failed, then the usage screen.
[[noreturn]] void trap_failure(const std::string& file_name_text, console::ConsoleWriter& console) {
  console.print_text("Error: Could Not Open File: " + file_name_text + "\r", PrintEnding::end_line);
  show_usage(console, exit_failure);
}

// A failure the trap does not take: its message and where it happened.
int report_untrapped_failure(console::ConsoleWriter& console, std::string_view message) {
  console.print_text("", PrintEnding::end_line);
  console.print_text(std::string(message) + " in module " + std::string(program_name),
                     PrintEnding::end_line);
  console.flush();
  return exit_failure;
}

}  // namespace

int run(std::string_view command_tail, console::ConsoleWriter& console,
        platform::FileAccess& files) {
  std::string file_name_text;
  try {
    try {
      run_steps(command_tail, file_name_text, console, files);
      console.flush();
      return exit_success;
    } catch (const RunFailure&) {
      trap_failure(file_name_text, console);
    }
  } catch (const RunEnd& end) {
    console.flush();
    return end.status;
  } catch (const std::bad_alloc&) {
    return report_untrapped_failure(console, "Out of memory");
  } catch (...) {
    return report_untrapped_failure(console, "Internal error");
  }
}

}  // namespace veldrix::app
