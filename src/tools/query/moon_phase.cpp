#include "tools/query/moon_phase.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "tools/query/moon_instants.h"

namespace lunker {

namespace {

constexpr std::string_view kNames[kMoonPhases] = {
    "new",  "waxing crescent", "first quarter", "waxing gibbous",
    "full", "waning gibbous",  "last quarter",  "waning crescent",
};

// The Julian day number of a Gregorian date (its noon).
long JulianDay(int year, int month, int day) {
  const int a = (14 - month) / 12;
  const long y = year + 4800L - a;
  const int m = month + 12 * a - 3;
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

// The quarters a log's dates lie among come from the table made at build
// time; any other is worked out once per thread.
double Instant(long q) {
  if (q >= -kTabledQuarters && q < kTabledQuarters)
    return kQuarterInstants[static_cast<std::size_t>(q + kTabledQuarters)];
  thread_local std::unordered_map<long, double> known;
  const auto found = known.find(q);
  if (found != known.end()) return found->second;
  const double instant = ComputeQuarterInstant(q);
  known.emplace(q, instant);
  return instant;
}

// The principal phase q whose instant is the last at or before the moment.
long PhaseBefore(double julianDay) {
  long q = static_cast<long>(std::floor((julianDay - kMeanNewMoon2000) / (kSynodicMonth / 4)));
  // The true instants stray less than a day from the mean ones.
  while (Instant(q) > julianDay) --q;
  while (Instant(q + 1) <= julianDay) ++q;
  return q;
}

MoonPhase PrincipalPhase(long q) { return static_cast<MoonPhase>(2 * (q - 4 * FloorDiv(q, 4))); }

}  // namespace

double MoonAge(int year, int month, int day) {
  const double noon = static_cast<double>(JulianDay(year, month, day));
  const long q = PhaseBefore(noon);
  return noon - Instant(4 * FloorDiv(q, 4));
}

MoonPhase MoonPhaseOn(int year, int month, int day) {
  const double noon = static_cast<double>(JulianDay(year, month, day));
  const long q = PhaseBefore(noon);
  const double from = Instant(q);
  const double share = (noon - from) / (Instant(q + 1) - from);
  const int past = share < 0.25 ? 0 : share < 0.75 ? 1 : 2;
  return static_cast<MoonPhase>((static_cast<int>(PrincipalPhase(q)) + past) % kMoonPhases);
}

PhaseInstant PrincipalPhaseNear(int year, int month, int day) {
  const double noon = static_cast<double>(JulianDay(year, month, day));
  long q = PhaseBefore(noon);
  if (Instant(q + 1) - noon < noon - Instant(q)) ++q;

  // Minutes since the start (midnight) of Julian day number 0's civil date.
  const long long minutes = std::llround((Instant(q) + 0.5) * 1440);
  const long jdn = FloorDiv(minutes, 1440);
  const int minuteOfDay = static_cast<int>(minutes - 1440LL * jdn);
  // The Gregorian date of a Julian day number.
  long l = jdn + 68569;
  const long n = 4 * l / 146097;
  l -= (146097 * n + 3) / 4;
  const long i = 4000 * (l + 1) / 1461001;
  l = l - 1461 * i / 4 + 31;
  const long j = 80 * l / 2447;
  const int d = static_cast<int>(l - 2447 * j / 80);
  l = j / 11;
  const int m = static_cast<int>(j + 2 - 12 * l);
  const int y = static_cast<int>(100 * (n - 49) + i + l);
  return {PrincipalPhase(q), y, m, d, minuteOfDay / 60, minuteOfDay % 60};
}

std::string_view MoonPhaseName(MoonPhase phase) { return kNames[static_cast<int>(phase)]; }

std::optional<MoonPhase> MoonPhaseNamed(std::string_view name) {
  for (int k = 0; k < kMoonPhases; ++k) {
    if (kNames[k].size() != name.size()) continue;
    bool same = true;
    for (std::size_t c = 0; c < name.size() && same; ++c)
      same = std::tolower(static_cast<unsigned char>(name[c])) == kNames[k][c];
    if (same) return static_cast<MoonPhase>(k);
  }
  return std::nullopt;
}

}  // namespace lunker
