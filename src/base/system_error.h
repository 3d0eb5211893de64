#pragma once
// The one error type for failures of the operating system: a log file that
// cannot be opened, read, written or synced, or a terminal that cannot be set up.
// main catches it, restores the terminal and reports it in one line.

#include <stdexcept>
#include <string>
#include <string_view>

namespace lunker {

class SystemError : public std::runtime_error {
 public:
  // action is a verb phrase such as "open", "read", "write" or "lock".
  SystemError(std::string file, int error, std::string_view action);
  // For failures that carry no errno of their own (error is then 0).
  SystemError(std::string file, std::string message);

  const std::string& file() const { return file_; }
  int error() const { return error_; }

 private:
  std::string file_;
  int error_ = 0;
};

}  // namespace lunker
