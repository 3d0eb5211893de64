#pragma once
// Days from a file the export wrote (or one made like it) brought into a log:
// everything is read and checked before anything is written, and the days
// then go in through the store's staged commit, all of them or none.

#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "store/log.h"
#include "tools/import/day_collector.h"

namespace lunker {

enum class ImportFormat { Csv, Json };

// Reads and checks every day of in; fileName is what the faults are named by.
void ReadImport(std::istream& in, ImportFormat format, DayCollector& days);

// Why days cannot go into a log with those counts, or empty when they fit.
std::string RoomFault(const DayCollector& days, std::int32_t dayCount, bool fits);

struct ImportSummary {
  std::int32_t firstDay = 0, lastDay = 0;  // the new days' numbers (0 when none)
  std::size_t days = 0, details = 0, remarks = 0;
};

// Stores the collected days at the end of log. Throws SystemError when they
// could not be written; the log then holds none of them, and a log that its
// opening made is taken away again.
ImportSummary StoreImportedDays(Log& log, DayCollector& days,
                                const std::function<void(std::int32_t)>& progress = {});

// "N days, N catch lines, N remarks lines" with the right plurals.
std::string SummaryCounts(std::size_t days, std::size_t details, std::size_t remarks);

}  // namespace lunker
