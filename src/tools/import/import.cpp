/*
 * Runs an import's two passes and words its messages. CheckImport sets the collector up to fill a
 * spool or only to count, and the reader for the format drives it. StoreImportedDays then moves
 * the spooled days into one commit, measured against the same collector's counts, so the check has
 * to come first.
 */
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

void CheckImport(std::istream& in, ImportFormat format, DayCollector& days, DaySpool* keep) {
  if (keep) {
    days.onDay = [keep](const NewDay& day) { keep->Put(day); };
  } else {
    days.onDay = [](const NewDay&) {};
    days.countOnly = true;
  }
  ReadImport(in, format, days);
  days.countOnly = false;
  // The callback holds a bare pointer to keep, so it is dropped here and cannot outlive the spool.
  days.onDay = nullptr;
}

std::string RoomFault(const DayCollector& days, std::int32_t dayCount, bool fits) {
  if (fits) return "";
  return days.fileName() + ": " + Counted(days.dayCount(), "day", "days") +
         " do not fit: the log holds " +
         Counted(static_cast<std::size_t>(dayCount), "day", "days") + " and has room for " +
         std::to_string(LocationIndex::kCapacity) + " at most";
}

ImportSummary StoreImportedDays(Log& log, DaySpool& spool, const DayCollector& checked,
                                const std::function<void(std::int32_t)>& progress,
                                const std::function<bool(const NewDay&)>& skip) {
  ImportSummary summary;
  summary.days = checked.dayCount();
  summary.details = checked.detailCount();
  summary.remarks = checked.remarksCount();
  if (summary.days == 0) return summary;
  // Taken before the commit, while dayCount() is still the old count: with 40 days in the log, 10
  // checked and 2 passed over, the new days are 41 to 48.
  summary.firstDay = log.dayCount() + 1;
  try {
    log.StoreNewDays([&](DayCommit& commit) {
      const auto added = [&] {
        // 1200 days report 512, 1024 and then 1200 from the call after the loop.
        if (progress && commit.days() % 512 == 0) progress(commit.days());
      };
      if (!skip) {
        // Nothing to look for: the days go in as they were kept, their
        // records' bytes as checked, only their links set.
        spool.ForEachStored([&](const NewDayImages& day) {
          commit.Add(day);
          added();
        });
      } else {
        spool.ForEach([&](const NewDay& day) {
          if (skip(day)) {
            ++summary.passedOver;
            summary.details -= day.details.size();
            summary.remarks -= day.remarks.size();
            return;
          }
          commit.Add(day);
          added();
        });
      }
      // Each checked day must have been added or passed over: 7 added and 2 passed over out of 10
      // means the spool came up short, and throwing here gives up the whole commit.
      if (static_cast<std::size_t>(commit.days()) + summary.passedOver != summary.days)
        throw SystemError(checked.fileName(), "the checked days cannot be read back");
      if (progress) progress(commit.days());
    });
  } catch (const SystemError&) {
    log.TakeAwayIfNewAndEmpty();
    throw;
  }
  summary.days -= summary.passedOver;
  summary.lastDay = log.dayCount();
  // With every day passed over, firstDay would otherwise stand one above lastDay.
  if (summary.days == 0) summary.firstDay = summary.lastDay = 0;
  return summary;
}

std::string SummaryCounts(std::size_t days, std::size_t details, std::size_t remarks) {
  return Counted(days, "day", "days") + ", " + Counted(details, "catch line", "catch lines") +
         ", " + Counted(remarks, "remarks line", "remarks lines");
}

}  // namespace lunker
