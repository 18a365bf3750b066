// Outcomes in the tests: the value of one that has to succeed, the failure of one that has to
// fail. The other kind stops the test with a message that says what came instead.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include "common/outcome.hpp"

namespace veldrix::testing {

inline std::string failure_text(const RunFailure& failure) {
  return "failure of kind " + std::to_string(static_cast<int>(failure.kind)) + " (\"" +
         failure.reason + "\")";
}

template <class Value>
Value value_of(Outcome<Value> outcome) {
  if (!outcome)
    throw std::runtime_error("expected a value, got a " + failure_text(outcome.failure()));
  return std::move(outcome).value();
}

inline void expect_done(Outcome<void> outcome) {
  if (!outcome)
    throw std::runtime_error("expected success, got a " + failure_text(outcome.failure()));
}

template <class Value>
RunFailure failure_of(Outcome<Value> outcome) {
  if (outcome) throw std::runtime_error("expected a failure, got none");
  return std::move(outcome).failure();
}

}  // namespace veldrix::testing
