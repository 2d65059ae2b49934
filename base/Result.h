// What a step above the file-system seam returns when it can fail: its value, or the message
// that says to the user why there is none. The seam itself returns platform::Status (a system
// code and its text); the form layer throws forms::Exception, as the product's forms do.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace varnel {

template <class T>
class [[nodiscard]] Result {
 public:
  // A value: the step succeeded.
  Result(T value) : value_(std::move(value)) {}  // implicit: a value reads as a success
  // No value: `message` says why, in the words the user sees.
  static Result Failed(std::string message) { return Result(std::nullopt, std::move(message)); }

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  // The value; only when ok().
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  // Why there is no value; empty when ok().
  const std::string& message() const { return message_; }

 private:
  Result(std::nullopt_t, std::string message) : message_(std::move(message)) {}
  std::optional<T> value_;
  std::string message_;
};

// A step that gives nothing back, only whether it succeeded (or is allowed) and, if not, why.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  static Result Failed(std::string message) {
    Result refused;
    refused.failed_ = true;
    refused.message_ = std::move(message);
    return refused;
  }

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& message() const { return message_; }

 private:
  bool failed_ = false;
  std::string message_;
};

}  // namespace varnel
