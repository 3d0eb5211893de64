#pragma once
// The real printer: a report goes to the default print queue, or, where the
// machine has none, is appended to a file in the log's directory.

#include <optional>
#include <string>
#include <string_view>

#include "console/printer.h"

namespace lunker {

inline constexpr const char* kPrintFileName = "LUNKLDG.PRN";

class SpoolPrinter : public Printer {
 public:
  std::optional<std::string> Print(std::string_view bytes) override;
};

}  // namespace lunker
