/*
 * Connects a run to the platform: output is prepared, the console is examined, and the driver gets
 * a writer shaped to it along with the system's files and limits. Two sinks carry the bytes out,
 * one for the writer and one for diagnostics. The driver's status becomes the exit status, except
 * the one for a reader that has gone, which the platform layer turns into its own ending.
 */
#include <utility>

#include "app/driver.hpp"
#include "app/run_end.hpp"
#include "console/console_writer.hpp"
#include "platform/command_arguments.hpp"
#include "platform/console_device.hpp"
#include "platform/open_files_limit.hpp"
#include "platform/system_files.hpp"
#include "platform/usable_cores.hpp"

namespace {

class StandardOutput final : public veldrix::console::ByteSink {
 public:
  std::optional<veldrix::console::WriteFailure> write(std::string_view bytes) override {
    std::optional<veldrix::platform::OutputFailure> failure =
        veldrix::platform::write_standard_output(bytes);
    if (!failure) return std::nullopt;
    return veldrix::console::WriteFailure{std::move(failure->reason), failure->reader_gone};
  }
};

class StandardError final : public veldrix::console::ByteSink {
 public:
  // Reports success whatever became of the write, as there is no further stream to tell a failure
  // on.
  std::optional<veldrix::console::WriteFailure> write(std::string_view bytes) override {
    veldrix::platform::write_standard_error(bytes);
    return std::nullopt;
  }
};

}  // namespace

int main(int argc, char** argv) {
  using namespace veldrix;
  platform::prepare_output();
  const platform::ConsoleSetup setup = platform::detect_console();
  // Declared before the writer, so the sinks are destroyed after it.
  StandardOutput output;
  StandardError errors;
  console::ConsoleWriter console(
      setup.is_terminal ? console::Destination::screen : console::Destination::stream, setup.width,
      output);
  const int status =
      app::run_arguments(platform::command_arguments(argc, argv), console, platform::system_files(),
                         errors, &platform::usable_cores, &platform::open_files_allowed);
  if (status == app::exit_reader_gone) return platform::end_for_reader_gone();
  return status;
}
