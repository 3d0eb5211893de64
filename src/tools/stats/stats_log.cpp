/*
 * Reads a log one day at a time and hands each day to a callback. Day and the whole-log walks
 * share one reader, while ForEachDayImagesIn makes its own for a range. What a reader drops
 * becomes sentences, kept in skipped_ or in the caller's list.
 */
#include "tools/stats/stats_log.h"

#include <algorithm>

namespace lunker {

// Members are built in the order declared: the log, the list of skipped lines, then the reader,
// which needs the first and may report into the second.
StatsSource::StatsSource(FileSystem& fs)
    : log_(LogFiles::OpenExisting(fs, LogAccess::ReadOnly)), reader_(log_, *this) {}

void StatsSource::Skip(std::string line) {
  // A day read twice (--like DAY, then the walk) must not report twice.
  if (std::find(skipped_.begin(), skipped_.end(), line) == skipped_.end())
    skipped_.push_back(std::move(line));
}

std::optional<LoggedDay> StatsSource::Day(std::int32_t n) {
  LoggedDay day;
  if (!reader_.Read(n, day)) return std::nullopt;
  return day;
}

// visit must copy what it keeps, as the next day overwrites the buffer.
void StatsSource::ForEachDay(const std::function<void(const LoggedDay&)>& visit, bool withRemarks) {
  reader_.Rewind();
  reader_.ReadRemarksText(withRemarks);
  LoggedDay day;  // one buffer for the whole walk
  while (reader_.Next(day)) visit(day);
  // Switches the remarks back on, so that a later Day call gets their text.
  reader_.ReadRemarksText(true);
}

void StatsSource::ForEachDayImages(const std::function<void(const DayImages&)>& visit,
                                   bool withRemarks) {
  reader_.Rewind();
  reader_.ReadRemarksText(withRemarks);
  DayImages day;  // one buffer for the whole walk
  while (reader_.Next(day)) visit(day);
  reader_.ReadRemarksText(true);
}

bool StatsSource::ForEachDayImagesIn(std::int32_t first, std::int32_t last,
                                     std::vector<std::string>& told,
                                     const std::function<void(const DayImages&)>& visit,
                                     bool withRemarks) {
  struct Told : DropReporter {
    explicit Told(std::vector<std::string>& lines) : lines(lines) {}
    void Dropped(const LogDrop& drop) override { lines.push_back(drop.Sentence()); }
    std::vector<std::string>& lines;
  } reporter(told);
  // Uses neither reader_ nor skipped_, so ranges read at once do not share them.
  DayReader reader(log_, reporter, false);  // this source's own reader told the partial records
  reader.ReadRemarksText(withRemarks);
  reader.StartAt(first);
  DayImages day;
  for (std::int32_t n = first; n <= last; ++n) {
    if (!reader.Next(day)) return false;
    visit(day);
  }
  return true;
}

}  // namespace lunker
