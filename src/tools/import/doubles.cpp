/*
 * Each day is boiled down to one string, its print, and two days are doubles when their prints are
 * equal. Days from a log and days from an import both become a LoggedDay first, so PrintOf treats
 * them alike. NewDayOf goes the other way, from a logged day to one that can be stored anew.
 */
#include "tools/import/doubles.h"

#include <utility>

#include "base/text.h"
#include "store/records.h"

namespace lunker {

namespace {

void Append(std::string& print, const ExportValue& value) {
  // The kind is part of the print, so equal texts of different kinds do not match.
  print += static_cast<char>('0' + static_cast<int>(value.kind));
  print += value.text;
  // Ends each value, so that "ab", "c" and "a", "bc" give different prints.
  print += '\x1f';
}

}  // namespace

std::string LogDays::PrintOf(const LoggedDay& day) {
  unreadable_.clear();
  ValuesOf(day, currentYear_, values_, unreadable_);
  std::string print;
  // The day's number (values 0) is where it is, not what it is.
  for (std::size_t k = 1; k < values_.day.size(); ++k) Append(print, values_.day[k]);
  // values_ is reused from day to day; lineCount says how many of its lines belong to this one.
  for (std::size_t n = 0; n < values_.lineCount; ++n) {
    print += '\x1e';
    for (const ExportValue& value : values_.lines[n]) Append(print, value);
  }
  for (const std::string& remark : day.remarks) {
    print += '\x1d';
    print += remark;
  }
  return print;
}

void LogDays::Add(const LoggedDay& day) { prints_.insert(PrintOf(day)); }

bool LogDays::Holds(const LoggedDay& day) { return prints_.count(PrintOf(day)) > 0; }

void LogDays::AddAll(Log& log) {
  LoggedDay logged;
  for (std::int32_t d = 1; d <= log.dayCount(); ++d) {
    const std::optional<DayRecord> day = log.Day(d);
    if (!day) break;
    logged.number = d;
    logged.day = *day;
    // logged is reused too, so each list must be emptied or the previous day's entries would enter
    // this print.
    logged.lines.clear();
    logged.lineRecords.clear();
    for (auto& [n, line] : log.DetailChain(day->firstDetail)) {
      logged.lines.push_back(std::move(line));
      logged.lineRecords.push_back(n);
    }
    logged.remarks.clear();
    logged.remarkRecords.clear();
    for (const auto& [n, line] : log.RemarksChain(day->firstRemark)) {
      logged.remarks.push_back(TrimmedUtf8(line.text));
      logged.remarkRecords.push_back(n);
    }
    Add(logged);
  }
}

LoggedDay LoggedDayOf(const NewDay& day) {
  LoggedDay logged;
  logged.day = day.day;
  logged.lines = day.details;
  // Zeros stand in for record numbers, one per line, as the day has no records yet.
  logged.lineRecords.assign(day.details.size(), 0);
  for (const std::string& remark : day.remarks) {
    // Fitted to the stored width and trimmed as AddAll trims, so the same remark compares equal.
    logged.remarks.push_back(TrimmedUtf8(FitText(remark, kRemarksTextWidth)));
  }
  logged.remarkRecords.assign(day.remarks.size(), 0);
  return logged;
}

NewDay NewDayOf(const LoggedDay& day, LogFiles& from) {
  NewDay made;
  made.day = day.day;
  // Links are record numbers in the other log and mean nothing in this one.
  made.day.firstDetail = made.day.firstRemark = 0;
  for (DetailRecord line : day.lines) {
    line.dayRecord = line.nextDetail = 0;
    made.details.push_back(std::move(line));
  }
  for (std::int32_t n : day.remarkRecords) {
    if (const std::optional<RemarksRecord> line = from.ReadRemark(n))
      made.remarks.push_back(line->text);
  }
  return made;
}

}  // namespace lunker
