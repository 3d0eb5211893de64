#pragma once
// The moon's phase on a day, worked out from the date alone: the log's own
// moon field is whatever the angler typed, often nothing.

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

// Days since the last new moon at noon of that day (0 up to a lunar month),
// from the mean lunar month; within a day of the true moon, well inside the
// three and a half days each named phase spans.
double MoonAge(int year, int month, int day);
// The named phase: new and full within an eighth of a month around them.
MoonPhase MoonPhaseOn(int year, int month, int day);

// "new", "waxing crescent", "first quarter" ... as the tables and --where say them.
std::string_view MoonPhaseName(MoonPhase phase);
std::optional<MoonPhase> MoonPhaseNamed(std::string_view name);

}  // namespace lunker
