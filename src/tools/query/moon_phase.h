#pragma once
// The moon's phase on a day, worked out from the date alone: the log's own
// moon field is whatever the angler typed, often nothing.
//
// The phases come from the true instants of new moon, first quarter, full
// moon and last quarter (the lunation series with its periodic terms in the
// Sun's and Moon's anomalies, the Moon's latitude argument, its node and the
// planets), in UTC, so a day is named as a printed moon calendar names it.

#include <optional>
#include <string_view>

namespace lunker {

enum class MoonPhase {
  New,
  WaxingCrescent,
  FirstQuarter,
  WaxingGibbous,
  Full,
  WaningGibbous,
  LastQuarter,
  WaningCrescent,
};
inline constexpr int kMoonPhases = 8;

// Days from the last true new moon to noon (UTC) of that day: 0 up to the
// length of that lunation (29.3 to 29.8 days).
double MoonAge(int year, int month, int day);
// The named phase at noon (UTC) of the day. Each of new, first quarter, full
// and last quarter holds for the quarter of the way to its neighbours on
// either side of its true instant (about three and a half days, always
// including the day the instant falls on); the crescents and gibbous phases
// take the half between.
MoonPhase MoonPhaseOn(int year, int month, int day);

// The true instant of a principal phase, in UTC, rounded to the minute.
struct PhaseInstant {
  MoonPhase phase;  // New, FirstQuarter, Full or LastQuarter
  int year, month, day, hour, minute;
};
// The principal phase whose instant lies nearest noon (UTC) of the day.
PhaseInstant PrincipalPhaseNear(int year, int month, int day);

// "new", "waxing crescent", "first quarter" ... as the tables and --where say them.
std::string_view MoonPhaseName(MoonPhase phase);
std::optional<MoonPhase> MoonPhaseNamed(std::string_view name);

}  // namespace lunker
