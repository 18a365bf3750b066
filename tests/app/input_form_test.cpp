/*
 * Feeds whole argument lists to read_input_form and compares the count, the bad_jobs flag and the
 * names left over, from one table of cases.
 */
#include "app/input_form.hpp"

#include <gtest/gtest.h>

namespace veldrix::app {
namespace {

TEST(InputForm, JobsAreACountFromOneToTheLargest) {
  struct Case {
    std::vector<std::string> arguments;
    std::optional<std::size_t> jobs;
    bool bad;
    std::vector<std::string> names;
  };
  // A refused count leaves jobs empty and sets bad, yet the names are still gathered: 1024 is
  // taken, 1025 and 0 are refused, and all three keep "a".
  const Case cases[] = {
      {{"--json", "a"}, std::nullopt, false, {"a"}},
      {{"--json", "--jobs", "4", "a"}, 4, false, {"a"}},
      {{"--JOBS=1", "--stats", "a", "b"}, 1, false, {"a", "b"}},
      {{"--jobs", "1024", "a"}, 1024, false, {"a"}},
      {{"--jobs", "1025", "a"}, std::nullopt, true, {"a"}},
      {{"--jobs", "0", "a"}, std::nullopt, true, {"a"}},
      {{"--jobs", "-2", "a"}, std::nullopt, true, {"a"}},
      {{"--jobs", "4x", "a"}, std::nullopt, true, {"a"}},
      {{"--jobs=", "a"}, std::nullopt, true, {"a"}},
      // The count is the argument after --jobs, whatever it looks like.
      {{"--jobs", "--json", "a"}, std::nullopt, true, {"a"}},
      {{"--json", "--jobs"}, std::nullopt, true, {}},
  };
  for (const Case& c : cases) {
    const std::optional<InputRequest> request = read_input_form(c.arguments);
    // An empty request must end the test here, as the checks below dereference it. Their messages
    // read arguments[1], so a case needs at least two arguments.
    ASSERT_TRUE(request) << c.arguments[0];
    EXPECT_EQ(request->jobs, c.jobs) << c.arguments[1];
    EXPECT_EQ(request->bad_jobs, c.bad) << c.arguments[1];
    EXPECT_EQ(request->names, c.names) << c.arguments[1];
  }
}

}  // namespace
}  // namespace veldrix::app
