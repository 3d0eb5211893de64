/*
 * Defines the fields a condition or a statistic can name, and reads and groups their values.
 * BuildFields joins the day and line tables with the derived fields, and Fields keeps the one list
 * that both name lookups search. FactsOf comes first for a day: it reads the date and the solunar
 * times once, and ValueOf then combines these facts with an optional catch line into a FieldValue.
 * GroupOf turns that value into the label of its band. What is blank or cannot be read travels on
 * as not entered, not as an error.
 */
#include "tools/query/fields.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/century.h"
#include "base/text.h"
#include "layout/stored_text.h"

namespace lunker {

namespace {

// "HH:MM" as minutes after midnight.
std::optional<int> ClockMinutes(const std::optional<std::string>& time) {
  // 06:30 gives 390. Digits must stand at these places or std::stoi throws; the callers pass what
  // DetailTime and SolunarTime return.
  if (!time) return std::nullopt;
  return std::stoi(time->substr(0, 2)) * 60 + std::stoi(time->substr(3, 2));
}

// A solunar time as the export reads it (the minutes may be blank), in minutes.
std::optional<int> SolunarMinutes(std::string_view stored) {
  if (stored.size() != 4 || stored == "    ") return std::nullopt;
  const auto hour = TwoDigits(stored.substr(0, 2));
  const auto minutes = TwoDigits(stored.substr(2, 2), true);
  // Hour 24 is let through and folds to 0 below, so 2415 gives 15.
  if (!hour || !minutes || *hour > 24 || *minutes > 59) return std::nullopt;
  return *hour % 24 * 60 + *minutes;
}

// Takes the shorter way round the clock: 23:50 and 00:10 are minutes 1430 and 10, which differ by
// 1420, so the distance is 20.
int ClockDistance(int a, int b) {
  const int d = std::abs(a - b) % 1440;
  return std::min(d, 1440 - d);
}

// How a field of the table is seen here, and the band its tables use.
StatsKind KindOf(const DayField& field) {
  switch (field.kind) {
    case FieldKind::Whole:
    case FieldKind::Hundredths:
      return StatsKind::Number;
    case FieldKind::Tendency:
      return StatsKind::Trend;
    case FieldKind::Date:
      return StatsKind::Date;
    case FieldKind::SolunarTime:
    case FieldKind::LineTime:
      return StatsKind::Time;
    case FieldKind::Text:
      break;
  }
  // Typed as text, but numbers all the same.
  const std::string_view name = field.name;
  return name == "waterTemp" || name == "windVelocity" ? StatsKind::Number : StatsKind::Text;
}

// The width of a group in the field's own unit, minutes for times. 0 means no bands, and GroupOf
// then uses the value's text or the month's name.
double BandOf(const DayField& field) {
  const std::string_view name = field.name;
  if (name == "waterTemp" || name == "airTemp" || name == "depth" || name == "windVelocity")
    return 5;
  if (name == "barometer") return 0.1;
  if (field.kind == FieldKind::SolunarTime || field.kind == FieldKind::LineTime) return 60;
  return 0;
}

std::vector<StatsField> BuildFields() {
  std::vector<StatsField> fields;
  // The order of the list settles ties in NearestFieldName. The last member of an entry points
  // back into its table, so the tables must outlive the list.
  for (std::span<const DayField> table : {GeneralFields(), LineFields()}) {
    for (const DayField& field : table) {
      fields.push_back(
          {field.name, field.of == FieldOf::Line, KindOf(field), BandOf(field), &field});
    }
  }
  // Derived fields have a null stored pointer, so ValueOf has to branch on derived before it
  // follows stored.
  fields.push_back({"month", false, StatsKind::Number, 0, nullptr, Derived::Month});
  fields.push_back({"year", false, StatsKind::Number, 0, nullptr, Derived::Year});
  fields.push_back({"moonPhase", false, StatsKind::Text, 0, nullptr, Derived::MoonPhase});
  fields.push_back({"solunar", true, StatsKind::Text, 0, nullptr, Derived::Solunar});
  return fields;
}

// Built on first use and not changed afterwards, so the pointers FindStatsField hands out stay
// valid while conditions hold them.
const std::vector<StatsField>& Fields() {
  static const std::vector<StatsField> fields = BuildFields();
  return fields;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Counts the insertions, deletions and replacements that turn one text into the other, keeping a
// single row of the table. For dept and depth the result is 1.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // The old value of this column must be saved before it is overwritten, because it is the
      // diagonal for the next column.
      const std::size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

std::string Number(double value, const char* format) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string ClockText(int minutes) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60 % 24, minutes % 60);
  return text;
}

FieldValue Derive(Derived derived, const DayFacts& facts, const DetailRecord* line) {
  FieldValue value;
  switch (derived) {
    case Derived::Month:
    case Derived::Year: {
      const std::optional<int>& part = derived == Derived::Month ? facts.month : facts.year;
      if (!part) return value;
      return {true, std::to_string(*part), static_cast<double>(*part)};
    }
    case Derived::MoonPhase:
      if (!facts.phase) return value;
      return {true, std::string(MoonPhaseName(*facts.phase)), 0};
    case Derived::Solunar: {
      if (line == nullptr) return value;
      const std::optional<int> time = ClockMinutes(DetailTime(line->time));
      const bool anyTyped = std::any_of(std::begin(facts.solunar), std::end(facts.solunar),
                                        [](const std::optional<int>& t) { return t.has_value(); });
      // Without a catch time or any solunar time typed there is nothing to tell.
      if (!time || !anyTyped) return value;
      // FactsOf puts the two major times first, with a reach of 60 minutes, then the two minor
      // ones, with 30. Majors are tried first and win: a catch at 06:30 with a major at 07:20 is
      // 50 minutes off and counts as major, even with a minor at 06:40.
      for (int k = 0; k < 4; ++k) {
        const int reach = k < 2 ? 60 : 30;
        if (facts.solunar[k] && ClockDistance(*time, *facts.solunar[k]) <= reach) {
          return {true, k < 2 ? "major" : "minor", 0};
        }
      }
      return {true, "neither", 0};
    }
    case Derived::None:
      break;
  }
  return value;
}

}  // namespace

