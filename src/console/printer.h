#pragma once
// The machine's printer as the screens see it: a report's bytes go out whole,
// or the reason they did not comes back. platform/ holds the real one.

#include <optional>
#include <string>
#include <string_view>

namespace lunker {

class Printer {
 public:
  virtual ~Printer() = default;
  // Hands one report to the printer. Returns the reason when it could not be
  // printed (a failed print never ends the program), nothing when it was.
  virtual std::optional<std::string> Print(std::string_view bytes) = 0;
};

}  // namespace lunker
