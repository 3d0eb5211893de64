/*
 * Checks the text PrintDayReport builds for a day of the log, and how PrintDay passes it to the
 * printer or shows a failure on the screen. Days are either stored in the fixture's log and read
 * back, or handed over directly as records with their details and remarks. Reports are compared
 * whole, or split at CR LF and looked up by line number; those numbers shift with the lines the
 * species totals take. Damaged and foreign records are held to general rules for a sound line. The
 * PrintDay tests share a console prepared beforehand, so that state left changed is noticed.
 */
#include "review/report.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "store/log_files.h"
#include "support/screen_fixture.h"

namespace lunker {
namespace {

// Sixteen stars match the width of "* LUNKERLEDGER *", so the edges and the name form a closed box
// indented by 30 columns.
const std::string kBannerEdge = std::string(30, ' ') + std::string(16, '*');
const std::string kRule(80, '*');

// Each element gets its CR LF, the last one too, so an expected report closes with the form feed
// followed by a line end.
std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

// The smallest day used here. The blank in place of the month's leading zero is kept in print: "
// 70490" becomes " 7/04/90". Fields not set stay at the record's defaults.
DayRecord PlainDay() {
  DayRecord day;
  day.location = "X";
  day.date = " 70490";
  return day;
}

// The casts narrow to the record's 16-bit fields, so arguments must lie within -32768 to 32767.
// Time is hour and minute as one number, 930 for 9:30; the default 0 means untimed and prints as
// blanks.
DetailRecord Catch(std::string species, int quantity, int time = 0) {
  DetailRecord detail;
  detail.species = std::move(species);
  detail.quantity = static_cast<std::int16_t>(quantity);
  detail.time = static_cast<std::int16_t>(time);
  return detail;
}

// Stores the day in the fixture's log and prints it as read back, so that the
// report is built from the stored chains.
std::string StoreAndPrint(ScreenFixture& f, const NewDay& newDay) {
  const StoredDay stored = f.log->StoreNewDay(newDay);
  return PrintDayReport(*f.log, *f.log->Day(stored.dayRecord));
}

// The report split at its line ends; the last element is what follows the
// last CR LF (nothing, in a sound report).
std::vector<std::string> SplitLines(const std::string& report) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Only the pair CR LF splits. A lone CR or LF stays inside its line, where ExpectSoundLines
  // finds it as a control code. "a\r\n\f\r\n" gives "a", "\f" and "".
  for (std::size_t end; (end = report.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(report.substr(start, end - start));
  }
  lines.push_back(report.substr(start));
  return lines;
}

// Fixes the whole layout at once, column padding and trailing blanks included. The location is
// filled to 25 places and a species total's name to 10.
TEST(PrintDayReport, FullDayByteForByte) {
  ScreenFixture f;
  NewDay newDay;
  DayRecord& day = newDay.day;
  day.location = "LAKE FORK";
  day.date = "061589";
  day.airTemp = 72;
  // Barometer readings are stored in hundredths without a point: 3012 prints as 30.12.
  day.sky = "PARTLY CLOUDY";
  day.barometer = 3012;
  day.baroTrend = '+';
  day.windDirection = "SW";
  day.windVelocity = "10";
  day.waterTemp = "68";
  day.waterLevel = -2;
  day.levelTrend = '-';
  day.waterColor = "STAINED";
  // Four typed places, with hour 24 allowed: " 930" gives 9:30 AM, "1845" gives 6:45 PM (18 - 12)
  // and "2405" gives 12:05 AM.
  day.majorHi = " 930";
  day.majorLo = "0615";
  day.minorHi = "1845";
  day.minorLo = "2405";
  day.moon = "FQ";
  // Appears nowhere in the expected text, so a report that began to print the day's comment would
  // fail here.
  day.comment = "NOT PRINTED";

  DetailRecord first = Catch("bass", 5, 930);
  first.area = "NORTH COVE";
  first.fishSize = "3 lb";
  first.method = "CASTING";
  first.depth = 8;
  first.tackle = "BAITCASTER";
  first.lure = "SPINNERBAIT";
  first.lureColor = "WHITE";
  first.lureSize = "3/8";
  // A blank species in between must neither show nor swell the next total.
  DetailRecord blank = Catch("", 4, 2405);
  blank.area = "BOAT RAMP";
  blank.method = "TROLLING";
  DetailRecord trout = Catch("Trout", 3, 1415);
  trout.area = "DAM";
  trout.fishSize = "12in";
  trout.method = "FLY";
  trout.tackle = "5 WT";
  trout.lure = "NYMPH";
  trout.lureColor = "OLIVE DRAB";
  trout.lureSize = "#14";
  DetailRecord untimed = Catch("BASS", 2);
  untimed.area = "POINT";
  // The order matters twice. Catches print as stored, not sorted by time, so 12:05 AM follows 9:30
  // AM. The totals join "bass" 5 and "BASS" 2 into 7 across the entries between them, in upper
  // case and in order of first appearance, while the catch lines keep the spelling typed.
  newDay.details = {first, blank, trout, untimed};
  // An empty remark still takes a line of its own, 75 blanks wide.
  newDay.remarks = {"FIRST REMARK", ""};

  const std::string expected = Lines({
      kBannerEdge,
      std::string(30, ' ') + "* LUNKERLEDGER *",
      kBannerEdge,
      "",
      "06/15/89 LAKE FORK                ",
      "Total:    7 BASS      ",
      "   3 TROUT     ",
      "",
      "Sky- PARTLY CLOUDY    Temp-  72    Wind- SW  10 mph",
      "Barometer- 30.12 (Rising)               Moon- FQ",
      "Water Level- -2 Ft (Falling)  Color- STAINED     Temp- 68",
      "Solunar Times- Major Hi:  9:30 AM      Minor Hi: 6:45 PM",
      "               Major Lo:  6:15 AM      Minor Lo: 12:05 AM",
      kRule,
      " 9:30 AM           NORTH COVE                    ",
      "  5  bass (3 lb)",
      "CASTING  Using 3/8   WHITE SPINNERBAIT    ",
      "Tackle- BAITCASTER     ",
      kRule,
      "12:05 AM           BOAT RAMP                     ",
      "  4   ()",
      "TROLLING  Using                       ",
      "Tackle-                ",
      kRule,
      " 2:15 PM           DAM                           ",
      "  3  Trout (12in)",
      "FLY  Using #14   OLIVE DRAB NYMPH          ",
      "Tackle- 5 WT           ",
      kRule,
      "                   POINT                         ",
      "  2  BASS ()",
      "  Using                       ",
      "Tackle-                ",
      kRule,
      "FIRST REMARK" + std::string(63, ' '),
      std::string(75, ' '),
      "\f",
  });
  EXPECT_EQ(StoreAndPrint(f, newDay), expected);
}

TEST(PrintDayReport, DayWithoutLinesOrRemarks) {
  ScreenFixture f;
  NewDay newDay;
  newDay.day = PlainDay();
  const std::string expected = Lines({
      kBannerEdge,
      std::string(30, ' ') + "* LUNKERLEDGER *",
      kBannerEdge,
      "",
      " 7/04/90 X                        ",
      "Total: ",
      "Sky-                  Temp-  0    Wind-     ",
      "Barometer-  (Steady)               Moon-   ",
      "Water Level-  0 Ft   Color-             Temp-   ",
      "Solunar Times- Major Hi:               Minor Hi:",
      "               Major Lo:               Minor Lo: ",
      kRule,
      "\f",
  });
  EXPECT_EQ(StoreAndPrint(f, newDay), expected);
}

// The two texts are just the part in brackets; the test adds the fixed text around them.
struct TrendCase {
  char baroTrend, levelTrend;
  const char* barometerLine;
  const char* levelLine;
};

class TrendTextTest : public testing::TestWithParam<TrendCase> {};

TEST_P(TrendTextTest, NamesTheTendency) {
  DayRecord day = PlainDay();
  day.barometer = 2999;
  day.waterLevel = 3;
  day.baroTrend = GetParam().baroTrend;
  day.levelTrend = GetParam().levelTrend;
  const std::vector<std::string> lines = SplitLines(PrintDayReport(day, {}, {}));
  EXPECT_EQ(lines[7], std::string("Barometer- 29.99 ") + GetParam().barometerLine +
                          std::string(15, ' ') + "Moon-   ");
  EXPECT_EQ(lines[8], std::string("Water Level-  3 Ft ") + GetParam().levelLine +
                          "  Color-             Temp-   ");
}

// Any mark other than plus or minus counts as no tendency, as the 'x' case shows. The two lines
// then differ: the barometer says "(Steady)", the water level says nothing.
INSTANTIATE_TEST_SUITE_P(Trends, TrendTextTest,
                         testing::Values(TrendCase{'+', '+', "(Rising)", "(Rising)"},
                                         TrendCase{'-', '-', "(Falling)", "(Falling)"},
                                         TrendCase{' ', ' ', "(Steady)", ""},
                                         TrendCase{'x', 'x', "(Steady)", ""}));

struct SolunarCase {
  const char *majorHi, *minorHi, *majorLo, *minorLo;
  const char* hiLine;
  const char* loLine;
};

class SolunarTest : public testing::TestWithParam<SolunarCase> {};

TEST_P(SolunarTest, BlankTimesLeaveNothingAndTheColumnsHold) {
  DayRecord day = PlainDay();
  day.majorHi = GetParam().majorHi;
  day.minorHi = GetParam().minorHi;
  day.majorLo = GetParam().majorLo;
  day.minorLo = GetParam().minorLo;
  const std::vector<std::string> lines = SplitLines(PrintDayReport(day, {}, {}));
  // A missing major time must leave its 15 places blank, or the minor label would move left: "
  // 9:30 AM" and the six blanks after it fill the same width.
  EXPECT_EQ(lines[9], GetParam().hiLine);
  EXPECT_EQ(lines[10], GetParam().loLine);
}

INSTANTIATE_TEST_SUITE_P(
    Times, SolunarTest,
    testing::Values(SolunarCase{"    ", "1845", "0615", "    ",
                                "Solunar Times- Major Hi:               Minor Hi: 6:45 PM",
                                "               Major Lo:  6:15 AM      Minor Lo: "},
                    SolunarCase{"1200", "    ", "    ", "2359",
                                "Solunar Times- Major Hi: 12:00 PM      Minor Hi:",
                                "               Major Lo:               Minor Lo: 11:59 PM"},
                    // Only the hour was typed: the minute places stay blank.
                    SolunarCase{"11  ", "    ", "    ", "    ",
                                "Solunar Times- Major Hi: 11:   AM      Minor Hi:",
                                "               Major Lo:               Minor Lo: "}));

TEST(SpeciesTotals, EverySpeciesIsTotalledPastTwentyFive) {
  std::vector<DetailRecord> details;
  for (int i = 0; i < 30; ++i) details.push_back(Catch("FISH" + std::to_string(i), i + 1));
  details.push_back(Catch("fish29", 100));
  const std::vector<std::string> lines = SplitLines(PrintDayReport(PlainDay(), details, {}));
  EXPECT_EQ(lines[5], "Total:    1 FISH0     ");
  EXPECT_EQ(lines[5 + 25], "  26 FISH25    ");
  EXPECT_EQ(lines[5 + 29], " 130 FISH29    ");
  EXPECT_EQ(lines[5 + 30], "");
}

TEST(SpeciesTotals, TotalsPastFourPlacesAndSixteenBits) {
  const std::vector<DetailRecord> big(2, Catch("CARP", 32767));
  // 2 x 32767 = 65534 needs five places where the column has four. The number is then printed
  // whole behind a percent sign instead of being cut, and the name moves right.
  EXPECT_EQ(SplitLines(PrintDayReport(PlainDay(), big, {}))[5], "Total: %65534 CARP      ");
  // Far more than 32 bits can hold stays at the largest total instead of wrapping.
  const std::vector<DetailRecord> huge(70000, Catch("CARP", 32767));
  // 70000 x 32767 = 2293690000, above the signed 32-bit limit of 2147483647, where the total has
  // to stop.
  EXPECT_EQ(SpeciesTotals(huge).at(0).total, 2147483647);
  const std::vector<DetailRecord> negative{Catch("CARP", -5), Catch("carp", -32768)};
  // The sign takes a place as well: -5 - 32768 = -32773 is six characters wide.
  EXPECT_EQ(SplitLines(PrintDayReport(PlainDay(), negative, {}))[5], "Total: %-32773 CARP      ");
}

// The code points of a line of UTF-8; nullopt where it is not valid UTF-8.
std::optional<std::u32string> CodePoints(const std::string& line) {
  std::u32string points;
  for (std::size_t k = 0; k < line.size();) {
    const auto lead = static_cast<unsigned char>(line[k]);
    // The lead byte gives the length of the sequence. Bytes 0x80 to 0xC1 cannot start one and are
    // refused below, as is a sequence cut off by the line's end; that check also keeps the inner
    // loop within the string.
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if ((lead >= 0x80 && lead < 0xC2) || lead > 0xF4 || k + length > line.size()) {
      return std::nullopt;
    }
    // The shift leaves the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four. For 0xC3 0xA9 that is 3, then 3 x 64 + 0x29 = 0xE9.
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(line[k + i]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      point = (point << 6) | (next & 0x3F);
    }
    points += point;
    k += length;
  }
  return points;
}

// Every line ends in CR LF, is UTF-8, none is wider than 80 characters, and
// nothing but the final form feed is a control code, C1 included: whatever the
// records hold.
void ExpectSoundLines(const std::string& report) {
  const std::vector<std::string> lines = SplitLines(report);
  // Must come before the indexing by size() - 2. A failed ASSERT leaves only this helper; the
  // calling test goes on.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.back(), "");
  EXPECT_EQ(lines[lines.size() - 2], "\f");
  for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
    const std::optional<std::u32string> points = CodePoints(lines[i]);
    ASSERT_TRUE(points) << "line " << i << " is not UTF-8";
    // Width is counted in characters, not bytes: a remark of 75 block characters takes 225 bytes
    // and still fits.
    EXPECT_LE(points->size(), 80u) << i;
    for (char32_t point : *points) {
      EXPECT_TRUE(point >= 32 && !(point >= 127 && point < 160))
          << "line " << i << " code point " << static_cast<unsigned long>(point);
    }
  }
}

// Text beyond ASCII prints as the characters the screen shows, in UTF-8: the
// bytes a printer or terminal reads as DCS, CSI and OSC never reach it raw.
TEST(PrintDayReport, CodePageTextPrintsAsUtf8) {
  DayRecord day = PlainDay();
  day.location = "LAC L\x82MAN";
  day.sky = "\x90\x9b\x9d";
  RemarksRecord remark;
  remark.text = std::string(75, '\xdb');
  const std::string report = PrintDayReport(day, {Catch("\x9a\x84", 2)}, {remark});
  ExpectSoundLines(report);
  const std::vector<std::string> lines = SplitLines(report);
  EXPECT_EQ(lines[4], " 7/04/90 LAC L\u00e9MAN" + std::string(16, ' '));
  EXPECT_EQ(lines[5], "Total:    2 \u00dc\u00e4        ");
  // Five bytes for "Sky- " and two for each of the three characters make 11.
  EXPECT_EQ(lines[7].substr(0, 11), "Sky- \u00c9\u00a2\u00a5");
  std::string blocks;
  for (int k = 0; k < 75; ++k) blocks += "\u2588";
  EXPECT_EQ(lines[lines.size() - 3], blocks);
}

// Fields hold control codes, more text than their columns take, and the extremes of 16-bit
// numbers, to show that no field can break a line or push it past 80 columns.
TEST(PrintDayReport, DamagedFieldsKeepTheLinesSound) {
  DayRecord day = PlainDay();
  day.location = std::string("LAKE\r\nFORK\f") + std::string(30, 'L');
  day.sky = std::string(15, '\n');
  day.majorHi = "-9\x1b\x7f";
  day.windVelocity = "\x01\x02";
  day.airTemp = -32768;
  day.waterLevel = -32768;
  day.barometer = 32767;
  DetailRecord detail = Catch(std::string(10, '\xff'), -32768, -32768);
  detail.area = std::string(40, '\r');
  detail.method = std::string(15, 'M');
  detail.lureColor = std::string(15, 'C');
  detail.lure = std::string(15, 'L');
  detail.lureSize = std::string(5, 'S');
  detail.fishSize = "\n\n\n\n\n";
  RemarksRecord remark;
  remark.text = std::string(100, '\n');
  const std::string report = PrintDayReport(day, {detail, Catch("X", 1, 32767)}, {remark});
  ExpectSoundLines(report);
  // Each control code becomes one blank, so positions hold, and the text is cut at 25 places: 11
  // up to the blank after FORK, then 14 of the 30 letters.
  EXPECT_EQ(SplitLines(report)[4], " 7/04/90 LAKE  FORK LLLLLLLLLLLLLL");
}

TEST(PrintDayReport, EveryDayOfTheForeignLogPrintsSoundLines) {
  ScreenFixture f;
  f.dir.CopyFrom(LUNKER_FIXTURES "/foreign-log");
  // The fixture opened its log before the files were copied in, so it has to be opened again to
  // read them.
  f.ReopenLog();
  // An empty log would let the loop pass without checking a single report. Day records are
  // numbered from 1.
  ASSERT_GT(f.log->dayCount(), 0);
  for (std::int32_t n = 1; n <= f.log->dayCount(); ++n) {
    ExpectSoundLines(PrintDayReport(*f.log, *f.log->Day(n)));
  }
}

class PrintDayTest : public testing::Test {
 protected:
  PrintDayTest() {
    NewDay newDay;
    newDay.day = PlainDay();
    newDay.details = {Catch("BASS", 1)};
    stored = f.log->StoreNewDay(newDay);
    day = *f.log->Day(stored.dayRecord);
    // The day view as it stands when its print option runs.
    f.console.SetPrintWindow(14, 23);
    WriteAt(f.console, 22, 1, "Option: >>>>> Print <<<<<", f.scheme.highlight);
    f.console.MoveTo(22, 9);
    // Counts runs of the F1 handler, so that a test can tell whether a key meant for the message
    // also reached it.
    f.console.ArmTrap(1, [this] { ++handlerRuns; });
    f.console.TrapOn(1);
    f.console.currentKey = KeyCode::Char(13);
  }

