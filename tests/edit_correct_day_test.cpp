#include "edit/correct_day.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/trap_scope.h"
#include "store/records.h"
#include "support/correction_typing.h"
#include "support/day_typing.h"
#include "support/screen_fixture.h"
#include "support/test_year.h"

namespace lunker {
namespace {

constexpr int kListRow = 6;

// What the screen showed while it waited for the key after the script's last.
std::string Shown(const ScreenFixture& f, int row, int column, int length) {
  std::string text;
  for (int c = column; c < column + length; ++c) text += char(f.device.lastFrame.at(row, c).ch);
  return text;
}

struct Outcome {
  bool returned = false;
  bool changedKey = false;
};

Outcome Correct(ScreenFixture& f, const CorrectionInputs& in) {
  Outcome out;
  out.returned = f.Run([&] { out.changedKey = CorrectDay(f.session(), in); });
  return out;
}

template <std::size_t N>
std::vector<std::uint8_t> Bytes(const std::array<std::uint8_t, N>& image) {
  return {image.begin(), image.end()};
}

// Two days whose index is loaded in file order (POND, then LAKE X) and not
// sorted, so a test can see whether a correction sorts it.
class ListLineTest : public ::testing::Test {
 protected:
  ListLineTest() {
    StoreSampleDay(*f.log, "POND", "061589");
    StoreSampleDay(*f.log, "LAKE X", "061589");
    f.log.reset();
    f.log.emplace(f.fs, kTestYear);
    day = *f.log->Day(2);
    in = {CorrectionMode::ListLineAndGeneral, 2, &day, kListRow};
  }

  std::int32_t IndexedDay(int position) { return f.log->index().at(position).dayRecord; }

