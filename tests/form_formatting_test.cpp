/*
 * Checks the functions that turn stored times, numbers, barometer readings and dates into text of
 * fixed width. Most tests are tables of a value and its exact text, blanks included, because a
 * missing blank would shift what stands beside it on the screen. Only the ShowTime tests need a
 * screen: they write over a row of marks to see which places change.
 */
#include "form/formatting.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_fixture.h"

namespace lunker {
namespace {

struct TwelveHourCase {
  // Hour and minutes in two places each, without a colon.
  const char* stored;
  const char* text;
  const char* marker;
};

class TimeTo12HourTest : public testing::TestWithParam<TwelveHourCase> {};

TEST_P(TimeTo12HourTest, ShowsTheHourOfTheTwelveHourClock) {
  const TwelveHourTime shown = TimeTo12Hour(GetParam().stored);
  EXPECT_EQ(shown.text, GetParam().text);
  EXPECT_EQ(shown.marker, GetParam().marker);
}

// Hours above 12 lose 12, so "1330" becomes " 130" PM. Both 12 and 24 show as 12, and only the
// marker tells noon from midnight. A leading zero turns into a blank, as in "0915".
INSTANTIATE_TEST_SUITE_P(
    StoredHours, TimeTo12HourTest,
    testing::Values(TwelveHourCase{" 930", " 930", "AM"}, TwelveHourCase{"0915", " 915", "AM"},
                    TwelveHourCase{"1000", "1000", "AM"}, TwelveHourCase{"1159", "1159", "AM"},
                    TwelveHourCase{"1200", "1200", "PM"}, TwelveHourCase{"1330", " 130", "PM"},
                    TwelveHourCase{"2159", " 959", "PM"}, TwelveHourCase{"2200", "1000", "PM"},
                    TwelveHourCase{"2359", "1159", "PM"}, TwelveHourCase{"2400", "1200", "AM"},
                    // The hour 0 only comes from a log written elsewhere.
                    TwelveHourCase{"0030", "1230", "AM"}, TwelveHourCase{"  45", "1245", "AM"}));

TEST(TimeTo12Hour, ShortTextKeepsFourPlaces) {
  // The hour is set right in its two places and the missing minutes are filled with blanks.
  EXPECT_EQ(TimeTo12Hour("9").text, " 9  ");
  EXPECT_EQ(TimeTo12Hour("").text, "12  ");
}

struct ShowTimeCase {
  int time;
  const char* shown;
};

class ShowTimeTest : public testing::TestWithParam<ShowTimeCase> {};

TEST_P(ShowTimeTest, WritesEightCharactersInHighlight) {
  ScreenFixture f;
  f.console.MoveTo(12, 10);
  // Ten marks in columns 10 to 19; the time covers 11 to 18, so one mark must survive at each end.
  f.console.Write("##########");
  ShowTime(f.console, f.scheme, 12, 11, GetParam().time);
  EXPECT_EQ(f.TextAt(12, 10, 10), std::string("#") + GetParam().shown + "#");
  for (int c = 11; c < 19; ++c) EXPECT_EQ(f.ColoursAt(12, c), f.scheme.highlight) << c;
}

// The last two digits are the minutes: 2405 is 24 and 05, shown as 12:05 AM, and 5 is hour 0 with
// minutes 05. The five digits of 32767 give their first two and last two.
INSTANTIATE_TEST_SUITE_P(
    TimeNumbers, ShowTimeTest,
    testing::Values(ShowTimeCase{930, " 9:30 AM"}, ShowTimeCase{1415, " 2:15 PM"},
                    ShowTimeCase{1200, "12:00 PM"}, ShowTimeCase{2359, "11:59 PM"},
                    ShowTimeCase{2405, "12:05 AM"}, ShowTimeCase{100, " 1:00 AM"},
                    ShowTimeCase{30, "12:30 AM"}, ShowTimeCase{5, "12:05 AM"},
                    // Out of range in a damaged log: still eight places.
                    ShowTimeCase{32767, "32:67 AM"}, ShowTimeCase{-5, "-5:   AM"}));

TEST(ShowTime, NoTimeIsDotsInNormalWithoutMarker) {
  ScreenFixture f;
  f.console.MoveTo(12, 10);
  f.console.Write("##########");
  ShowTime(f.console, f.scheme, 12, 11, 0);
  // Zero stands for no time, so midnight has to be kept as 2400. Only five places are written, and
  // the marks from column 16 on stay.
  EXPECT_EQ(f.TextAt(12, 10, 10), "#..:..####");
  for (int c = 11; c < 16; ++c) EXPECT_EQ(f.ColoursAt(12, c), f.scheme.normal) << c;
}

TEST(TimeNumberText, BlankLedBelowOneThousand) {
  // The blank keeps the hour in the first two places.
  EXPECT_EQ(TimeNumberText(930), " 930");
  EXPECT_EQ(TimeNumberText(1415), "1415");
  EXPECT_EQ(TimeNumberText(2405), "2405");
}

struct PictureCase {
  const char* picture;
  double value;
  const char* text;
};

class PictureTest : public testing::TestWithParam<PictureCase> {};

TEST_P(PictureTest, RightJustifiedOrOverflowMarked) {
  EXPECT_EQ(FormatPicture(GetParam().picture, GetParam().value), GetParam().text);
}

// A minus sign takes up a place: -999 fits "####", but -1000 does not and is written whole behind
// a "%". Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. A value that rounds to
// zero loses its sign.
INSTANTIATE_TEST_SUITE_P(
    Pictures, PictureTest,
    testing::Values(PictureCase{"####", 5, "   5"}, PictureCase{"####", 55, "  55"},
                    PictureCase{"####", 9999, "9999"}, PictureCase{"####", 12345, "%12345"},
                    PictureCase{"####", -999, "-999"}, PictureCase{"####", -1000, "%-1000"},
                    PictureCase{"###", -5, " -5"}, PictureCase{"###", 0, "  0"},
                    PictureCase{"###", -100, "%-100"}, PictureCase{"###", 2.5, "  3"},
                    PictureCase{"###", -2.5, " -3"}, PictureCase{"###", -0.4, "  0"},
                    PictureCase{"##.##", 30.1, "30.10"}, PictureCase{"##.##", 0.5, " 0.50"},
                    PictureCase{"##.##", -1.5, "-1.50"}, PictureCase{"##.##", -0.001, " 0.00"}));

struct BarometerCase {
  int hundredths;
  const char* text;
};

class BarometerTest : public testing::TestWithParam<BarometerCase> {};

TEST_P(BarometerTest, HundredthsThroughTwoDecimalPicture) {
  EXPECT_EQ(FormatBarometer(GetParam().hundredths), GetParam().text);
}

// 9999 is the largest that fits: 99.99 fills the five places, while 10000 becomes 100.00, needs
// six and gets the "%".
INSTANTIATE_TEST_SUITE_P(Hundredths, BarometerTest,
                         testing::Values(BarometerCase{3012, "30.12"}, BarometerCase{2999, "29.99"},
                                         BarometerCase{3000, "30.00"}, BarometerCase{0, " 0.00"},
                                         BarometerCase{-1, "-0.01"}, BarometerCase{9999, "99.99"},
                                         BarometerCase{10000, "%100.00"},
                                         BarometerCase{99999, "%999.99"},
                                         BarometerCase{-32768, "%-327.68"}));

TEST(DateDisplay, SlashesBetweenThePairs) {
  // A blank in front of a one-digit month is kept, so the result stays eight places long.
  EXPECT_EQ(DateDisplay(" 71589"), " 7/15/89");
  EXPECT_EQ(DateDisplay("123199"), "12/31/99");
  // A missing year becomes two blanks, and both slashes are still written.
  EXPECT_EQ(DateDisplay("0101"), "01/01/  ");
}

}  // namespace
}  // namespace lunker
