#include "tools/stats/stats_table.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace lunker {

StatsCell TextCell(std::string text) { return {std::move(text), std::nullopt, false}; }

StatsCell NumberCell(double number, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, number);
  // The number as shown, so every output form agrees; -0.00 shows as 0.00.
  const double shown = std::strtod(text, nullptr);
  return {text[0] == '-' && shown == 0 ? std::string(text + 1) : text, shown == 0 ? 0.0 : shown,
          decimals == 0};
}

}  // namespace lunker
