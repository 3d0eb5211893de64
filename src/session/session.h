#pragma once
// The state that several screens share for the whole run. main builds it and
// passes it by reference; nothing of it lives in globals.

#include <cstdint>
#include <string>
#include <vector>

#include "console/colour_scheme.h"
#include "console/console.h"
#include "console/device.h"
#include "console/printer.h"
#include "store/log.h"

namespace lunker {

// One remarks line of the day on the screen, as the remarks view read it.
struct RemarkLine {
  std::string text;  // kRemarksTextWidth characters
  std::int32_t record = 0;
};

struct Session {
  Console& console;
  ColourScheme scheme;
  Log& log;
  Printer& printer;
  // Slot n - 1 holds the n-th remarks line shown; grows as lines are shown.
  std::vector<RemarkLine> remarkLines{};
};

// Runs the index sort that start-up left owed, before a screen that needs the
// index's order; it changes only memory, so Ctrl-C may cut it short.
inline void SettleIndex(Session& session) {
  if (!session.log.IndexSortOwed()) return;
  InterruptibleWork sorting(session.console.device());
  session.log.SettleIndex();
}

}  // namespace lunker
