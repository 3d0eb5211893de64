#pragma once
// The true instants of the moon's principal phases, worked out in one place:
// at build time for the quarters a log's dates lie among, into the table the
// phases are read from, and at run time for any other.

#include <cstddef>

namespace lunker {

inline constexpr double kSynodicMonth = 29.530588861;
// The mean new moon of 2000-01-06 (lunation 0) as a Julian ephemeris day.
inline constexpr double kMeanNewMoon2000 = 2451550.09766;

// a / b rounded down.
inline long FloorDiv(long long a, long b) {
  return static_cast<long>(a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0));
}

// The instant (Julian day, UT) of principal phase number q: lunation q / 4
// counted from the new moon of 2000-01-06, q % 4 its quarter.
double ComputeQuarterInstant(long q);

// The quarters either side of 2000-01-06 that the table holds: 1730 to 2270.
inline constexpr long kTabledQuarters = 13400;
// ComputeQuarterInstant(q) at q + kTabledQuarters, for q from
// -kTabledQuarters up to kTabledQuarters: made at build time by it.
extern const double kQuarterInstants[2 * kTabledQuarters];

}  // namespace lunker
