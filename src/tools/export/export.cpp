#include "tools/export/export.h"

#include <utility>

#include "store/records.h"
#include "tools/exchange/day_document.h"

namespace lunker {

namespace {

using Json = DayJson;

void NoteChainEnd(const ChainWalk& walk, std::int32_t d, const char* what,
                  std::vector<std::string>& skipped) {
  if (walk.end == ChainEnd::Last) return;
  std::string line = "day " + std::to_string(d) + ": " + what + " chain stopped at link " +
                     std::to_string(walk.badLink);
  line += walk.badFrom == 0 ? " from the day" : " from record " + std::to_string(walk.badFrom);
  line += walk.end == ChainEnd::Outside ? ", outside its file" : ", back into the chain";
  skipped.push_back(line);
}

Json Days(LogFiles& log, int currentYear, std::vector<std::string>& skipped) {
  for (LogPart part : kLogParts) {
    if (log.TrailingBytes(part) == 0 || part == LogPart::Index) continue;
    skipped.push_back(std::string(FileNameOf(part)) + ": partial record " +
                      std::to_string(static_cast<std::int64_t>(log.Count(part)) + 1) + " (" +
                      std::to_string(log.TrailingBytes(part)) + " bytes) left out");
  }
  Json days = Json::array();
  for (std::int32_t d = 1; d <= log.Count(LogPart::Day); ++d) {
    const DayRecord day = *log.ReadDay(d);
    std::vector<std::pair<std::int32_t, DetailRecord>> lines;
    const ChainWalk lineWalk = log.Walk(LogPart::Detail, day.firstDetail);
    for (std::int32_t n : lineWalk.records) lines.emplace_back(n, *log.ReadDetail(n));
    std::vector<std::string> remarks;
    const ChainWalk remarkWalk = log.Walk(LogPart::Remarks, day.firstRemark);
    for (std::int32_t n : remarkWalk.records) remarks.push_back(log.ReadRemark(n)->text);
    days.push_back(DayDocument(d, day, lines, remarks, currentYear, skipped));
    // Told after the values left out, as a reader meets them.
    NoteChainEnd(lineWalk, d, "detail", skipped);
    NoteChainEnd(remarkWalk, d, "remarks", skipped);
  }
  return days;
}

}  // namespace

void ExportLog(LogFiles& log, ExportFormat format, int currentYear, std::ostream& out,
               std::vector<std::string>& skipped) {
  const Json days = Days(log, currentYear, skipped);
  if (format == ExportFormat::Json) {
    out << days.dump(2) << '\n';
  } else {
    WriteCsvHeader(out);
    for (const Json& day : days) WriteCsvDay(out, day);
  }
}

}  // namespace lunker
