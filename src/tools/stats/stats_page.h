#pragma once
// The statistics as one self-contained page: no script and nothing fetched,
// the charts drawn as inline SVG, legible on a desk, on a phone and on paper.

#include <string>

#include "tools/stats/stats_page_facts.h"
#include "tools/stats/stats_table.h"

namespace lunker {

// The seasons, the best times, the years, the species and places, the moon,
// then the conditions: a chart each with its numbers as a table beside it.
// report is BuildPageReport's; facts were given the same days.
std::string StatsPage(const StatsReport& report, const PageFacts& facts, const std::string& title);

}  // namespace lunker
