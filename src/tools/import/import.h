#pragma once
// Days from a file the export wrote (or one made like it) brought into a log
// in two passes: a reading that checks and counts every day and writes
// nothing to the log, keeping the sound days in their stored form in a spool,
// and a pass over the spool that hands each day to the store's commit as it
// comes, so memory stays bounded whatever the file's size. The days go in all
// of them or none.

#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "store/log.h"
#include "tools/import/day_collector.h"
#include "tools/import/day_spool.h"

namespace lunker {

enum class ImportFormat { Csv, Json };

// Reads and checks every day of in; fileName is what the faults are named by.
void ReadImport(std::istream& in, ImportFormat format, DayCollector& days);
// The first reading: every day of in read, checked and counted. With keep,
// the sound days go there in their stored form; without, none is kept (what
// --dry-run does).
void CheckImport(std::istream& in, ImportFormat format, DayCollector& days,
                 DaySpool* keep = nullptr);

// Why days cannot go into a log with those counts, or empty when they fit.
std::string RoomFault(const DayCollector& days, std::int32_t dayCount, bool fits);

struct ImportSummary {
  std::int32_t firstDay = 0, lastDay = 0;  // the new days' numbers (0 when none)
  std::size_t days = 0, details = 0, remarks = 0;
};

// The second pass: the days the first reading kept in spool, stored as they
// are read back, in one commit at the end of log. checked is the first
// reading, for the counts. Throws SystemError when the days could not be
// read back or written; the log then holds none of them, and a log its
// opening made is taken away again. progress is told how many days are
// stored so far.
ImportSummary StoreImportedDays(Log& log, DaySpool& spool, const DayCollector& checked,
                                const std::function<void(std::int32_t)>& progress = {});

// "N days, N catch lines, N remarks lines" with the right plurals.
std::string SummaryCounts(std::size_t days, std::size_t details, std::size_t remarks);

}  // namespace lunker