  ScreenFixture f;
  DayRecord day;
  CorrectionInputs in;
};

TEST_F(ListLineTest, OnlyEntersWriteTheUnchangedRecordAndDoNotSort) {
  const auto dayFile = f.FileBytes(kDayFileName);
  const auto indexFile = f.FileBytes(kIndexFileName);
  f.Type("\r\r\r\r\r");
  TypeWeatherWalk(f);
  const Outcome out = Correct(f, in);
  ASSERT_TRUE(out.returned);
  EXPECT_FALSE(out.changedKey);
  EXPECT_EQ(f.FileBytes(kDayFileName), dayFile);
  EXPECT_EQ(f.FileBytes(kIndexFileName), indexFile);
  EXPECT_EQ(IndexedDay(1), 1);  // still in file order
  // The stored values are written back on the list line.
  EXPECT_EQ(f.TextAt(kListRow, 5, 2), "06");
  EXPECT_EQ(f.TextAt(kListRow, 15, 25), FitText("LAKE X", 25));
  EXPECT_EQ(f.ColoursAt(kListRow, 15), f.scheme.status);
}

TEST_F(ListLineTest, MonthEntries) {
  struct Case {
    std::string typed;  // the month's keys up to its accepted entry
    std::string date, indexMonth;
    int beeps;
  };
  const Case cases[] = {
      {"7\r", " 71589", "07", 0},
      {"07\r", "071589", "07", 0},
      {"13\r7\r", " 71589", "07", 1},
      {"0\r12\r", "121589", "12", 1},
      {" 7\r", " 71589", "07", 0},
      {"7.0\r", " 71589", "07", 0},  // more than two places: the number in two
      {"11.0\r", "111589", "11", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ScreenFixture g;
    StoreSampleDay(*g.log, "LAKE X", "061589");
    DayRecord stored = *g.log->Day(1);
    g.Type(c.typed + "\r\r\r\r");
    TypeWeatherWalk(g);
    const Outcome out = Correct(g, {CorrectionMode::ListLineAndGeneral, 1, &stored, kListRow});
    ASSERT_TRUE(out.returned);
    EXPECT_TRUE(out.changedKey);
    EXPECT_EQ(g.device.beeps, c.beeps);
    EXPECT_EQ(g.log->Day(1)->date, c.date);
    EXPECT_EQ(stored.date, c.date);
    EXPECT_EQ(g.log->IndexFileEntry(1)->month, c.indexMonth);
    EXPECT_EQ(g.log->index().at(1).key.Text().substr(27), c.indexMonth);
    EXPECT_EQ(g.TextAt(kListRow, 5, 2), c.date.substr(0, 2));
    // A long entry leaves the list line as it was beyond the two places.
    EXPECT_EQ(g.TextAt(kListRow, 7, 1), " ");
  }
}

// A corrected date must be a day of the calendar: a day its month never has
// (the stored one kept under a new month too) rings the bell and the day is
// asked again; 02/29 of a year that is no leap year rings it and the date is
// asked again from its month (Enter there keeps the stored parts). A year
// takes two digits. A date left as stored is kept as it is.
TEST_F(ListLineTest, ADateTheCalendarDoesNotHaveIsRefusedWithTheBell) {
  struct Case {
    const char* stored;
    std::string typed;  // the date's keys up to its accepted year
    int currentYear;
    const char* date;
    int beeps;
  };
  const Case cases[] = {
      {"061589", "2\r31\r28\r\r", kTestYear, " 22889", 1},
      {"061589", "4\r31\r30\r\r", kTestYear, " 43089", 1},
      {"013189", "2\r\r28\r\r", kTestYear, " 22889", 1},  // the stored 31 under February
      {"013189", "4\r\r1\r\r", kTestYear, " 4 189", 1},
      {"061589", "2\r29\r\r2\r29\r88\r", kTestYear, " 22988", 1},  // 1989: no leap year
      {"061589", "2\r29\r01\r\r\r\r", kTestYear, "061589", 1},
      {"022988", "\r\r89\r\r28\r89\r", kTestYear, "022889", 1},
      {"061589", "02\r29\r00\r", kTestYear, "022900", 0},
      {"061589", "02\r29\r00\r02\r28\r00\r", 2090, "022800", 1},  // 00 is 2100 then
      {"061589", "2\r29\r24\r", kTestYear, " 22924", 0},
      {"061589", "\r\r5\r 5\r90\r", kTestYear, "061590", 2},
      {"023124", "\r\r\r", kTestYear, "023124", 0},  // not corrected: kept as it is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + ": " + c.typed);
    ScreenFixture g;
    StoreSampleDay(*g.log, "LAKE X", c.stored);
    g.log.reset();
    g.log.emplace(g.fs, c.currentYear);
    DayRecord stored = *g.log->Day(1);
    g.Type(c.typed + "\r\r");
    TypeWeatherWalk(g);
    const Outcome out = Correct(g, {CorrectionMode::ListLineAndGeneral, 1, &stored, kListRow});
    ASSERT_TRUE(out.returned);
    EXPECT_EQ(g.device.beeps, c.beeps);
    EXPECT_EQ(g.log->Day(1)->date, c.date);
    EXPECT_EQ(stored.date, c.date);
    EXPECT_EQ(g.log->IndexFileEntry(1)->year, std::string(c.date).substr(4, 2));
  }
}

TEST_F(ListLineTest, AChangedDayRewritesTheRecordButNotTheIndex) {
  const auto indexFile = f.FileBytes(kIndexFileName);
  f.Type("\r4\r\r\r\r");
  TypeWeatherWalk(f);
  const Outcome out = Correct(f, in);
  ASSERT_TRUE(out.returned);
  EXPECT_FALSE(out.changedKey);
  EXPECT_EQ(f.log->Day(2)->date, "06 489");
  EXPECT_EQ(f.FileBytes(kIndexFileName), indexFile);
  EXPECT_EQ(IndexedDay(1), 1);
}

TEST_F(ListLineTest, ALocationInSmallLettersIsStoredInCapitalsAndSortsTheIndex) {
  f.Type("\r\r\rbig lake\r\r");
  TypeWeatherWalk(f);
  const Outcome out = Correct(f, in);
  ASSERT_TRUE(out.returned);
  EXPECT_TRUE(out.changedKey);
  EXPECT_EQ(f.log->Day(2)->location, FitText("BIG LAKE", 25));
  const IndexEntry entry = *f.log->IndexFileEntry(2);
  EXPECT_EQ(Bytes(Encode(entry)),
            Bytes(Encode(IndexEntry{FitText("BIG LAKE", 25), "89", "06", 2})));
  EXPECT_EQ(f.log->IndexFileEntry(1)->location, FitText("POND", 25));
  EXPECT_EQ(IndexedDay(1), 2);
  EXPECT_EQ(f.log->index().at(1).key.Text(), FitText("BIG LAKE", 25) + "8906");
  EXPECT_EQ(f.TextAt(kListRow, 15, 25), FitText("BIG LAKE", 25));
}

TEST_F(ListLineTest, RetypingTheSameYearCountsAsAChangedKey) {
  f.Type("\r\r89\r\r\r");
  TypeWeatherWalk(f);
  const Outcome out = Correct(f, in);
  ASSERT_TRUE(out.returned);
  EXPECT_TRUE(out.changedKey);
  EXPECT_EQ(IndexedDay(1), 2);  // sorted
  EXPECT_EQ(f.log->IndexFileEntry(2)->year, "89");
}

TEST_F(ListLineTest, ShiftTabInTheLocationGoesBackToTheMonth) {
  f.Type("\r\r\rriv");
  f.Press(keys::kShiftTab);
  f.Type("8\r\r\r\r\r");
  TypeWeatherWalk(f);
  const Outcome out = Correct(f, in);
  ASSERT_TRUE(out.returned);
  EXPECT_EQ(f.log->Day(2)->date, " 81589");
  EXPECT_EQ(f.log->Day(2)->location, FitText("LAKE X", 25));
}

// The general section from row 4, as the day view shows it on top.
class GeneralTest : public ::testing::Test {
 protected:
  GeneralTest() {
    StoreSampleDay(*f.log);
    day = *f.log->Day(1);
    in = {CorrectionMode::GeneralOnTop, 1, &day};
  }
  static constexpr int kTop = 4;

  ScreenFixture f;
  DayRecord day;
  CorrectionInputs in;
};

TEST_F(GeneralTest, BarometerTendencyAndTimes) {
  // Barometer 29.5, tendency x, water level 0, a new minor low at 2:15 PM.
  TypeWeatherWalk(f, {{4, "29.5"}, {5, "x"}, {7, "0"}, {14, "0215x\r"}});
  ASSERT_TRUE(Correct(f, in).returned);
  const DayRecord stored = *f.log->Day(1);
  EXPECT_EQ(stored.barometer, 2950);
  EXPECT_EQ(f.TextAt(kTop + 7, 14, 5), "29.50");
  EXPECT_EQ(stored.baroTrend, 'x');
  EXPECT_EQ(f.TextAt(kTop + 7, 20, 1), " ");
  EXPECT_EQ(stored.waterLevel, 0);
  EXPECT_EQ(f.TextAt(kTop + 3, 40, 5), "     ");
  EXPECT_EQ(stored.levelTrend, '-');
  EXPECT_EQ(f.TextAt(kTop + 3, 48, 1), "\x19");
  EXPECT_EQ(stored.majorHi, " 930");  // an empty time keeps the stored one
  EXPECT_EQ(f.TextAt(kTop + 3, 70, 8), " 9:30 AM");
  EXPECT_EQ(f.TextAt(kTop + 4, 70, 5), "..:..");  // four blanks stored
  EXPECT_EQ(stored.minorLo, "1415");
  EXPECT_EQ(stored.airTemp, 72);
  EXPECT_EQ(f.TextAt(kTop + 2, 12, 4), "  72");
  EXPECT_EQ(f.ColoursAt(kTop + 2, 12), f.scheme.highlight);
  EXPECT_EQ(day.barometer, 2950);  // the viewer's copy takes the correction
}

TEST_F(GeneralTest, AnEmptyBarometerShowsTheStoredOneAgain) {
  TypeWeatherWalk(f, {{4, "30.12"}});
  ASSERT_TRUE(Correct(f, in).returned);
  EXPECT_EQ(f.log->Day(1)->barometer, 3012);
  EXPECT_EQ(f.TextAt(kTop + 7, 14, 5), "30.12");
  EXPECT_EQ(f.TextAt(kTop + 7, 20, 1), "\x18");

  ScreenFixture g;
  StoreSampleDay(*g.log);
  DayRecord again = *g.log->Day(1);
  TypeWeatherWalk(g);
  ASSERT_TRUE(Correct(g, {CorrectionMode::GeneralOnTop, 1, &again}).returned);
  EXPECT_EQ(g.TextAt(kTop + 7, 14, 5), "30.12");
}

TEST_F(GeneralTest, ANumberThatDoesNotFitIsRefusedAndAskedAgain) {
  // An air temperature of 1e9, then 55; a barometer of 400 inches (40000
  // hundredths), then 30; Enter on the other thirteen steps.
  f.Type("1e9\r55\r\r\r\r400\r30\r");
  f.Type(std::string(10, '\r'));
  ASSERT_TRUE(Correct(f, in).returned);
  EXPECT_EQ(f.device.beeps, 2);
  EXPECT_EQ(f.log->Day(1)->airTemp, 55);
  EXPECT_EQ(f.log->Day(1)->barometer, 3000);
}

TEST_F(GeneralTest, ShiftTabInTheAirTemperatureRestartsIt) {
  f.Type("5");
  f.Press(keys::kShiftTab);
  f.Type("60\r");
  f.Type(std::string(14, '\r'));
  ASSERT_TRUE(Correct(f, in).returned);
  EXPECT_EQ(f.log->Day(1)->airTemp, 60);
  EXPECT_EQ(f.TextAt(kTop + 2, 12, 5), "  60 ");
}

TEST_F(GeneralTest, ArrowTrapsAndTheEditFlagLastForTheRunOnly) {
  f.console.TrapOn(kTrapF1);
  bool seenOn = false;
  f.console.ArmTrap(kTrapF1, [&] { seenOn = f.console.arrowEditing && f.console.TrapIsOn(19); });
  f.Press(keys::F(1));
  TypeWeatherWalk(f);
  ASSERT_TRUE(Correct(f, in).returned);
  EXPECT_TRUE(seenOn);
  EXPECT_FALSE(f.console.arrowEditing);
  for (int n : {12, 13, 19, 20, 21, 22}) EXPECT_FALSE(f.console.TrapIsOn(n)) << n;
  EXPECT_TRUE(f.console.TrapIsOn(kTrapF1));  // the look-up's keys stay as they were
  EXPECT_FALSE(f.console.Cursor().visible);
  EXPECT_EQ(f.RowText(24), std::string(80, ' '));
}

// One detail line, first row 15, as the day view shows it.
class DetailLineTest : public ::testing::Test {
 protected:
  DetailLineTest() {
    DetailRecord stored = SampleDetail(930, "bass", 2);
    stored.depth = 8;
    stored.area = "north cove";
    StoreSampleDay(*f.log, "LAKE X", "061589", {stored});
    line = *f.log->Detail(1);
    in.mode = CorrectionMode::DetailLine;
    in.detailRecord = 1;
    in.detail = &line;
    in.firstDetailRow = 15;
  }

  ScreenFixture f;
  DetailRecord line;
  CorrectionInputs in;
};

TEST_F(DetailLineTest, TimeQuantityAndKeptFields) {
  f.Type("1205\r");  // 12:05 AM
  // After a time field the Left arrow still erases the last typed character.
  f.Type("deepX");
  f.Press(keys::kLeft);
  f.Type("\r\r12\r\r\r\r\r\r\r\r");
  ASSERT_TRUE(Correct(f, in).returned);
  const DetailRecord stored = *f.log->Detail(1);
  EXPECT_EQ(stored.time, 2405);
  EXPECT_EQ(stored.quantity, 12);
  EXPECT_EQ(f.TextAt(17, 13, 4), "  12");
  EXPECT_EQ(stored.depth, 8);
  EXPECT_EQ(f.TextAt(17, 38, 4), "  8 ");
  EXPECT_EQ(stored.area, FitText("deep", 30));
  EXPECT_EQ(stored.species, FitText("bass", 10));
  EXPECT_EQ(f.TextAt(15, 37, 10), "deep      ");
  EXPECT_EQ(f.TextAt(16, 12, 4), "bass");
  EXPECT_EQ(f.ColoursAt(15, 37), f.scheme.highlight);
  EXPECT_EQ(stored.nextDetail, 0);
  EXPECT_EQ(stored.dayRecord, 1);
  EXPECT_EQ(line.time, 2405);
}

TEST_F(DetailLineTest, AnEmptyTimeKeepsTheStoredOne) {
  f.Type("\r\r\r\r\r\r\r\r\r\r\r");
  const auto before = f.FileBytes(kDetailFileName);
  ASSERT_TRUE(Correct(f, in).returned);
  EXPECT_EQ(f.FileBytes(kDetailFileName), before);
  EXPECT_EQ(f.TextAt(15, 7, 8), " 9:30 AM");
}

TEST_F(DetailLineTest, EscAtTheTimeWritesNothingAndKeepsTheViewersRecord) {
  const auto before = f.FileBytes(kDetailFileName);
  // A new area and species, then back to the time through two Shift-Tabs.
  f.Type("\rdeep hole\rpike\r");
  f.Press(keys::kShiftTab);  // quantity back to the species
  f.Press(keys::kShiftTab);  // species back to the area
  f.Press(keys::kShiftTab);  // area back to the time
  f.Press(keys::kEsc);
  ASSERT_TRUE(Correct(f, in).returned);
  EXPECT_EQ(f.FileBytes(kDetailFileName), before);
  EXPECT_EQ(Bytes(Encode(line)), Bytes(Encode(*f.log->Detail(1))));
  EXPECT_EQ(f.TextAt(15, 7, 8), " 9:30 AM");

  // A second correction of the same line writes only what it is given.
  f.Type("\r\r\r\r\r\r\r\r\r\r\r");
  ASSERT_TRUE(Correct(f, in).returned);
  EXPECT_EQ(f.FileBytes(kDetailFileName), before);
}

// Nine remarks lines of which the view shows 4 to 9 on rows 15 to 20.
class RemarksLineTest : public ::testing::Test {
 protected:
  RemarksLineTest() {
    std::vector<std::string> remarks;
    for (int k = 1; k <= 9; ++k) remarks.push_back("line " + std::to_string(k) + " text");
    StoreSampleDay(*f.log, "LAKE X", "061589", {}, remarks);
    for (std::int32_t k = 1; k <= 9; ++k) {
      f.session().remarkLines.push_back({f.log->Remark(k)->text, k});
    }
    in.mode = CorrectionMode::RemarksLines;
    in.lastRemarkLine = 9;
  }

  ScreenFixture f;
  CorrectionInputs in;
};

TEST_F(RemarksLineTest, OnlyTheLinesOnTheScreenCanBeChosen) {
  const auto before = f.FileBytes(kRemarksFileName);
  f.Type("3\r");
  EXPECT_FALSE(Correct(f, in).returned);
  EXPECT_EQ(f.device.beeps, 1);
  EXPECT_EQ(Shown(f, 24, 1, 46), "Enter Line # to Correct or (Q)uit..." + std::string(10, ' '));
  EXPECT_EQ(f.device.lastFrame.at(24, 1).fg, f.scheme.highlight.fg);
  EXPECT_TRUE(f.device.lastCursor.visible);
  EXPECT_EQ(f.device.lastCursor.startLine, f.scheme.cursorLine);
  EXPECT_EQ(f.device.lastCursor.row, 24);
  EXPECT_EQ(f.device.lastCursor.column, 37);
  // On the way out the prompt row is blanked and the cursor hidden.
  EXPECT_EQ(f.RowText(24), std::string(80, ' '));
  EXPECT_FALSE(f.console.Cursor().visible);

  for (const char* chosen : {"4", "9", "QQ", "10"}) {
    SCOPED_TRACE(chosen);
    ScreenFixture g;
    std::vector<std::string> remarks(9, "text");
    StoreSampleDay(*g.log, "LAKE X", "061589", {}, remarks);
    for (std::int32_t k = 1; k <= 9; ++k)
      g.session().remarkLines.push_back({FitText("text", 75), k});
    g.Type(std::string(chosen) + "\r");
    Correct(g, in);
    const bool taken = std::string(chosen) == "4" || std::string(chosen) == "9";
    EXPECT_EQ(g.device.beeps, taken ? 0 : 1);
    // A chosen line is edited with the block cursor on its row.
    EXPECT_EQ(g.device.lastCursor.startLine, taken ? 0 : g.scheme.cursorLine);
    if (taken) {
      EXPECT_EQ(g.device.lastCursor.row, 15 + std::stoi(chosen) - 4);
      EXPECT_EQ(g.device.lastCursor.column, 5);
    }
  }
  EXPECT_EQ(f.FileBytes(kRemarksFileName), before);
}

TEST_F(RemarksLineTest, RightArrowsThenACharacterOverwriteInPlace) {
  in.lastRemarkLine = 6;  // lines 1 to 6 on rows 15 to 20
  f.Type("2\r");
  f.Press(keys::kRight, 3);
  f.Type("Z");
  f.Press(keys::kLeft);
  f.Press(keys::kKeypadLeft);
  f.Type("Y\r");
  f.Type("q\r");
  ASSERT_TRUE(Correct(f, in).returned);
  const std::string text = FitText("liYZ 2 text", 75);
  EXPECT_EQ(f.session().remarkLines[1].text, text);
  const RemarksRecord stored = *f.log->Remark(2);
  EXPECT_EQ(stored.text, text);
  EXPECT_EQ(stored.nextRemark, 3);
  EXPECT_EQ(stored.dayRecord, 1);
  EXPECT_EQ(f.TextAt(16, 7, 1), "Y");
  EXPECT_EQ(f.TextAt(16, 8, 1), "Z");
  EXPECT_EQ(f.ColoursAt(16, 8), f.scheme.highlight);
  EXPECT_FALSE(f.console.Cursor().visible);
  EXPECT_EQ(f.RowText(24), std::string(80, ' '));
}

TEST_F(RemarksLineTest, TheLineIsSavedAtTheLastPlaceOrPastColumn75) {
  in.lastRemarkLine = 6;
  // Right up to column 75 and one beyond ends the edit without a change...
  f.Type("1\r");
  f.Press(keys::kRight, 71);
  f.Type("2\r");
  // ...and the 75th character typed ends it as well.
  f.Press(keys::kRight, 70);
  f.Type("abcde");
  f.Type("Q\r");
  ASSERT_TRUE(Correct(f, in).returned);
  EXPECT_EQ(f.log->Remark(1)->text, FitText("line 1 text", 75));
  EXPECT_EQ(f.log->Remark(2)->text, FitText("line 2 text", 70) + "abcde");
}

TEST_F(RemarksLineTest, BackspaceClearsTheEntryAndKeysWithoutTextAreIgnored) {
  f.Type("12");
  f.Press(keys::kBackspace);
  f.Press(keys::F(9));
  f.Press(keys::kEsc);
  f.Type(std::string(50, '5'));  // only 44 fit on the row
  EXPECT_FALSE(Correct(f, in).returned);
  EXPECT_EQ(Shown(f, 24, 37, 44), std::string(44, '5'));
  EXPECT_EQ(f.device.lastCursor.column, 80);
}

}  // namespace
}  // namespace lunker
