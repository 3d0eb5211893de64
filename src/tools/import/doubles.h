#pragma once
// The days a log already holds, so that an import brings no day in twice: a
// day is a double when its date, location and every other general field, its
// catch lines and its remarks in their order are the same as the export
// shows them (06/15/91 and 6/15/91 are one date), whatever its number.

#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

#include "store/day_reader.h"
#include "store/log.h"
#include "store/log_files.h"
#include "tools/exchange/day_rows.h"

namespace lunker {

class LogDays {
 public:
  explicit LogDays(int currentYear) : currentYear_(currentYear) {}
  // Every day of log, read through its one door.
  void AddAll(Log& log);
  void Add(const LoggedDay& day);
  bool Holds(const LoggedDay& day);

 private:
  std::string PrintOf(const LoggedDay& day);

  int currentYear_;
  std::unordered_set<std::string> prints_;
  DayValues values_;
  std::vector<std::string> unreadable_;
};

// A new day as a log's reader would give it back once stored.
LoggedDay LoggedDayOf(const NewDay& day);

// A day of another log as a new day for this one: its fields as stored, its
// remarks from their records (raw, not as the tools show them), links dropped.
NewDay NewDayOf(const LoggedDay& day, LogFiles& from);

}  // namespace lunker
