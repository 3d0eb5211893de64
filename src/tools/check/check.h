#pragma once
// The check of a whole log and its repair. The check reads only; the repair
// rebuilds the index from the day file, cuts chains at their first bad link,
// gives each line the day that reaches it and drops partial trailing records,
// every write synced, so that a stop at any moment loses nothing stored.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/file_io.h"
#include "store/log_files.h"

namespace lunker {

struct CheckResult {
  std::vector<std::string> problems;  // one line each, naming the record
  std::vector<std::string> notes;     // dead space: not damage, nothing to mend
  bool indexDamaged = false;          // the index file no longer matches the day file
  // The first of the last days whose store stopped just before their index
  // entries (see LogFiles::InterruptedStoreDay): no damage, completed by the
  // next start. 0 for none.
  std::int32_t interruptedDay = 0;
  bool sound() const { return problems.empty(); }
  // The closing line of a report.
  std::string Summary(const LogFiles& log) const;
};

CheckResult CheckLog(LogFiles& log);

// A line telling of a day typed but not stored (the program's draft), or
// nothing. It is no damage: the program offers the day at its next start, or
// sets it aside when it cannot be read whole against log.
std::optional<std::string> DraftNote(FileSystem& fs, const LogFiles& log);

// Mends what check found in log, which was opened with LogAccess::Repair on fs,
// and completes an interrupted store. Returns one line per change made; a
// sound log gets none and keeps every byte.
std::vector<std::string> RepairLog(FileSystem& fs, LogFiles& log, const CheckResult& check);

}  // namespace lunker
