#pragma once
// The log written out for other programs: every day of the day file in its
// order, with its detail lines and remarks read along bounded chain walks, as
// CSV (one row per detail line) or as one JSON document.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "store/log_files.h"

namespace lunker {

enum class ExportFormat { Csv, Json };

// Writes the log to out, its years in the century window of currentYear.
// Whatever had to be left out (a partial record, a chain cut short, a value
// that is no date or time) gets one line in skipped.
void ExportLog(LogFiles& log, ExportFormat format, int currentYear, std::ostream& out,
               std::vector<std::string>& skipped);

}  // namespace lunker
