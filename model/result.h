#pragma once

#include <optional>
#include <string>
#include <utility>

namespace cantorelle {

// The outcome of a pure reader or writer: a value, or a failure that carries the reader's own
// message text exactly (empty when the reader has no message of its own for that failure).
template <class T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  static Result Failure(std::string message = {}) {
    Result r;
    r.message_ = std::move(message);
    return r;
  }

  bool Ok() const { return value_.has_value(); }
  explicit operator bool() const { return Ok(); }
  T& Value() { return *value_; }
  const T& Value() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  // The reader's own message; empty for a failure without one, and for a success.
  const std::string& Message() const { return message_; }

 private:
  Result() = default;
  std::optional<T> value_;
  std::string message_;
};

}  // namespace cantorelle
