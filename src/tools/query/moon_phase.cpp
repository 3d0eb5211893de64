#include "tools/query/moon_phase.h"

#include <cctype>
#include <cmath>

namespace lunker {

namespace {

constexpr double kSynodicMonth = 29.530588853;
// The new moon of 2000-01-06 18:14 UTC as a Julian day.
constexpr double kKnownNewMoon = 2451550.26;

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

}  // namespace

double MoonAge(int year, int month, int day) {
  const double age = std::fmod(JulianDay(year, month, day) - kKnownNewMoon, kSynodicMonth);
  return age < 0 ? age + kSynodicMonth : age;
}

MoonPhase MoonPhaseOn(int year, int month, int day) {
  const double eighths = MoonAge(year, month, day) / kSynodicMonth * kMoonPhases;
  return static_cast<MoonPhase>(static_cast<int>(std::floor(eighths + 0.5)) % kMoonPhases);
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
