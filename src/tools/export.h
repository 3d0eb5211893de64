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

// MMDDYY (a part may have a leading blank) as YYYY-MM-DD, the year in the
// century window of currentYear (FullYear); none when it is no date.
std::optional<std::string> IsoDate(std::string_view stored, int currentYear);
// A solunar time (hour, then minutes; blank minutes are :00) as HH:MM on the
// 24-hour clock, the hour after midnight as 00; none when blank or no time.
std::optional<std::string> SolunarTime(std::string_view stored);
// A detail line's hour * 100 + minutes the same way; none for 0 or no time.
std::optional<std::string> DetailTime(std::int16_t stored);

enum class ExportFormat { Csv, Json };

// Writes the log to out, its years in the century window of currentYear.
// Whatever had to be left out (a partial record, a chain cut short, a value
// that is no date or time) gets one line in skipped.
void ExportLog(LogFiles& log, ExportFormat format, int currentYear, std::ostream& out,
               std::vector<std::string>& skipped);

}  // namespace lunker
