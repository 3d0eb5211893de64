/*
 * Reads the days of a log, opened read-only, into LoggedDay values: the day record, then its catch
 * lines and remarks, gathered by walking the chains that start at firstDetail and firstRemark. A
 * partial record at a file's end or a chain that breaks off adds a line to skipped_, and the
 * records reached before it are kept.
 */
#include "tools/stats_log.h"

#include <algorithm>

#include "tools/text.h"

namespace lunker {

namespace {

void NoteChainEnd(const ChainWalk& walk, std::int32_t d, const char* what, StatsSource& source) {
  if (walk.end == ChainEnd::Last) return;
  std::string line = "day " + std::to_string(d) + ": " + what + " chain stopped at link " +
                     std::to_string(walk.badLink);
  // A badFrom of 0 means the day's own link was the bad one: "link 9 from the day"; with 4 it
  // reads "link 9 from record 4".
  line += walk.badFrom == 0 ? " from the day" : " from record " + std::to_string(walk.badFrom);
  line += walk.end == ChainEnd::Outside ? ", outside its file" : ", back into the chain";
  source.Skip(line);
}

}  // namespace

StatsSource::StatsSource(FileSystem& fs) : log_(LogFiles::OpenExisting(fs, LogAccess::ReadOnly)) {
  for (LogPart part : kLogParts) {
    if (log_.TrailingBytes(part) == 0 || part == LogPart::Index) continue;
    // The partial record follows the whole ones: with 12 whole, it is record 13.
    Skip(std::string(FileNameOf(part)) + ": partial record " +
         std::to_string(static_cast<std::int64_t>(log_.Count(part)) + 1) + " (" +
         std::to_string(log_.TrailingBytes(part)) + " bytes) left out");
  }
}

void StatsSource::Skip(std::string line) {
  // A day read twice (--like DAY, then the walk) must not report twice.
  if (std::find(skipped_.begin(), skipped_.end(), line) == skipped_.end())
    skipped_.push_back(std::move(line));
}

void StatsSource::ReadDay(std::int32_t n, LoggedDay& out) {
  out.number = n;
  out.day = *log_.ReadDay(n);
  out.lines.clear();
  out.remarks.clear();
  const ChainWalk lineWalk = log_.Walk(LogPart::Detail, out.day.firstDetail);
  for (std::int32_t k : lineWalk.records) out.lines.push_back(*log_.ReadDetail(k));
  NoteChainEnd(lineWalk, n, "detail", *this);
  const ChainWalk remarkWalk = log_.Walk(LogPart::Remarks, out.day.firstRemark);
  for (std::int32_t k : remarkWalk.records)
    out.remarks.push_back(TrimmedUtf8(log_.ReadRemark(k)->text));
  NoteChainEnd(remarkWalk, n, "remarks", *this);
}

std::optional<LoggedDay> StatsSource::Day(std::int32_t n) {
  if (!log_.Holds(LogPart::Day, n)) return std::nullopt;
  LoggedDay day;
  ReadDay(n, day);
  return day;
}

// The reference is good only during the call: the next day overwrites the buffer, so visit must
// copy what it keeps.
void StatsSource::ForEachDay(const std::function<void(const LoggedDay&)>& visit) {
  LoggedDay day;  // one buffer for the whole walk
  for (std::int32_t d = 1; d <= log_.dayCount(); ++d) {
    ReadDay(d, day);
    visit(day);
  }
}

}  // namespace lunker
