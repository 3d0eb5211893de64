/*
 * Builds the one-line message of a SystemError, from an errno value or a ready text, and keeps the
 * file's name beside it.
 */
#include "base/system_error.h"

#include <cstring>

namespace lunker {

namespace {

std::string Describe(const std::string& file, int error, std::string_view action) {
  std::string text = file;
  text += ": cannot ";
  text += action;
  text += ": ";
  text += std::strerror(error);
  return text;
}

std::string Describe(const std::string& file, std::string_view message) {
  std::string text = file;
  text += ": ";
  text += message;
  return text;
}

}  // namespace

// The base class is initialised before the members, so Describe reads file before it is moved
// from.
SystemError::SystemError(std::string file, int error, std::string_view action)
    : std::runtime_error(Describe(file, error, action)), file_(std::move(file)), error_(error) {}

SystemError::SystemError(std::string file, std::string message)
    : std::runtime_error(Describe(file, message)), file_(std::move(file)) {}

}  // namespace lunker
