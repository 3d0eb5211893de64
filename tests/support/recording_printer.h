#pragma once
// A printer that keeps every report it is handed, and can be told to fail.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/printer.h"

namespace lunker {

class RecordingPrinter : public Printer {
 public:
  std::optional<std::string> Print(std::string_view bytes) override {
    if (failure) return failure;
    reports.emplace_back(bytes);
    return std::nullopt;
  }

  std::vector<std::string> reports;
  // When set, every print fails with this reason and nothing is kept.
  std::optional<std::string> failure;
};

}  // namespace lunker
