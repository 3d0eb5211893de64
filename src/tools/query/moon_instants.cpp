/*
 * Turns a phase number into the Julian day, in UT, at which the moon truly reaches that new moon,
 * quarter or full moon. It starts from the mean instant, a polynomial in the lunation count, and
 * adds periodic corrections chosen by the quarter, then the small planetary ones. The sum is in
 * dynamical time until the last step, where DeltaTSeconds takes it to UT. Nothing is kept between
 * calls; the constant tables are the only shared data, and Instant in moon_phase.cpp remembers
 * results outside its table.
 */
#include "tools/query/moon_instants.h"

#include <cmath>
#include <cstdint>
#include <iterator>

namespace lunker {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Drops whole turns before scaling, since the angles grow by hundreds of degrees a lunation. fmod
// keeps the sign, so lunations before 2000 can give negative angles, which sine and cosine take as
// they are.
double Radians(double degrees) { return std::fmod(degrees, 360.0) * kPi / 180.0; }

// One periodic term: coef * E^e * sin(mp M' + m M + f F + om Omega), in days.
struct Term {
  double coef;
  // The four multiples index arrays of powers from -4 to 4, so a term beyond that range would read
  // outside them.
  std::int8_t mp, m, f, om, e;
};

constexpr Term kNewMoonTerms[] = {
    {-0.40720, 1, 0, 0, 0, 0}, {0.17241, 0, 1, 0, 0, 1},    {0.01608, 2, 0, 0, 0, 0},
    {0.01039, 0, 0, 2, 0, 0},  {0.00739, 1, -1, 0, 0, 1},   {-0.00514, 1, 1, 0, 0, 1},
    {0.00208, 0, 2, 0, 0, 2},  {-0.00111, 1, 0, -2, 0, 0},  {-0.00057, 1, 0, 2, 0, 0},
    {0.00056, 2, 1, 0, 0, 1},  {-0.00042, 3, 0, 0, 0, 0},   {0.00042, 0, 1, 2, 0, 1},
    {0.00038, 0, 1, -2, 0, 1}, {-0.00024, 2, -1, 0, 0, 1},  {-0.00017, 0, 0, 0, 1, 0},
    {-0.00007, 1, 2, 0, 0, 0}, {0.00004, 2, 0, -2, 0, 0},   {0.00004, 0, 3, 0, 0, 0},
    {0.00003, 1, 1, -2, 0, 0}, {0.00003, 2, 0, 2, 0, 0},    {-0.00003, 1, 1, 2, 0, 0},
    {0.00003, 1, -1, 2, 0, 0}, {-0.00002, 1, -1, -2, 0, 0}, {-0.00002, 3, 1, 0, 0, 0},
    {0.00002, 4, 0, 0, 0, 0},
};

constexpr Term kFullMoonTerms[] = {
    {-0.40614, 1, 0, 0, 0, 0}, {0.17302, 0, 1, 0, 0, 1},    {0.01614, 2, 0, 0, 0, 0},
    {0.01043, 0, 0, 2, 0, 0},  {0.00734, 1, -1, 0, 0, 1},   {-0.00515, 1, 1, 0, 0, 1},
    {0.00209, 0, 2, 0, 0, 2},  {-0.00111, 1, 0, -2, 0, 0},  {-0.00057, 1, 0, 2, 0, 0},
    {0.00056, 2, 1, 0, 0, 1},  {-0.00042, 3, 0, 0, 0, 0},   {0.00042, 0, 1, 2, 0, 1},
    {0.00038, 0, 1, -2, 0, 1}, {-0.00024, 2, -1, 0, 0, 1},  {-0.00017, 0, 0, 0, 1, 0},
    {-0.00007, 1, 2, 0, 0, 0}, {0.00004, 2, 0, -2, 0, 0},   {0.00004, 0, 3, 0, 0, 0},
    {0.00003, 1, 1, -2, 0, 0}, {0.00003, 2, 0, 2, 0, 0},    {-0.00003, 1, 1, 2, 0, 0},
    {0.00003, 1, -1, 2, 0, 0}, {-0.00002, 1, -1, -2, 0, 0}, {-0.00002, 3, 1, 0, 0, 0},
    {0.00002, 4, 0, 0, 0, 0},
};

// Serves first and last quarter alike; what differs between the two is the sign of w, added after
// the sum.
constexpr Term kQuarterTerms[] = {
    {-0.62801, 1, 0, 0, 0, 0}, {0.17172, 0, 1, 0, 0, 1},    {-0.01183, 1, 1, 0, 0, 1},
    {0.00862, 2, 0, 0, 0, 0},  {0.00804, 0, 0, 2, 0, 0},    {0.00454, 1, -1, 0, 0, 1},
    {0.00204, 0, 2, 0, 0, 2},  {-0.00180, 1, 0, -2, 0, 0},  {-0.00070, 1, 0, 2, 0, 0},
    {-0.00040, 3, 0, 0, 0, 0}, {-0.00034, 2, -1, 0, 0, 1},  {0.00032, 0, 1, 2, 0, 1},
    {0.00032, 0, 1, -2, 0, 1}, {-0.00028, 1, 2, 0, 0, 2},   {0.00027, 2, 1, 0, 0, 1},
    {-0.00017, 0, 0, 0, 1, 0}, {-0.00005, 1, -1, -2, 0, 0}, {0.00004, 2, 0, 2, 0, 0},
    {-0.00004, 1, 1, 2, 0, 0}, {0.00004, 1, -2, 0, 0, 0},   {0.00003, 1, 1, -2, 0, 0},
    {0.00003, 0, 3, 0, 0, 0},  {0.00002, 2, 0, -2, 0, 0},   {0.00002, 1, -1, 2, 0, 0},
    {-0.00002, 3, 1, 0, 0, 0},
};

// The planetary arguments' start (degrees), rate (degrees a lunation) and
// amplitude (days); the first also has a T^2 term.
struct Planetary {
  double start, rate, coef;
};
// Order matters for the first entry: the loop gives index 0 the extra T^2 term.
constexpr Planetary kPlanetaryTerms[] = {
    {299.77, 0.107408, 0.000325},  {251.88, 0.016321, 0.000165}, {251.83, 26.651886, 0.000164},
    {349.42, 36.412478, 0.000126}, {84.66, 18.206239, 0.000110}, {141.74, 53.303771, 0.000062},
    {207.14, 2.453732, 0.000060},  {154.84, 7.306860, 0.000056}, {34.52, 27.261239, 0.000047},
    {207.19, 0.121824, 0.000042},  {291.34, 1.844379, 0.000040}, {161.72, 24.198154, 0.000037},
    {239.56, 25.513099, 0.000035}, {331.55, 3.592518, 0.000023},
};

// TT - UT in seconds for a decimal year: the polynomial fits of the
// observed values from 1900 and their extrapolation to 2150, the long-term
// parabola outside. Its error, a minute at most in this range, moves no day.
double DeltaTSeconds(double year) {
  if (year >= 1900 && year < 1920) {
    const double t = year - 1900;
    return -2.79 + 1.494119 * t - 0.0598939 * t * t + 0.0061966 * t * t * t -
           0.000197 * t * t * t * t;
  }
  if (year >= 1920 && year < 1941) {
    const double t = year - 1920;
    return 21.20 + 0.84493 * t - 0.076100 * t * t + 0.0020936 * t * t * t;
  }
  if (year >= 1941 && year < 1961) {
    // Measured from 1950, inside the range, so t runs from -9 to 11; each fit has its own origin
    // and its coefficients hold for that one alone.
    const double t = year - 1950;
    return 29.07 + 0.407 * t - t * t / 233 + t * t * t / 2547;
  }
  if (year >= 1961 && year < 1986) {
    const double t = year - 1975;
    return 45.45 + 1.067 * t - t * t / 260 - t * t * t / 718;
  }
  if (year >= 1986 && year < 2005) {
    const double t = year - 2000;
    return 63.86 + 0.3345 * t - 0.060374 * t * t + 0.0017275 * t * t * t +
           0.000651814 * t * t * t * t + 0.00002373599 * t * t * t * t * t;
  }
  if (year >= 2005 && year < 2050) {
    const double t = year - 2000;
    return 62.92 + 0.32217 * t + 0.005589 * t * t;
  }
  const double u = (year - 1820) / 100;
  // The linear part fades to nothing at 2150, where the plain parabola takes over. At 2050 it
  // gives -20 + 169.28 - 56.28 = 93.00, meeting the fit before it.
  if (year >= 2050 && year < 2150) return -20 + 32 * u * u - 0.5628 * (2150 - year);
  return -20 + 32 * u * u;
}

}  // namespace

