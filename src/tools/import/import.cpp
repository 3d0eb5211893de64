#include "tools/import/import.h"

#include "base/system_error.h"
#include "tools/import/import_readers.h"

namespace lunker {

namespace {

std::string Counted(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

void ReadImport(std::istream& in, ImportFormat format, DayCollector& days) {
  if (format == ImportFormat::Json) {
    ReadJsonDays(in, days);
  } else {
    ReadCsvDays(in, days);
  }
}

std::string RoomFault(const DayCollector& days, std::int32_t dayCount, bool fits) {
  if (fits) return "";
  return days.fileName() + ": " + Counted(days.days().size(), "day", "days") +
         " do not fit: the log holds " +
         Counted(static_cast<std::size_t>(dayCount), "day", "days") + " and has room for " +
         std::to_string(LocationIndex::kCapacity) + " at most";
}

ImportSummary StoreImportedDays(Log& log, DayCollector& days,
                                const std::function<void(std::int32_t)>& progress) {
  ImportSummary summary;
  summary.days = days.days().size();
  summary.details = days.detailCount();
  summary.remarks = days.remarksCount();
  if (summary.days == 0) return summary;
  summary.firstDay = log.dayCount() + 1;
  try {
    log.StoreNewDays(days.days(), progress);
  } catch (const SystemError&) {
    // A log this import made and then failed to fill is taken away again.
    log.TakeAwayIfNewAndEmpty();
    throw;
  }
  summary.lastDay = log.dayCount();
  return summary;
}

std::string SummaryCounts(std::size_t days, std::size_t details, std::size_t remarks) {
  return Counted(days, "day", "days") + ", " + Counted(details, "catch line", "catch lines") +
         ", " + Counted(remarks, "remarks line", "remarks lines");
}

}  // namespace lunker