  ScreenFixture f;
  StoredDay stored;
  DayRecord day;
  int handlerRuns = 0;
};

TEST_F(PrintDayTest, HandsTheReportToThePrinterAndShowsNothing) {
  const ScreenBuffer before = f.console.Screen();
  // No key is scripted, so a true result also shows that a successful print waits for none.
  ASSERT_TRUE(f.Run([&] { PrintDay(f.session(), day); }));
  ASSERT_EQ(f.printer.reports.size(), 1u);
  EXPECT_EQ(f.printer.reports[0], PrintDayReport(*f.log, day));
  EXPECT_EQ(f.console.Screen(), before);
  EXPECT_EQ(f.device.KeysLeft(), 0u);
}

TEST_F(PrintDayTest, FailureWaitsOnRowTwentyFourInStatusColours) {
  const std::vector<std::uint8_t> logBefore = f.FileBytes(kDetailFileName);
  f.printer.failure = "lp ended with exit status 1";
  // No key: the script runs out while the message waits.
  EXPECT_FALSE(f.Run([&] { PrintDay(f.session(), day); }));
  const std::string message = " Not printed: lp ended with exit status 1 - press a key ";
  EXPECT_EQ(f.TextAt(24, 1, static_cast<int>(message.size())), message);
  for (int c = 1; c <= static_cast<int>(message.size()); ++c) {
    EXPECT_EQ(f.ColoursAt(24, c), f.scheme.status) << c;
  }
  EXPECT_EQ(f.FileBytes(kDetailFileName), logBefore);
}

TEST_F(PrintDayTest, KeyClearsTheRowAndLeavesTheConsoleAsFound) {
  f.printer.failure = std::string(200, 'R');
  // Taken before the call, because the message switches to status colours and the colours in force
  // must be back afterwards.
  const ColourPair colours = f.console.Colours();
  // F1 answers the message; the day view's F1 handler must not run on it.
  f.Press(keys::F(1));
  ASSERT_TRUE(f.Run([&] { PrintDay(f.session(), day); }));
  EXPECT_EQ(handlerRuns, 0);
  EXPECT_EQ(f.RowText(24), std::string(80, ' '));
  for (int c = 1; c <= 80; ++c) EXPECT_EQ(f.ColoursAt(24, c), f.scheme.normal) << c;
  EXPECT_EQ(f.TextAt(22, 1, 25), "Option: >>>>> Print <<<<<");
  EXPECT_EQ(f.console.Row(), 22);
  EXPECT_EQ(f.console.Column(), 9);
  // The message row 24 lies outside the print window of rows 14 to 23, so the window's bounds are
  // checked as well as the cursor.
  EXPECT_EQ(f.console.WindowTop(), 14);
  EXPECT_EQ(f.console.WindowBottom(), 23);
  EXPECT_EQ(f.console.Colours(), colours);
  EXPECT_TRUE(f.console.TrapIsOn(1));
  EXPECT_TRUE(f.console.currentKey.Is(13));
  EXPECT_TRUE(f.printer.reports.empty());
}

TEST_F(PrintDayTest, LongReasonStaysOnOneRow) {
  f.printer.failure = std::string(200, 'R');
  EXPECT_FALSE(f.Run([&] { PrintDay(f.session(), day); }));
  const std::string row = f.RowText(24);
  EXPECT_EQ(row.substr(0, 14), " Not printed: ");
  // The 14 characters in front and the 15 behind leave 51 columns for the reason. It is the reason
  // that gets cut, so the request for a key stays visible and nothing runs on to row 25.
  EXPECT_EQ(row.substr(80 - 15), " - press a key ");
  EXPECT_EQ(f.RowText(25), std::string(80, ' '));
}

}  // namespace
}  // namespace lunker