// Reads the number a text begins with, after blanks, and ignores the rest: 62 F gives 62 and 12-15
// gives 12. Both .5 and 5. count, but a sign or a dot alone does not. Exponents are not read, so
// 3e2 gives 3.
std::optional<double> LeadingNumber(std::string_view text) {
  std::size_t k = text.find_first_not_of(' ');
  if (k == std::string_view::npos) return std::nullopt;
  std::size_t end = k;
  if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
  bool digits = false;
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) {
    ++end;
    digits = true;
  }
  if (end < text.size() && text[end] == '.') {
    ++end;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) {
      ++end;
      digits = true;
    }
  }
  if (!digits) return std::nullopt;
  return std::strtod(std::string(text.substr(k, end - k)).c_str(), nullptr);
}

std::string_view MonthName(int month) {
  static constexpr std::string_view kMonths[] = {"January",   "February", "March",    "April",
                                                 "May",       "June",     "July",     "August",
                                                 "September", "October",  "November", "December"};
  return month >= 1 && month <= 12 ? kMonths[month - 1] : std::string_view("?");
}

// The facts keep a pointer to the record, which has to outlive them. The date is read as month,
// day, year: 042124 is month 4, day 21 and year 24, which FullYear completes. If one part is
// unreadable or out of range, the date facts stay empty together. Without withPhase, moonPhase
// counts as not entered.
DayFacts FactsOf(const DayRecord& day, int currentYear, bool withPhase) {
  DayFacts facts;
  facts.day = &day;
  if (day.date.size() == 6) {
    const auto month = TwoDigits(std::string_view(day.date).substr(0, 2));
    const auto dom = TwoDigits(std::string_view(day.date).substr(2, 2));
    const auto year = TwoDigits(std::string_view(day.date).substr(4, 2));
    if (month && dom && year && *month >= 1 && *month <= 12 && *dom >= 1 && *dom <= 31) {
      facts.year = FullYear(*year, currentYear);
      facts.month = month;
      facts.dayOfMonth = dom;
      if (withPhase) facts.phase = MoonPhaseOn(*facts.year, *month, *dom);
      // Built by hand: this runs once for every day of the log.
      const auto digits = [](int value, int count) {
        // Digits are filled in from the right over zeros, so 4 in two places is 04. Compares needs
        // this fixed width to order dates as text.
        std::string text(static_cast<std::size_t>(count), '0');
        for (int k = count - 1; k >= 0; --k, value /= 10)
          text[static_cast<std::size_t>(k)] = static_cast<char>('0' + value % 10);
        return text;
      };
      facts.isoDate = digits(*facts.year, 4) + "-" + digits(*month, 2) + "-" + digits(*dom, 2);
    }
  }
  const std::string* times[4] = {&day.majorHi, &day.majorLo, &day.minorHi, &day.minorLo};
  for (int k = 0; k < 4; ++k) facts.solunar[k] = SolunarMinutes(*times[k]);
  return facts;
}

std::span<const StatsField> StatsFields() { return Fields(); }

const StatsField* FindStatsField(std::string_view name) {
  const std::string lower = Lower(name);
  for (const StatsField& field : Fields()) {
    if (Lower(field.name) == lower) return &field;
  }
  return nullptr;
}

