#include "app/input_form.hpp"

#include "common/ascii_case.hpp"

namespace veldrix::app {

std::optional<InputRequest> read_input_form(std::span<const std::string> arguments) {
  if (arguments.empty() || !arguments.front().starts_with("--")) return std::nullopt;
  const std::string first = upper_cased(arguments.front());
  if (first == "--HELP" || first == "--VERSION") return std::nullopt;

  InputRequest request;
  std::size_t at = 0;
  for (; at < arguments.size() && arguments[at].starts_with("--"); ++at) {
    const std::string option = upper_cased(arguments[at]);
    if (option == "--STATS") {
      request.stats = true;
    } else if (option == "--TICS") {
      request.tics = true;
    } else if (option == "--JSON") {
      request.json = true;
    } else if (request.unknown_option.empty()) {
      request.unknown_option = arguments[at];
    }
  }
  request.names.assign(arguments.begin() + static_cast<std::ptrdiff_t>(at), arguments.end());
  return request;
}

}  // namespace veldrix::app
