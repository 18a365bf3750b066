/*
 * Decides whether the arguments belong to the second form and sorts them into a request. One pass
 * walks the leading arguments that begin with "--", setting flags and taking values, and what is
 * left becomes the names. A bad option or count does not stop the pass: it is recorded in the
 * request, for the caller to look at before a run.
 */
#include "app/input_form.hpp"

#include <charconv>
#include <string_view>

#include "common/ascii_case.hpp"

namespace veldrix::app {

namespace {

// A count of jobs: all digits, from 1 to largest_jobs.
std::optional<std::size_t> job_count(std::string_view text) {
  std::size_t count = 0;
  // For an unsigned type from_chars takes no sign or leading blank, and a number too large comes
  // back as an error. It stops at the first other character, so "4x" is refused only because end
  // falls short.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || count < 1 ||
      count > largest_jobs) {
    return std::nullopt;
  }
  return count;
}

}  // namespace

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
    } else if (option == "--PLAY") {
      request.play = true;
    } else if ((option == "--ENGINE" || option == "--WAD-PATH") && at + 1 < arguments.size()) {
      (option == "--ENGINE" ? request.engine.emplace() : request.wad_paths.emplace_back()) =
          arguments[++at];
    } else if (option == "--JOBS" || option.starts_with("--JOBS=")) {
      std::string_view count;
      // "--JOBS" has 6 characters, so a longer option carries its value after the "=" at index 6:
      // "--jobs=4" gives "4", and "--jobs=" an empty text that job_count refuses.
      if (option.size() > 6) {
        count = std::string_view(arguments[at]).substr(7);
      } else if (at + 1 < arguments.size()) {
        count = arguments[++at];
      }
      request.jobs = job_count(count);
      // Once set this stays set, even when a later --jobs is good.
      request.bad_jobs = request.bad_jobs || !request.jobs;
    } else if (request.unknown_option.empty()) {
      // A value option that stands last, with nothing after it to take, ends here too. Only the
      // first such argument is kept.
      request.unknown_option = arguments[at];
    }
  }
  request.names.assign(arguments.begin() + static_cast<std::ptrdiff_t>(at), arguments.end());
  return request;
}

}  // namespace veldrix::app
