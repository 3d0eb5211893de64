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

class SpoolPrinter : public Printer {
 public:
  // printFile: where a report goes when no print queue takes it (the store
  // names it, beside the log's files); bound: how long lp and lpstat may take
  // before they count as not answering.
  explicit SpoolPrinter(std::string printFile,
                        std::chrono::milliseconds bound = std::chrono::seconds(10));

  std::optional<std::string> Print(std::string_view bytes) override;

 private:
  std::optional<std::string> AppendToPrintFile(std::string_view bytes) const;

  std::chrono::milliseconds bound_;
  std::string printFile_;
};

}  // namespace lunker
