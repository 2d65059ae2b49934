// The error types every layer shares, in a header of their own so that code below the form
// framework (the picture store, the packer) can raise the run's error without the framework.
// They keep the namespace `forms`, where the whole program has always named them.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace forms {

// The error type of the run; its message is the exact text the user sees. Its detail, when it
// has one, is for the record and the technician: the file and picture behind a failed write,
// the system's reason behind "Stream write error". The error box leaves it out.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message, std::string detail = std::string())
      : std::runtime_error(message), detail_(std::move(detail)) {}
  const std::string& Detail() const { return detail_; }

 private:
  std::string detail_;
};

// Thrown by a test's process-exit hook in place of ending the process. It is no
// `std::exception`, so no guard and no error box ever takes it.
struct ProcessExit {
  int code;
};

}  // namespace forms
