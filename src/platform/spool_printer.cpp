#include "platform/spool_printer.h"

namespace lunker {

std::optional<std::string> SpoolPrinter::Print(std::string_view) {
  return std::string("printing is not available yet");
}

}  // namespace lunker
