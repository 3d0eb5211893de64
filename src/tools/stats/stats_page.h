#pragma once
// The statistics as one self-contained page: no script and nothing fetched,
// the charts drawn as inline SVG, legible on a phone and on paper.

#include <string>

#include "tools/stats/stats_table.h"

namespace lunker {

// A chart of horizontal bars for every table with bars, the summary first.
std::string StatsPage(const StatsReport& report, const std::string& title);

}  // namespace lunker
