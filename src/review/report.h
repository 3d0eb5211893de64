#pragma once
// The printed report of one day: the banner, the catch totalled by species,
// the weather, water and solunar lines, one block per catch line, the remarks
// and a form feed, as one stream of printer bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "session/session.h"
#include "store/log.h"
#include "store/records.h"

namespace lunker {

// One species of the day's catch: its upper-cased ten-character name and the
// sum of its quantities.
struct SpeciesTotal {
  std::string name;
  std::int32_t total = 0;
};

// The day's species in the order they first appear; a line whose species is
// blank counts for none. The table grows with the day, so no species is left out.
std::vector<SpeciesTotal> SpeciesTotals(const std::vector<DetailRecord>& details);

// The report's bytes for day with its catch lines and remarks lines in chain
// order. Every line ends in CR LF and none is wider than 80 columns.
std::string PrintDayReport(const DayRecord& day, const std::vector<DetailRecord>& details,
                           const std::vector<RemarksRecord>& remarks);
// The same, with the day's chains read from the log.
std::string PrintDayReport(Log& log, const DayRecord& day);

// What the day view's print option does: the report goes to the session's
// printer; a failure is told on row 24 until a key is pressed, and the screen
// is left as it was found.
void PrintDay(Session& session, const DayRecord& day);

}  // namespace lunker