std::string NearestFieldName(std::string_view name) {
  const std::string lower = Lower(name);
  const StatsField* nearest = nullptr;
  std::size_t best = 0;
  for (const StatsField& field : Fields()) {
    const std::size_t d = EditDistance(lower, Lower(field.name));
    // On a tie the earlier field stays. The derived fields keep the list from being empty, so
    // nearest is set when the loop ends.
    if (nearest == nullptr || d < best) {
      nearest = &field;
      best = d;
    }
  }
  return nearest->name;
}

FieldValue ValueOf(const StatsField& field, const DayFacts& facts, const DetailRecord* line) {
  if (field.derived != Derived::None) return Derive(field.derived, facts, line);
  FieldValue value;
  if (field.ofLine && line == nullptr) return value;
  // StoredText and StoredNumber take both records, so a default-built one is passed for a side
  // that is absent. Being static, they are built once and not on each call.
  static const DayRecord noDay;
  static const DetailRecord noLine;
  const DayRecord& day = facts.day != nullptr ? *facts.day : noDay;
  const DetailRecord& detail = line != nullptr ? *line : noLine;
  const DayField& stored = *field.stored;
  switch (stored.kind) {
    case FieldKind::Text:
    case FieldKind::Tendency: {
      value.text = TrimmedUtf8(StoredText(stored, day, detail));
      value.entered = !value.text.empty();
      if (field.kind == StatsKind::Number) {
        // The text stays as typed, and the number alone decides whether the field is entered: calm
        // as windVelocity keeps its text but counts as not entered.
        const auto number = LeadingNumber(StoredText(stored, day, detail));
        value.entered = number.has_value();
        value.number = number.value_or(0);
      } else if (field.kind == StatsKind::Trend && value.entered) {
        // Other marks count as not entered. The two words must stay the same as those TakeValue
        // stores, or no Trend would match.
        if (value.text != "+" && value.text != "-") return {};
        value.text = value.text == "+" ? "rising" : "falling";
      }
      return value;
    }
    case FieldKind::Whole: {
      const std::int16_t number = StoredNumber(stored, day, detail);
      value.entered = WholeEntered(stored, number);
      value.number = number;
      value.text = std::to_string(number);
      return value;
    }
    case FieldKind::Hundredths: {
      const std::int16_t number = StoredNumber(stored, day, detail);
      // A stored 0 counts as blank. 2990 gives 29.9 with the text 29.90.
      value.entered = number != 0;
      value.number = number / 100.0;
      value.text = Number(value.number, "%.2f");
      return value;
    }
    case FieldKind::Date:
      value.entered = !facts.isoDate.empty();
      value.text = facts.isoDate;
      return value;
    case FieldKind::SolunarTime:
    case FieldKind::LineTime: {
      // Line times are stored as numbers and solunar times as text. ClockMinutes needs both in the
      // form HH:MM.
      const std::optional<std::string> time = stored.kind == FieldKind::LineTime
                                                  ? DetailTime(StoredNumber(stored, day, detail))
                                                  : SolunarTime(StoredText(stored, day, detail));
      if (!time) return value;
      return {true, *time, static_cast<double>(*ClockMinutes(time))};
    }
  }
  return value;
}

std::string GroupOf(const StatsField& field, const FieldValue& value) {
  if (!value.entered) return std::string(kNotEntered);
  // Has to come before the band test: month has no band and would come out as 4 instead of April.
  if (field.derived == Derived::Month)
    return std::string(MonthName(static_cast<int>(value.number)));
  if (field.band == 0) return value.text;
  // Integer division drops the minutes, so 06:30, which is 390, gives 360 and the group
  // 06:00-06:59.
  if (field.kind == StatsKind::Time)
    return ClockText(static_cast<int>(value.number) / 60 * 60) + "-" +
           ClockText(static_cast<int>(value.number) / 60 * 60 + 59);
  if (field.band < 1) {
    // Hundredths: work in whole hundredths so 29.90 is not 29.8999.
    const long hundredths = std::lround(value.number * 100);
    const long step = std::lround(field.band * 100);
    // Division rounds toward zero, so negative values are shifted first to round down. 29.95 is
    // 2995, its low end 2990 and its group 29.90-29.99.
    const long low = (hundredths >= 0 ? hundredths / step : (hundredths - step + 1) / step) * step;
    return Number(low / 100.0, "%.2f") + "-" + Number((low + step - 1) / 100.0, "%.2f");
  }
  const long step = std::lround(field.band);
  // Fractions are floored before the banding, so 64.7 stays in 60-64. For -3 the shift gives (-3 -
  // 5 + 1) / 5 = -1 and a low end of -5; plain division would put it into 0-4.
  const long whole = static_cast<long>(std::floor(value.number));
  const long low = (whole >= 0 ? whole / step : (whole - step + 1) / step) * step;
  return std::to_string(low) + "-" + std::to_string(low + step - 1);
}

}  // namespace lunker
