#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "tools/query/moon_phase.h"

namespace lunker {
namespace {

struct Instant {
  int year, month, day, hour, minute;
  MoonPhase phase;
};

// Minutes since 1970-01-01 00:00 of a civil date and time (proleptic Gregorian).
long long MinutesOf(int year, int month, int day, int hour, int minute) {
  const int y = year - (month <= 2 ? 1 : 0);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const long long days = era * 146097LL + doe - 719468;
  return (days * 24 + hour) * 60 + minute;
}
long long MinutesOf(const Instant& i) {
  return MinutesOf(i.year, i.month, i.day, i.hour, i.minute);
}
long long MinutesOf(const PhaseInstant& i) {
  return MinutesOf(i.year, i.month, i.day, i.hour, i.minute);
}

MoonPhase Next(MoonPhase phase, int steps = 1) {
  return static_cast<MoonPhase>((static_cast<int>(phase) + steps + kMoonPhases) % kMoonPhases);
}

// Greatest eclipse (UT) of total solar eclipses, which fall at new moon, and
// of total lunar eclipses, at full moon: within a quarter of an hour of the
// syzygy itself.
constexpr Instant kEclipses[] = {
    {1954, 6, 30, 12, 32, MoonPhase::New},  {1955, 6, 20, 4, 10, MoonPhase::New},
    {1963, 7, 20, 20, 36, MoonPhase::New},  {1970, 3, 7, 17, 38, MoonPhase::New},
    {1973, 6, 30, 11, 38, MoonPhase::New},  {1979, 2, 26, 16, 55, MoonPhase::New},
    {1991, 7, 11, 19, 7, MoonPhase::New},   {1999, 8, 11, 11, 3, MoonPhase::New},
    {2001, 6, 21, 12, 4, MoonPhase::New},   {2006, 3, 29, 10, 11, MoonPhase::New},
    {2008, 8, 1, 10, 21, MoonPhase::New},   {2009, 7, 22, 2, 35, MoonPhase::New},
    {2010, 7, 11, 19, 33, MoonPhase::New},  {2012, 11, 13, 22, 12, MoonPhase::New},
    {2015, 3, 20, 9, 46, MoonPhase::New},   {2016, 3, 9, 1, 57, MoonPhase::New},
    {2017, 8, 21, 18, 25, MoonPhase::New},  {2019, 7, 2, 19, 23, MoonPhase::New},
    {2020, 12, 14, 16, 13, MoonPhase::New}, {2024, 4, 8, 18, 17, MoonPhase::New},
    {2026, 8, 12, 17, 46, MoonPhase::New},  {2027, 8, 2, 10, 7, MoonPhase::New},
    {2033, 3, 30, 18, 2, MoonPhase::New},   {2035, 9, 2, 1, 56, MoonPhase::New},
    {1964, 12, 19, 2, 37, MoonPhase::Full}, {1982, 7, 6, 7, 31, MoonPhase::Full},
    {2000, 1, 21, 4, 44, MoonPhase::Full},  {2000, 7, 16, 13, 56, MoonPhase::Full},
    {2003, 11, 9, 1, 19, MoonPhase::Full},  {2004, 10, 28, 3, 4, MoonPhase::Full},
    {2007, 8, 28, 10, 37, MoonPhase::Full}, {2010, 12, 21, 8, 17, MoonPhase::Full},
    {2011, 6, 15, 20, 13, MoonPhase::Full}, {2014, 4, 15, 7, 46, MoonPhase::Full},
    {2015, 9, 28, 2, 47, MoonPhase::Full},  {2018, 1, 31, 13, 30, MoonPhase::Full},
    {2018, 7, 27, 20, 22, MoonPhase::Full}, {2019, 1, 21, 5, 12, MoonPhase::Full},
    {2022, 11, 8, 10, 59, MoonPhase::Full}, {2025, 3, 14, 6, 59, MoonPhase::Full},
    {2025, 9, 7, 18, 12, MoonPhase::Full},  {2026, 3, 3, 11, 33, MoonPhase::Full},
    {2029, 6, 26, 3, 22, MoonPhase::Full},  {2032, 4, 25, 15, 13, MoonPhase::Full},
    {2036, 2, 11, 22, 12, MoonPhase::Full},
};

// Every principal phase (UT) of two stretches of the almanac: the turn of
// 2000 and the lunation of the eclipse of 2024.
constexpr Instant kAlmanac2000[] = {
    {1999, 12, 22, 17, 31, MoonPhase::Full}, {1999, 12, 29, 14, 4, MoonPhase::LastQuarter},
    {2000, 1, 6, 18, 14, MoonPhase::New},    {2000, 1, 14, 13, 34, MoonPhase::FirstQuarter},
    {2000, 1, 21, 4, 40, MoonPhase::Full},   {2000, 1, 28, 7, 57, MoonPhase::LastQuarter},
};
constexpr Instant kAlmanac2024[] = {
    {2024, 4, 2, 3, 15, MoonPhase::LastQuarter},    {2024, 4, 8, 18, 21, MoonPhase::New},
    {2024, 4, 15, 19, 13, MoonPhase::FirstQuarter}, {2024, 4, 23, 23, 49, MoonPhase::Full},
    {2024, 5, 1, 11, 27, MoonPhase::LastQuarter},
};

std::vector<Instant> Published() {
  std::vector<Instant> all(std::begin(kEclipses), std::end(kEclipses));
  all.insert(all.end(), std::begin(kAlmanac2000), std::end(kAlmanac2000));
  all.insert(all.end(), std::begin(kAlmanac2024), std::end(kAlmanac2024));
  return all;
}

TEST(MoonPhase, PrincipalPhasesFallWithinAnHourOfThePublishedInstants) {
  for (const Instant& published : Published()) {
    const PhaseInstant found = PrincipalPhaseNear(published.year, published.month, published.day);
    EXPECT_EQ(MoonPhaseName(found.phase), MoonPhaseName(published.phase))
        << published.year << "-" << published.month << "-" << published.day;
    EXPECT_LE(std::llabs(MinutesOf(found) - MinutesOf(published)), 60)
        << published.year << "-" << published.month << "-" << published.day << " found "
        << found.year << "-" << found.month << "-" << found.day << " " << found.hour << ":"
        << found.minute;
  }
}

// The textbook's worked examples of the lunation series: the new moon of
// February 1977 (03:37:42 TT) and the first last quarter of 2044 (23:48:17
// TT), a minute earlier in UT.
TEST(MoonPhase, TextbookExamplesToTheMinute) {
  const PhaseInstant newMoon = PrincipalPhaseNear(1977, 2, 18);
  EXPECT_EQ(newMoon.phase, MoonPhase::New);
  EXPECT_LE(std::llabs(MinutesOf(newMoon) - MinutesOf(1977, 2, 18, 3, 37)), 1);
  const PhaseInstant lastQuarter = PrincipalPhaseNear(2044, 1, 21);
  EXPECT_EQ(lastQuarter.phase, MoonPhase::LastQuarter);
  EXPECT_LE(std::llabs(MinutesOf(lastQuarter) - MinutesOf(2044, 1, 21, 23, 47)), 2);
}

// The day a principal phase falls on (in UT) carries its name; three days
// either side are always the crescent or gibbous phase between.
TEST(MoonPhase, DayOfEachPublishedInstantIsNamedForIt) {
  for (const Instant& p : Published()) {
    EXPECT_EQ(MoonPhaseName(MoonPhaseOn(p.year, p.month, p.day)), MoonPhaseName(p.phase))
        << p.year << "-" << p.month << "-" << p.day;
    // The day numbers run past the month's end as the Julian day does.
    EXPECT_EQ(MoonPhaseName(MoonPhaseOn(p.year, p.month, p.day + 3)), MoonPhaseName(Next(p.phase)))
        << p.year << "-" << p.month << "-" << p.day << " + 3";
    if (p.day > 3) {
      EXPECT_EQ(MoonPhaseName(MoonPhaseOn(p.year, p.month, p.day - 3)),
                MoonPhaseName(Next(p.phase, -1)))
          << p.year << "-" << p.month << "-" << p.day << " - 3";
    }
  }
}

// Each day from one published phase to the next named from those instants
// alone: a principal phase holds for the quarter of the way to each
// neighbour, the phase between for the middle half. Days whose noon is within
// an hour of such an edge are left out, as the published minutes cannot
// settle them.
void ExpectDaysBetween(const Instant* begin, const Instant* end) {
  for (const Instant* p = begin; p + 1 != end; ++p) {
    const long long from = MinutesOf(*p), to = MinutesOf(p[1]);
    const long long firstNoon = (from / 1440) * 1440 + 720;
    for (long long noon = firstNoon < from ? firstNoon + 1440 : firstNoon; noon < to;
         noon += 1440) {
      const double share = static_cast<double>(noon - from) / static_cast<double>(to - from);
      const double margin = 60.0 / static_cast<double>(to - from);
      if (std::abs(share - 0.25) < margin || std::abs(share - 0.75) < margin) continue;
      const MoonPhase expected = share < 0.25   ? p->phase
                                 : share < 0.75 ? Next(p->phase)
                                                : p[1].phase;
      // Back from minutes to the civil date, through the day count.
      const long long days = noon / 1440;
      int year = 1970, month = 1, day = 1;
      while (MinutesOf(year + 1, 1, 1, 0, 0) / 1440 <= days) ++year;
      while (month < 12 && MinutesOf(year, month + 1, 1, 0, 0) / 1440 <= days) ++month;
      day = static_cast<int>(days - MinutesOf(year, month, 1, 0, 0) / 1440) + 1;
      EXPECT_EQ(MoonPhaseName(MoonPhaseOn(year, month, day)), MoonPhaseName(expected))
          << year << "-" << month << "-" << day;
    }
  }
}

TEST(MoonPhase, EveryDayOfTwoAlmanacStretchesAgreesWithTheirInstants) {
  ExpectDaysBetween(std::begin(kAlmanac2000), std::end(kAlmanac2000));
  ExpectDaysBetween(std::begin(kAlmanac2024), std::end(kAlmanac2024));
}

// Days the mean lunar month named wrong, near an edge between two phases:
// the last quarter of 2024-04-02 03:15 holds until a quarter of the way to
// the new moon of 04-08 18:21 (04-03 19:05), and the waning gibbous after the
// full moon of 04-23 23:49 until three quarters of the way to the last
// quarter of 05-01 11:27 (04-29 14:28).
TEST(MoonPhase, DaysTheMeanMonthMisnamed) {
  EXPECT_EQ(MoonPhaseOn(2024, 4, 3), MoonPhase::LastQuarter);
  EXPECT_EQ(MoonPhaseOn(2024, 4, 29), MoonPhase::WaningGibbous);
  EXPECT_EQ(MoonPhaseOn(2000, 1, 12), MoonPhase::WaxingCrescent);
  EXPECT_EQ(MoonPhaseOn(2000, 1, 30), MoonPhase::WaningCrescent);
}

// Across the years a log's dates reach: the names go round in their order
// without a skip, each holds three to five days (five only where the
// quarters beside it are long, the Moon near apogee), and the age grows by a
// day a day and falls back to under a day at new moon.
TEST(MoonPhase, CycleRunsInOrderOverTheWholeCentury) {
  static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  MoonPhase previous = MoonPhaseOn(1929, 12, 31);
  double previousAge = MoonAge(1929, 12, 31);
  int run = 0;
  bool firstRun = true;
  for (int year = 1930; year <= 2069; ++year) {
    for (int month = 1; month <= 12; ++month) {
      const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
      const int days = kMonthDays[month - 1] + (month == 2 && leap ? 1 : 0);
      for (int day = 1; day <= days; ++day) {
        const MoonPhase phase = MoonPhaseOn(year, month, day);
        const double age = MoonAge(year, month, day);
        ASSERT_TRUE(phase == previous || phase == Next(previous))
            << year << "-" << month << "-" << day;
        if (phase == previous) {
          ++run;
        } else {
          if (!firstRun) {
            EXPECT_TRUE(run >= 3 && run <= 5) << year << "-" << month << "-" << day;
          }
          firstRun = false;
          run = 1;
        }
        if (age < previousAge) {
          EXPECT_LT(age, 1.0) << year << "-" << month << "-" << day;
          EXPECT_GT(previousAge, 28.2) << year << "-" << month << "-" << day;
          EXPECT_EQ(phase, MoonPhase::New);
        } else {
          EXPECT_NEAR(age - previousAge, 1.0, 1e-9);
        }
        EXPECT_GE(age, 0.0);
        EXPECT_LT(age, 29.9);
        previous = phase;
        previousAge = age;
      }
    }
  }
}

}  // namespace
}  // namespace lunker