// PhaseBefore steps through these results one q at a time and relies on their rising with q.
double ComputeQuarterInstant(long q) {
  const double k = static_cast<double>(q) / 4;
  // Rounding down keeps this 0 to 3 for negative q: -2 gives -2 + 4 = 2, a full moon, where the %
  // operator would give -2 and pick the wrong table.
  const long quarter = q - 4 * FloorDiv(q, 4);
  // Julian centuries from 2000, at 1236.85 lunations a century.
  const double t = k / 1236.85;
  const double t2 = t * t, t3 = t2 * t, t4 = t3 * t;

  double jde = kMeanNewMoon2000 + kSynodicMonth * k + 0.00015437 * t2 - 0.000000150 * t3 +
               0.00000000073 * t4;
  const double e = 1 - 0.002516 * t - 0.0000074 * t2;
  const double sunAnomaly = Radians(2.5534 + 29.10535670 * k - 0.0000014 * t2 - 0.00000011 * t3);
  const double moonAnomaly =
      Radians(201.5643 + 385.81693528 * k + 0.0107582 * t2 + 0.00001238 * t3 - 0.000000058 * t4);
  const double latitude =
      Radians(160.7108 + 390.67050284 * k - 0.0016118 * t2 - 0.00000227 * t3 + 0.000000011 * t4);
  const double node = Radians(124.7746 - 1.56375588 * k + 0.0020672 * t2 + 0.00000215 * t3);

  // The terms' sines as imaginary parts of products of the four arguments'
  // powers on the unit circle: four sincos calls in place of twenty-five sines.
  struct Turn {
    double re, im;
    // Multiplying two points on the unit circle adds their angles.
    Turn operator*(Turn o) const { return {re * o.re - im * o.im, re * o.im + im * o.re}; }
  };
  const auto powers = [](double angle, Turn(&out)[9]) {
    const Turn one{std::cos(angle), std::sin(angle)};
    // Index 4 is the zeroth power, and each later power is built from the one before it, so this
    // must be set first.
    out[4] = {1, 0};
    for (int p = 1; p <= 4; ++p) {
      out[4 + p] = out[3 + p] * one;
      // The mirror image of a unit-circle point is its inverse, which gives the negative power
      // without a division.
      out[4 - p] = {out[4 + p].re, -out[4 + p].im};
    }
  };
  Turn moonTurns[9], sunTurns[9], latitudeTurns[9], nodeTurns[9];
  powers(moonAnomaly, moonTurns);
  powers(sunAnomaly, sunTurns);
  powers(latitude, latitudeTurns);
  powers(node, nodeTurns);
  const auto sum = [&](const auto& terms) {
    double days = 0;
    for (const Term& term : terms) {
      // For the row {0.00739, 1, -1, 0, 0, 1} this multiplies moonTurns[5] by sunTurns[3] and two
      // ones, so turn.im is sin(M' - M).
      const Turn turn = moonTurns[4 + term.mp] * sunTurns[4 + term.m] * latitudeTurns[4 + term.f] *
                        nodeTurns[4 + term.om];
      const double factor = term.e == 0 ? 1 : term.e == 1 ? e : e * e;
      days += term.coef * factor * turn.im;
    }
    return days;
  };
  if (quarter == 0) {
    jde += sum(kNewMoonTerms);
  } else if (quarter == 2) {
    jde += sum(kFullMoonTerms);
  } else {
    jde += sum(kQuarterTerms);
    // About 0.003 days, or some four minutes, by which first quarter comes later and last quarter
    // earlier than the shared terms say.
    const double w =
        0.00306 - 0.00038 * e * std::cos(sunAnomaly) + 0.00026 * std::cos(moonAnomaly) -
        0.00002 * std::cos(moonAnomaly - sunAnomaly) +
        0.00002 * std::cos(moonAnomaly + sunAnomaly) + 0.00002 * std::cos(2 * latitude);
    jde += quarter == 1 ? w : -w;
  }
  for (std::size_t a = 0; a < std::size(kPlanetaryTerms); ++a) {
    const Planetary& p = kPlanetaryTerms[a];
    const double degrees = p.start + p.rate * k - (a == 0 ? 0.009173 * t2 : 0);
    jde += p.coef * std::sin(Radians(degrees));
  }
  // A decimal year is close enough here, as Delta T changes slowly; 2451545.0 is noon on 1 January
  // 2000.
  const double year = 2000 + (jde - 2451545.0) / 365.25;
  return jde - DeltaTSeconds(year) / 86400;
}

}  // namespace lunker
