#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "model/error.h"

namespace cantorelle {

// The value of a result that has nothing to give but its success.
struct Done {
  bool operator==(const Done&) const = default;
};

// The outcome of a pure reader, writer or edit: a value, or a failure. A failure carries an
// error, by default the one Error (a kind and the reader's own message text exactly); a step
// that fails in several messages at once names its own error type.
template <class T, class E = Error>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  static Result Failure(E error) {
    Result r;
    r.error_ = std::move(error);
    return r;
  }
  // A failure with the given message (empty: one without a message of its own, which the caller
  // follows with its own). A message is of the general kind unless the caller names one.
  static Result Failure(std::string message = {}) requires std::is_same_v<E, ::cantorelle::Error> {
    const ErrorKind kind = message.empty() ? ErrorKind::Unexplained : ErrorKind::General;
    return Failure(E{kind, std::move(message)});
  }
  static Result Failure(ErrorKind kind,
                        std::string message) requires std::is_same_v<E, ::cantorelle::Error> {
    return Failure(E{kind, std::move(message)});
  }

  bool Ok() const { return value_.has_value(); }
  explicit operator bool() const { return Ok(); }
  T& Value() { return *value_; }
  const T& Value() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  // The failure; a default error (unexplained, no text) for a success.
  const E& Error() const { return error_; }
  // The reader's own message; empty for a failure without one, and for a success.
  const std::string& Message() const requires std::is_same_v<E, ::cantorelle::Error> {
    return error_.Message;
  }
  ErrorKind Kind() const requires std::is_same_v<E, ::cantorelle::Error> { return error_.Kind; }

 private:
  Result() = default;
  std::optional<T> value_;
  E error_{};
};

}  // namespace cantorelle
