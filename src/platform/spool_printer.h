#pragma once
// The real printer: a report goes to the default print queue through lp, or,
// where the machine has no default destination, is appended to a file in the
// current directory, so that no report is lost.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "console/printer.h"

namespace lunker {

inline constexpr const char* kPrintFileName = "LUNKLDG.PRN";

class SpoolPrinter : public Printer {
 public:
  // bound: how long lp and lpstat may take before they count as not answering.
  explicit SpoolPrinter(std::chrono::milliseconds bound = std::chrono::seconds(10),
                        std::string printFile = kPrintFileName);

  std::optional<std::string> Print(std::string_view bytes) override;

 private:
  std::optional<std::string> AppendToPrintFile(std::string_view bytes) const;

  std::chrono::milliseconds bound_;
  std::string printFile_;
};

}  // namespace lunker
