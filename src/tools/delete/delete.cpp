/*
 * Selects whole days of a log, by number or by condition, and removes them through RewriteLog,
 * with their rows written as CSV to a file set aside. Either selection gives a list in rising day
 * order, which DayListing turns into a table and DeleteDays into the set of numbers to drop. Only
 * the numbers steer the deletion, so the list must come from the same log, unchanged since. A
 * selection that cannot be met throws DeletionRefused before anything is rewritten.
 */
#include "tools/delete/delete.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>

#include "base/text.h"
#include "layout/stored_text.h"
#include "store/records.h"
#include "tools/exchange/day_rows.h"
#include "tools/query/fields.h"

namespace lunker {

namespace {

DayToDelete Listed(LogFiles& log, std::int32_t d, const DayRecord& day, int currentYear) {
  DayToDelete listed{d, "", TrimmedUtf8(day.location), 0};
  // A date that IsoDate cannot read is shown as it is stored, trimmed.
  listed.date = IsoDate(day.date, currentYear).value_or(TrimmedUtf8(day.date));
  for (const auto& [n, line] : log.DetailChain(day.firstDetail)) listed.fish += line.quantity;
  return listed;
}

std::string Days(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " day" : " days");
}

// Characters, not bytes, so that a location in UTF-8 keeps its column.
std::string Padded(const std::string& text, std::size_t width) {
  std::size_t characters = 0;
  // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted: "é" is two bytes
  // but one column.
  for (unsigned char c : text) characters += (c & 0xC0) != 0x80;
  return text + std::string(width > characters ? width - characters : 0, ' ');
}

}  // namespace

std::vector<DayToDelete> DaysNumbered(LogFiles& log, std::vector<std::int32_t> numbers,
                                      int currentYear) {
  std::sort(numbers.begin(), numbers.end());
  // unique drops only neighbours that are equal, hence the sort first: 5, 2, 5 becomes 2, 5.
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  std::vector<DayToDelete> days;
  for (std::int32_t d : numbers) {
    const std::optional<DayRecord> day = log.ReadDay(d);
    if (!day) {
      throw DeletionRefused("no day " + std::to_string(d) + " in the log (it holds " +
                            Days(static_cast<std::size_t>(log.dayCount())) + ")");
    }
    days.push_back(Listed(log, d, *day, currentYear));
  }
  return days;
}

std::vector<DayToDelete> DaysWhere(LogFiles& log, const Condition& where, int currentYear) {
  std::vector<DayToDelete> days;
  for (std::int32_t d = 1; d <= log.dayCount(); ++d) {
    const std::optional<DayRecord> day = log.ReadDay(d);
    if (!day) break;
    const DayFacts facts = FactsOf(*day, currentYear);
    const auto lines = log.DetailChain(day->firstDetail);
    // A day without lines is tested once, on its own facts. Otherwise the whole condition is put
    // to one line at a time, and a single line that meets it selects the entire day, its other
    // lines included.
    bool holds = lines.empty() && Holds(where, facts, nullptr);
    for (const auto& [n, line] : lines) holds = holds || Holds(where, facts, &line);
    if (holds) days.push_back(Listed(log, d, *day, currentYear));
  }
  if (days.empty()) throw DeletionRefused("no day in the log matches --where");
  return days;
}

std::string DeletedDaysFileName(FileSystem& fs, std::time_t now) {
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string stem = std::string("LUNKLDG.deleted-") + stamp;
  // The first try has no suffix; if that name exists, "-2" and "-3" follow until one is free. The
  // file is not created here.
  for (int k = 1;; ++k) {
    const std::string name = stem + (k == 1 ? "" : "-" + std::to_string(k)) + ".csv";
    if (!fs.OpenExisting(name, false)) return name;
  }
}

DeletionOutcome DeleteDays(FileSystem& fs, LogFiles log, const std::vector<DayToDelete>& days,
                           const std::string& fileName, int currentYear) {
  std::set<std::int32_t> numbers;
  for (const DayToDelete& day : days) numbers.insert(day.number);
  DeletionOutcome outcome;
  RewritePlan plan;
  // The lambdas hold references to locals of this function, which is sound because RewriteLog runs
  // before it returns.
  plan.drop = [&](std::int32_t d) { return numbers.count(d) > 0; };
  plan.asideName = fileName;
  plan.begin = [](AsideSink& out) {
    std::string header;
    AppendCsvHeader(header);
    out.Write(header);
  };
  DayValues values;
  std::string rows, dayPart;
  plan.aside = [&](const LoggedDay& day, AsideSink& out) {
    // notKept is filled while RewriteLog runs, so outcome is complete only after that call.
    ValuesOf(day, currentYear, values, outcome.notKept);
    rows.clear();
    AppendCsvDay(rows, values, day, dayPart);
    out.Write(rows);
  };
  outcome.rewrite = RewriteLog(fs, std::move(log), plan);
  return outcome;
}

std::vector<std::string> DayListing(const std::vector<DayToDelete>& days) {
  // The headings match the row widths below: "  day" is the 5 of %5d, "date" with its blanks is 10
  // plus the gap of 2, and "   fish" is the 7 of %7lld.
  std::vector<std::string> lines{"  day  date        " + Padded("location", kLocationWidth) +
                                 "   fish"};
  for (const DayToDelete& day : days) {
    char number[16], fish[24];
    std::snprintf(number, sizeof number, "%5d", day.number);
    std::snprintf(fish, sizeof fish, "%7lld", static_cast<long long>(day.fish));
    lines.push_back(std::string(number) + "  " + Padded(day.date, 10) + "  " +
                    Padded(day.location, kLocationWidth) + fish);
  }
  return lines;
}

}  // namespace lunker
