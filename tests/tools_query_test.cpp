// The field language the statistics and the deletion share: the moon's
// phase, the fields' bands, and the conditions of --where.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/log_builder.h"
#include "support/test_year.h"
#include "tools/query/expression.h"
#include "tools/query/fields.h"
#include "tools/query/moon_phase.h"

namespace lunker {
namespace {

// Passed to each FactsOf call here as the year from which two-digit stored years get their
// century. The 1991 and 2024 expectations below depend on it.
constexpr int kYear = kTestYear;

struct PhaseCase {
  int year, month, day;
  MoonPhase phase;
};

// Published new and full moons (several of them eclipses, so their dates are
// beyond doubt) and the quarters of one month.
TEST(StatsMoonPhase, MatchesPublishedDates) {
  // April 2024 supplies the four in-between phases from days near the middle of their gaps: the
  // 5th lies between the last quarter of the 2nd and the new moon of the 8th. With those rows all
  // eight names are covered, and none of the four rests on where exactly a boundary falls.
  const PhaseCase cases[] = {
      {1991, 7, 11, MoonPhase::New},
      {1999, 8, 11, MoonPhase::New},
      {2000, 1, 6, MoonPhase::New},
      {2009, 7, 22, MoonPhase::New},
      {2017, 8, 21, MoonPhase::New},
      {2024, 4, 8, MoonPhase::New},
      {1992, 12, 10, MoonPhase::Full},
      {2000, 1, 21, MoonPhase::Full},
      {2003, 11, 9, MoonPhase::Full},
      {2015, 9, 28, MoonPhase::Full},
      {2018, 1, 31, MoonPhase::Full},
      {2022, 11, 8, MoonPhase::Full},
      {2024, 4, 23, MoonPhase::Full},
      {2024, 4, 2, MoonPhase::LastQuarter},
      {2024, 4, 5, MoonPhase::WaningCrescent},
      {2024, 4, 11, MoonPhase::WaxingCrescent},
      {2024, 4, 15, MoonPhase::FirstQuarter},
      {2024, 4, 19, MoonPhase::WaxingGibbous},
      {2024, 4, 27, MoonPhase::WaningGibbous},
  };
  for (const PhaseCase& c : cases) {
    // The names are compared instead of the enum values so that a failure prints a phase a reader
    // can recognise.
    EXPECT_EQ(MoonPhaseName(MoonPhaseOn(c.year, c.month, c.day)), MoonPhaseName(c.phase))
        << c.year << "-" << c.month << "-" << c.day;
  }
}

// Stored dates are six characters of month, day and two-digit year, with a blank for a leading
// zero: " 71191" is 7/11/91 and " 4 824" is 4/8/24.
TEST(StatsMoonPhase, StoredDatesTakeTheirCenturyByTheRule) {
  const DayRecord eclipse1991 = DayAt("", " 71191");
  const DayRecord eclipse2024 = DayAt("", " 4 824");
  EXPECT_EQ(FactsOf(eclipse1991, kYear).isoDate, "1991-07-11");
  EXPECT_EQ(FactsOf(eclipse1991, kYear).phase, MoonPhase::New);
  EXPECT_EQ(FactsOf(eclipse2024, kYear).phase, MoonPhase::New);
  // A date that cannot be read leaves the phase empty, so such a day is not counted under some
  // default phase.
  EXPECT_FALSE(FactsOf(DayAt("", "1391 x"), kYear).phase.has_value());
}

// Chains that leave the window of records read at once, run backwards or
// loop are read as the store walks them.
struct GroupCase {
  // Must be a name FindStatsField knows, because the loop below dereferences its result unchecked.
  const char* field;
  DayRecord day;
  // Left default in rows whose field is read from the day alone, just as day is left default in
  // rows about the catch line.
  DetailRecord line;
  std::string group;
};

// Water temperature is stored as text, so blanks mean not entered, unlike the numeric fields
// below, where 0 does.
DayRecord WithWater(const char* temp) {
  DayRecord day;
  day.waterTemp = temp;
  return day;
}
// Because 0 stands for not entered, negative degrees must still pass through as real readings.
DayRecord WithAir(std::int16_t degrees) {
  DayRecord day;
  day.airTemp = degrees;
  return day;
}
// Pressure is held as a whole number of hundredths: 2999 is 29.99.
DayRecord WithBarometer(std::int16_t hundredths) {
  DayRecord day;
  day.barometer = hundredths;
  return day;
}
DetailRecord AtDepth(std::int16_t depth) {
  DetailRecord line;
  line.depth = depth;
  return line;
}
// Time is hours times 100 plus minutes, so 659 is 06:59 and the next minute is 700. Hour 24 stands
// for the hour after midnight.
DetailRecord AtTime(std::int16_t time) {
  DetailRecord line;
  line.time = time;
  return line;
}

TEST(StatsFields, BandsHaveTheirEdgesAndBlanksAreNotEntered) {
  // Rows come in pairs on either side of a band edge, such as 54 and 55. Bands below zero must
  // round down: -3 belongs to -5 to -1, whereas division that truncates toward zero would put it
  // with 0 to 4.
  const GroupCase cases[] = {
      {"waterTemp", WithWater("54"), {}, "50-54"},
      {"waterTemp", WithWater("55"), {}, "55-59"},
      {"waterTemp", WithWater("  "), {}, "(not entered)"},
      {"barometer", WithBarometer(2999), {}, "29.90-29.99"},
      {"barometer", WithBarometer(3000), {}, "30.00-30.09"},
      {"barometer", WithBarometer(0), {}, "(not entered)"},
      {"depth", {}, AtDepth(4), "0-4"},
      {"depth", {}, AtDepth(5), "5-9"},
      {"depth", {}, AtDepth(0), "(not entered)"},
      {"time", {}, AtTime(659), "06:00-06:59"},
      {"time", {}, AtTime(700), "07:00-07:59"},
      {"time", {}, AtTime(2405), "00:00-00:59"},
      {"month", DayAt("", " 42124"), {}, "April"},
      {"moonPhase", DayAt("", " 42324"), {}, "full"},
      {"location", DayAt("  ", ""), {}, "(not entered)"},
      {"waterTemp", WithWater("-3"), {}, "-5--1"},
      {"airTemp", WithAir(-3), {}, "-5--1"},  // below zero is a value
      {"airTemp", WithAir(0), {}, "(not entered)"},
      {"quantity", {}, Catch("BASS", 0), "0"},  // 0 fish is a count
  };
  for (const GroupCase& c : cases) {
    const StatsField& field = *FindStatsField(c.field);
    const DayFacts facts = FactsOf(c.day, kYear);
    EXPECT_EQ(GroupOf(field, ValueOf(field, facts, &c.line)), c.group) << c.field;
  }
}

// The two windows differ in width and include their ends. Around the major time 06:30, both 05:30
// and 07:30 count and 07:31 does not, which is 60 minutes; around the minor time 18:00, 17:30
// counts and 18:31 does not, which is 30.
TEST(StatsFields, SolunarTellsMajorMinorOrNeither) {
  DayRecord day;
  day.majorHi = " 630";  // 06:30
  day.minorLo = "1800";
  const DayFacts facts = FactsOf(day, kYear);
  const StatsField& solunar = *FindStatsField("solunar");
  const std::pair<std::int16_t, std::string> cases[] = {
      {530, "major"},    {730, "major"},    {731, "neither"},     {1730, "minor"},
      {1831, "neither"}, {1200, "neither"}, {0, "(not entered)"},
  };
  for (const auto& [time, group] : cases) {
    const DetailRecord line = AtTime(time);
    EXPECT_EQ(GroupOf(solunar, ValueOf(solunar, facts, &line)), group) << time;
  }
  // Around midnight: a catch at 23:45 is within the hour of a major time of
  // 00:30 (stored as 2430, the hour after midnight).
  DayRecord late;
  late.majorHi = "2430";
  const DetailRecord beforeMidnight = AtTime(2345);
  // The gap across midnight is 45 minutes, inside the major window.
  EXPECT_EQ(GroupOf(solunar, ValueOf(solunar, FactsOf(late, kYear), &beforeMidnight)), "major");
  // No time typed on the day: nothing to tell.
  const DetailRecord line = AtTime(630);
  const DayFacts none = FactsOf(DayRecord{}, kYear);
  // The line does have a time here, so the blank group comes from the day; "neither" is kept for
  // times that could be compared.
  EXPECT_EQ(GroupOf(solunar, ValueOf(solunar, none, &line)), "(not entered)");
}

struct ErrorCase {
  const char* text;
  // Counted from 1. It marks the offending token, or one past the end when something is missing:
  // "species" has seven characters, so the absent operator is at 8.
  std::size_t column;
  // Only a fragment of the message, so the wording around it may change without breaking the row.
  const char* says;
};

TEST(StatsExpression, RefusesWithTheColumnOfTheFault) {
  // An operator the field does not allow is reported at the field name, column 1 for baroTrend,
  // while a bad value is reported where the value starts. An unclosed quote points at the opening
  // quote, but an unclosed parenthesis points at the end and names the opening column in its text.
  const ErrorCase cases[] = {
      {"", 1, "empty"},
      {"   ", 4, "empty"},
      {"species", 8, "expected = != < <= > >= or ~ after species"},
      {"species bass", 9, "expected = != < <= > >= or ~"},
      {"watertmp<55", 1, "no field \"watertmp\"; the nearest is waterTemp"},
      {"species=bass and moonfase=full", 18, "the nearest is moonPhase"},
      {"species=bass and", 17, "expected a condition"},
      {"species=bass waterTemp<55", 14, "expected and, or, or the end"},
      {"(species=bass", 14, "expected \")\" to close the \"(\" at column 1"},
      {"species=bass)", 13, "\")\" without \"(\""},
      {"species=\"bass", 9, "the quote is not closed"},
      {"species=", 9, "expected a value after ="},
      {"waterTemp<warm", 11, "waterTemp takes a number"},
      {"baroTrend<\"-\"", 1, "baroTrend takes only = or !="},
      {"baroTrend=up", 11, "\"+\" (rising) or \"-\" (falling)"},
      {"moonPhase=blue", 11, "moonPhase is new, waxing crescent"},
      {"solunar=high", 9, "solunar is major, minor or neither"},
      {"date>=04/21/24", 7, "date takes a date such as 2024-04-21"},
      {"time>6:3", 6, "time takes a time such as 06:30"},
      {"depth<\"\"", 7, "\"\" (not entered) is only = or !="},
      {"species!bass", 8, "use != or not"},
      {"=5", 1, "expected a field name, found \"=\""},
      // Values no day can have, which would quietly match nothing.
      {"date>2024-13-01", 6, "date: no such date"},
      {"date=2024-04-32", 6, "date: no such date"},
      {"year=99", 6, "year takes four digits"},
      {"month=13", 7, "month is 1 to 12"},
      {"month=0", 7, "month is 1 to 12"},
      {"time>25:00", 6, "time takes a time such as 06:30"},
  };
  for (const ErrorCase& c : cases) {
    try {
      ParseCondition(c.text);
      // Reached only when parsing did not throw. It records the failure and lets the remaining
      // rows run.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ExpressionError& error) {
      EXPECT_EQ(error.column(), c.column) << c.text << ": " << error.what();
      EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos)
          << c.text << ": " << error.what();
    }
  }
}

struct HoldsCase {
  const char* text;
  bool holds;
};

TEST(StatsExpression, HoldsAsWritten) {
  // airTemp and the comment are left unset on purpose, as the rows on blank values need them.
  DayRecord day = DayAt("Lake Fork", " 42324");  // a full moon
  day.waterTemp = "54";
  day.baroTrend = '-';
  day.sky = "clear";
  DetailRecord line = Catch("BASS", 3);
  line.time = 645;
  const DayFacts facts = FactsOf(day, kYear);
  // A blank fails ordered comparisons but satisfies !=, so airTemp>0 is false while airTemp!=50 is
  // true. Text matches regardless of case, and ~ finds a part of the value. In the last two rows
  // only the parentheses differ: bass or (crappie and cloudy) is true, (bass or crappie) and
  // cloudy is false, since the sky is clear.
  const HoldsCase cases[] = {
      {"species=bass and waterTemp<55 and moonPhase=\"full\"", true},
      {"species=bass and waterTemp>=55", false},
      {"species=crappie or location='LAKE FORK'", true},
      {"not species=bass", false},
      {"not (species=crappie or sky=cloudy)", true},
      {"location~fork and month=4 and year=2024", true},
      {"baroTrend=\"-\" and baroTrend!=rising", true},
      {"date>=2024-04-01 and date<2024-05-01", true},
      {"time>=06:30 and time<7:00", true},
      {"airTemp>0", false},  // not entered: no number compares
      {"airTemp!=50", true},
      {"airTemp=\"\" and comment=\"\"", true},
      {"sky!=\"\"", true},
      {"species=bass or species=crappie and sky=cloudy", true},  // and binds first
      {"(species=bass or species=crappie) and sky=cloudy", false},
  };
  for (const HoldsCase& c : cases) {
    EXPECT_EQ(Holds(*ParseCondition(c.text), facts, &line), c.holds) << c.text;
  }
  // A frost and an empty net are values, not blanks.
  day.airTemp = -3;
  // Derived again because airTemp has changed since the earlier facts were built.
  const DayFacts frost = FactsOf(day, kYear);
  const DetailRecord none = Catch("BASS", 0);
  for (const char* text : {"airTemp<0", "airTemp=-3", "quantity=0", "not quantity=\"\""})
    EXPECT_TRUE(Holds(*ParseCondition(text), frost, &none)) << text;
  // The hour after midnight, stored as 24, is the hour 00 (and 24:45 names it too).
  const DetailRecord afterMidnight = AtTime(2445);
  // Stored 2445 has to compare as 00:45. Taken as a plain number it would be later than 01:00 and
  // the last condition would fail.
  for (const char* text : {"time=24:45", "time=00:45", "time<01:00"})
    EXPECT_TRUE(Holds(*ParseCondition(text), facts, &afterMidnight)) << text;
}

}  // namespace
}  // namespace lunker
