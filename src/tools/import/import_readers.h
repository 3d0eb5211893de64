#pragma once
// The two forms the export writes, read back into a DayCollector: CSV (a
// header naming the columns in any order, one row per catch line, a day a run
// of rows with the same day number) and the export's JSON document.

#include <cstddef>
#include <istream>

#include "tools/import/day_collector.h"

namespace lunker {

// The most a JSON document may hold. It is parsed as it is read, never held
// whole, and the reading stops at this many bytes: a pipe or a device
// without end is refused there, in bounded memory.
inline constexpr std::size_t kMaxJsonBytes = std::size_t{512} << 20;

void ReadCsvDays(std::istream& in, DayCollector& days);
void ReadJsonDays(std::istream& in, DayCollector& days);

}  // namespace lunker
