/*
 * Tables check how stored digits become ISO dates and 24-hour times, with no value for digits that
 * name no real date or time. A date also depends on the current year passed with it; the two kinds
 * of time depend on the stored value alone.
 */
#include "layout/stored_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "support/test_year.h"

namespace lunker {
namespace {

struct DateCase {
  const char* stored;
  std::optional<std::string> iso;
  int currentYear = kTestYear;
};

// The window of a hundred years ends ten years after the current one, so the
// first trip of 2030 is 2030, not 1930, and the window moves with the calendar.
TEST(LayoutStoredText, DatesTakeTheCenturyFromTheCurrentYear) {
  // Read in 2019 the window ends with 2029, so year 30 is 1930; read in 2095 it runs from 2006 to
  // 2105, so 05 is 2105 and 06 is 2006. A blank beside a digit counts as zero: "0621 1" falls in
  // 2001.
  const DateCase cases[] = {
      {"062191", "1991-06-21"},       {" 61591", "1991-06-15"},
      {" 1 291", "1991-01-02"},       {"010100", "2000-01-01"},
      {"123129", "2029-12-31"},       {"010130", "2030-01-01"},
      {"123136", "2036-12-31"},       {"010137", "1937-01-01"},
      {"070799", "1999-07-07"},       {"010130", "1930-01-01", 2019},
      {"010105", "2105-01-01", 2095}, {"010106", "2006-01-01", 2095},
      {"130191", std::nullopt},       {"000191", std::nullopt},
      {"060091", std::nullopt},       {"063291", std::nullopt},
      {"      ", std::nullopt},       {"06219", std::nullopt},
      {"0621 1", "2001-06-21"},       {"06x191", std::nullopt},
  };
  for (const DateCase& c : cases) {
    EXPECT_EQ(IsoDate(c.stored, c.currentYear), c.iso)
        << '"' << c.stored << "\" in " << c.currentYear;
  }
}

struct SolunarCase {
  const char* stored;
  std::optional<std::string> time;
};

TEST(LayoutStoredText, SolunarTimesOnTheTwentyFourHourClock) {
  // Hour 24 is written as 00. Blank minutes count as 0, but a blank hour means no time, even with
  // minutes after it.
  const SolunarCase cases[] = {
      {" 930", "09:30"},      {"1415", "14:15"},      {"1200", "12:00"},
      {"2405", "00:05"},      {" 5  ", "05:00"},  // only the hour was entered
      {" 7 5", "07:05"},      {"    ", std::nullopt}, {"2460", std::nullopt},
      {"2500", std::nullopt}, {"  30", std::nullopt}, {"ab12", std::nullopt},
  };
  for (const SolunarCase& c : cases) {
    EXPECT_EQ(SolunarTime(c.stored), c.time) << '"' << c.stored << '"';
  }
}

TEST(LayoutStoredText, DetailTimesOnTheTwentyFourHourClock) {
  // A number cannot show a blank hour, so 30 is 00:30 here while the text "  30" is no time. Zero
  // means no time, not midnight.
  const std::pair<std::int16_t, std::optional<std::string>> cases[] = {
      {930, "09:30"},       {1415, "14:15"},      {2405, "00:05"},
      {30, "00:30"},        {0, std::nullopt},    {-5, std::nullopt},
      {2460, std::nullopt}, {2500, std::nullopt}, {1299, std::nullopt},
  };
  for (const auto& [stored, time] : cases) EXPECT_EQ(DetailTime(stored), time) << stored;
}

}  // namespace
}  // namespace lunker
