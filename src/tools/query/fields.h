#pragma once
// The fields the statistics count by and --where filters on (for the
// statistics and the deletion alike): every field of the day's field table,
// seen as text, number, tendency, date or time, and the derived ones (month,
// year, moonPhase of the date; solunar of a catch line's time).

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "layout/day_fields.h"
#include "store/records.h"
#include "tools/query/moon_phase.h"

namespace lunker {

// What a day's date and solunar times say once read, worked out once per day.
struct DayFacts {
  const DayRecord* day = nullptr;
  std::optional<int> year, month, dayOfMonth;  // the date, its century by the rule
  std::optional<MoonPhase> phase;
  std::string isoDate;  // empty when the date is not readable
  // Minutes after midnight of majorHi, majorLo, minorHi, minorLo.
  std::optional<int> solunar[4];
};

// Reads the date (the century from currentYear) and the solunar times; the
// moon's phase too unless withPhase is false (it is the dearest part).
DayFacts FactsOf(const DayRecord& day, int currentYear, bool withPhase = true);

enum class StatsKind {
  Text,    // compared without regard to case; ~ finds a part
  Number,  // compared as numbers
  Trend,   // rising or falling
  Date,    // YYYY-MM-DD
  Time,    // HH:MM on the 24-hour clock
};

enum class Derived { None, Month, Year, MoonPhase, Solunar };

struct StatsField {
  const char* name;
  bool ofLine;  // a catch line's field, else the day's
  StatsKind kind;
  double band;                       // width of a table's bands; 0 = each value its own
  const DayField* stored = nullptr;  // its field of the table, none for the derived
  Derived derived = Derived::None;
};

// Every field, the day's first, then the catch line's, then the derived.
std::span<const StatsField> StatsFields();
// The field of that name, case ignored; none when there is none.
const StatsField* FindStatsField(std::string_view name);
// The real field name nearest to a mistyped one.
std::string NearestFieldName(std::string_view name);

// A field's value for a day and one of its catch lines (line may be none for
// a day without lines: the line's fields are then not entered).
struct FieldValue {
  bool entered = false;
  std::string text;   // as shown: UTF-8, trailing blanks gone
  double number = 0;  // Number: the value; Time: minutes after midnight
};
FieldValue ValueOf(const StatsField& field, const DayFacts& facts, const DetailRecord* line);

// The group a value falls in for a table: its band ("55-59", "29.90-29.99",
// "06:00-06:59"), a month's name, or the text itself; "(not entered)" when blank.
std::string GroupOf(const StatsField& field, const FieldValue& value);
inline constexpr std::string_view kNotEntered = "(not entered)";

// The numeric value of typed text: leading blanks, a sign, digits and a
// decimal part; none when it does not begin with a number.
std::optional<double> LeadingNumber(std::string_view text);

// "January" ... "December".
std::string_view MonthName(int month);

}  // namespace lunker
