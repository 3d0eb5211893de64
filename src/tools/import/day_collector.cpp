#include "tools/import/day_collector.h"

#include "base/text.h"
#include "layout/stored_text.h"
#include "store/location_index.h"
#include "tools/import/field_values.h"

namespace lunker {

DayCollector::DayCollector(std::string fileName, int currentYear)
    : fileName_(VisibleText(fileName)), currentYear_(currentYear) {
  // What is not given is stored as the program stores a field left empty:
  // worked out once, and each new day and line begins as a copy.
  DetailRecord noLine;
  for (const DayField& field : GeneralFields())
    PutFieldValue(field, "", currentYear_, emptyDay_, noLine);
  DayRecord noDay;
  for (const DayField& field : LineFields())
    PutFieldValue(field, "", currentYear_, noDay, emptyLine_);
}

void DayCollector::BeginDay(long line) {
  EndDay();
  if (seen_ >= static_cast<std::size_t>(LocationIndex::kCapacity)) {
    Fault(line, "",
          "more days than a log holds (" + std::to_string(LocationIndex::kCapacity) + ")");
    tooMany_ = true;
    return;
  }
  ++seen_;
  if (progress && seen_ % 512 == 0) progress(seen_, reached_);
  day_.day = emptyDay_;
  day_.details.clear();
  day_.remarks.clear();
  dayLine_ = line;
  lineOpen_ = false;
  dateFaulted_ = locationFaulted_ = false;
  open_ = true;
}

void DayCollector::DayValue(const DayField& field, std::string_view text, long line) {
  if (!open_) return;
  std::string note;
  if (auto why = PutFieldValue(field, text, currentYear_, day_.day, noLine_, &note)) {
    Fault(line, field.name, *why);
    if (field.kind == FieldKind::Date) dateFaulted_ = true;
    if (field.dayText == &DayRecord::location) locationFaulted_ = true;
  } else if (!note.empty() && notes_.size() < kMaxFaults) {
    notes_.push_back(fileName_ + ":" + std::to_string(line) + ": " + field.name + ": " + note);
  }
}

void DayCollector::BeginLine() {
  if (!open_) return;
  // A reading that only checks puts each line's values into one scratch line.
  if (countOnly) {
    noLine_ = emptyLine_;
    lineOpen_ = true;
  } else {
    day_.details.push_back(emptyLine_);
  }
  ++details_;
}

void DayCollector::LineValue(const DayField& field, std::string_view text, long line) {
  if (!open_ || (countOnly ? !lineOpen_ : day_.details.empty())) return;
  DetailRecord& into = countOnly ? noLine_ : day_.details.back();
  if (auto why = PutFieldValue(field, text, currentYear_, noDay_, into)) {
    Fault(line, field.name, *why);
  }
}

void DayCollector::Remark(std::string_view text, long line) {
  if (!open_) return;
  std::string stored;
  if (auto why = RemarksLineText(text, stored)) {
    Fault(line, "remarks", "line " + std::to_string(day_.remarks.size() + 1) + ": " + *why);
  }
  day_.remarks.push_back(std::move(stored));
  ++remarks_;
}

void DayCollector::EndDay() {
  if (!open_) return;
  open_ = false;
  // The program refuses a day without its place or its date; so does the import.
  if (Blank(day_.day.date) && !dateFaulted_) Fault(dayLine_, "date", "empty");
  if (Blank(day_.day.location) && !locationFaulted_) Fault(dayLine_, "location", "empty");
  // Once a fault is found nothing will be written: the days are not kept.
  if (!faults_.empty()) return;
  ++sound_;
  if (onDay) {
    onDay(day_);
  } else {
    days_.push_back(std::move(day_));
  }
}

void DayCollector::Fault(long line, std::string_view what, std::string_view why) {
  if (faults_.size() >= kMaxFaults) {
    faultsLeftOut_ = true;
    return;
  }
  std::string fault = fileName_ + ":" + std::to_string(line) + ": ";
  // The file's own text (a header, a key, a parser's quote) shown harmlessly.
  if (!what.empty()) fault += VisibleText(what) + ": ";
  faults_.push_back(fault + VisibleText(why));
}

}  // namespace lunker
