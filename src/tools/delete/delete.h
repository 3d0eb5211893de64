#pragma once
// The deletion of days: which days a command names (by number or by a --where
// condition), and the rewrite of the log without them, the days taken out
// set beside the log in the export's CSV so that the import can put them back.

#include <cstdint>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/file_io.h"
#include "store/log_files.h"
#include "store/log_rewrite.h"
#include "tools/query/expression.h"

namespace lunker {

// A deletion that cannot be made as asked: nothing is written.
class DeletionRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A day the deletion takes out, as it is listed before it goes.
struct DayToDelete {
  std::int32_t number = 0;
  std::string date;       // YYYY-MM-DD, or the stored text when it is no date
  std::string location;   // UTF-8, trailing blanks gone
  std::int64_t fish = 0;  // the catch lines' quantities
};

// The days numbered, in day order, each once; a number the day file does
// not hold refuses the whole deletion.
std::vector<DayToDelete> DaysNumbered(LogFiles& log, std::vector<std::int32_t> numbers,
                                      int currentYear);
// The days where holds: a day with catch lines when it holds for one of
// them, a day without when it holds for the day alone (as the statistics'
// --where keeps days). None refuses the deletion.
std::vector<DayToDelete> DaysWhere(LogFiles& log, const Condition& where, int currentYear);

// "LUNKLDG.deleted-YYYYMMDD-HHMMSS.csv" for the local time now, with "-2",
// "-3", ... before ".csv" when that name is taken in fs's directory.
std::string DeletedDaysFileName(FileSystem& fs, std::time_t now);

struct DeletionOutcome {
  RewriteOutcome rewrite;
  // Values of the deleted days the CSV could not hold (an unreadable date...).
  std::vector<std::string> notKept;
};

// Rewrites the log (open with LogAccess::Repair on fs, closed on return)
// without days, which go to fileName beside it in the same commit.
DeletionOutcome DeleteDays(FileSystem& fs, LogFiles log, const std::vector<DayToDelete>& days,
                           const std::string& fileName, int currentYear);

// The lines that list days before they go: a heading, then one per day.
std::vector<std::string> DayListing(const std::vector<DayToDelete>& days);

}  // namespace lunker
