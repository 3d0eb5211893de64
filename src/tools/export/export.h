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

// How a long log is written on several threads at once: each part of
// partDays days read by a reader of its own and written on whichever thread
// is free, the parts handed to the output in the order of the days, so that
// the bytes and the lines are the same whatever the numbers. More than one
// thread needs a log whose file system can be read from several threads at
// once, as the POSIX one can.
struct ExportThreads {
  int threads = 1;
  std::int32_t partDays = 256;
  std::int32_t leastDays = 4096;  // a shorter log is written on one thread
};

// Writes the log to out, its years in the century window of currentYear.
// Whatever had to be left out (a partial record, a chain cut short, a value
// that is no date or time) gets one line in skipped.
void ExportLog(LogFiles& log, ExportFormat format, int currentYear, std::ostream& out,
               std::vector<std::string>& skipped, const ExportThreads& threads = {});

}  // namespace lunker
