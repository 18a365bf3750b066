#include "app/driver.hpp"
#include "console/console_writer.hpp"
#include "platform/command_arguments.hpp"
#include "platform/console_device.hpp"
#include "platform/system_files.hpp"
#include "platform/usable_cores.hpp"

namespace {

class StandardOutput final : public veldrix::console::ByteSink {
 public:
  std::optional<std::string> write(std::string_view bytes) override {
    return veldrix::platform::write_standard_output(bytes);
  }
};

class StandardError final : public veldrix::console::ByteSink {
 public:
  std::optional<std::string> write(std::string_view bytes) override {
    veldrix::platform::write_standard_error(bytes);
    return std::nullopt;
  }
};

}  // namespace

int main(int argc, char** argv) {
  using namespace veldrix;
  platform::prepare_output();
  const platform::ConsoleSetup setup = platform::detect_console();
  StandardOutput output;
  StandardError errors;
  console::ConsoleWriter console(
      setup.is_terminal ? console::Destination::screen : console::Destination::stream, setup.width,
      output);
  return app::run_arguments(platform::command_arguments(argc, argv), console,
                            platform::system_files(), errors, &platform::usable_cores);
}
