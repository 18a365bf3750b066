// What an operation that may fail gives back: its value, or the RunFailure that stopped it. A
// failure is an ordinary result, passed up by return to the driver, which alone tells it.
//
//   const Outcome<std::uint64_t> length = file.length();
//   if (!length) return length.failure();
//
// Outcome<void> is the form for an operation that gives no value: done, or its failure.
#pragma once

#include <cassert>
#include <concepts>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "common/run_failure.hpp"

namespace veldrix {

template <class Value>
class [[nodiscard]] Outcome {
 public:
  // Anything that makes a Value: a derived file's pointer for Outcome<std::unique_ptr<OpenFile>>.
  template <class From = Value>
  requires std::constructible_from<Value, From&&> &&
      (!std::same_as<std::remove_cvref_t<From>, RunFailure>)&&(
          !std::same_as<std::remove_cvref_t<From>, Outcome>)Outcome(From&& value)
      : state_(std::in_place_index<0>, std::forward<From>(value)) {}
  Outcome(RunFailure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // The value; only when ok().
  Value& value() & { return *checked_value(); }
  const Value& value() const& { return *checked_value(); }
  Value&& value() && { return std::move(*checked_value()); }
  Value& operator*() & { return value(); }
  const Value& operator*() const& { return value(); }
  Value&& operator*() && { return std::move(*this).value(); }
  Value* operator->() { return checked_value(); }
  const Value* operator->() const { return checked_value(); }

  // The failure; only when !ok().
  const RunFailure& failure() const& { return *checked_failure(); }
  RunFailure&& failure() && { return std::move(*checked_failure()); }

 private:
  Value* checked_value() {
    assert(ok());
    return std::get_if<0>(&state_);
  }
  const Value* checked_value() const {
    assert(ok());
    return std::get_if<0>(&state_);
  }
  RunFailure* checked_failure() {
    assert(!ok());
    return std::get_if<1>(&state_);
  }
  const RunFailure* checked_failure() const {
    assert(!ok());
    return std::get_if<1>(&state_);
  }

  std::variant<Value, RunFailure> state_;
};

template <>
class [[nodiscard]] Outcome<void> {
 public:
  Outcome() = default;  // done
  Outcome(RunFailure failure) : failure_(std::move(failure)) {}

  bool ok() const { return !failure_; }
  explicit operator bool() const { return ok(); }

  // The failure; only when !ok().
  const RunFailure& failure() const& {
    assert(!ok());
    return *failure_;
  }
  RunFailure&& failure() && {
    assert(!ok());
    return std::move(*failure_);
  }

 private:
  std::optional<RunFailure> failure_;
};

}  // namespace veldrix
