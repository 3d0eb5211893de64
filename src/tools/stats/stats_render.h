#pragma once
// The statistics written out: tables for a terminal of a given width with a
// bar column, CSV and JSON.

#include <string>

#include "tools/stats/stats_table.h"

namespace lunker {

// unicode: bars of block elements in eighths, else of "#".
std::string StatsText(const StatsReport& report, int width, bool unicode);
// Every table in turn: a header row led by "table", then its rows, each led
// by the table's name; a blank line between tables. RFC 4180, CR LF.
std::string StatsCsv(const StatsReport& report);
// {"tables": [{"name", "title", "columns", "rows": [{column: value}], "note"}]}
std::string StatsJson(const StatsReport& report);

// Characters as a terminal counts them (code points).
std::size_t DisplayWidth(const std::string& text);

}  // namespace lunker
