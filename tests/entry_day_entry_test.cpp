/*
 * Drives DayEntry by queueing a script of keys in a ScreenFixture, running it, and then checking
 * the screen, the bell, the log's records or the raw bytes of its files. A run ends in one of two
 * ways: DayEntry returned (true), or the script ran out first (false), and the second is used on
 * purpose to look at the form in the middle of an entry. Keys therefore have to be typed before
 * the run starts. Several tests use both ways: After for the screen half way, then a new fixture
 * where the same keys are followed by the rest of a day, to see what is stored. Later tests put
 * the fixture's log on a recording or a failing file system, to check the order of the writes and
 * what a failed store leaves behind.
 */
#include "entry/day_entry.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "store/records.h"
#include "support/day_typing.h"
#include "support/faulty_file_system.h"
#include "support/screen_fixture.h"
#include "support/test_year.h"

namespace lunker {
namespace {

// True when DayEntry returned, false when the script ran out first.
bool RunDayEntry(ScreenFixture& f) {
  return f.Run([&] {
    // DayEntry works on a copy of the fixture's session, so members it sets on its Session do not
    // show in f.session() afterwards. Tests look at the device, the console and the log instead.
    Session s = f.session();
    DayEntry(s);
  });
}

// A fresh log on which keys are typed into DayEntry until the script ends, so
// that a test can look at the screen at that point.
template <class Keys>
std::unique_ptr<ScreenFixture> After(Keys keys) {
  // The fixture lives on the heap so that it can be handed back with the screen as the run left
  // it. A script that lets DayEntry return is a mistake in the test and fails here. EXPECT is
  // needed rather than ASSERT, which works only in functions that return void.
  auto f = std::make_unique<ScreenFixture>();
  keys(*f);
  EXPECT_FALSE(RunDayEntry(*f));
  return f;
}

// Record numbers count from 1. value() throws when the log has no record n, so a test that expects
// a missing record fails at once instead of comparing garbage.
DayRecord Day(ScreenFixture& f, std::int32_t n) { return f.log->Day(n).value(); }
DetailRecord Detail(ScreenFixture& f, std::int32_t n) { return f.log->Detail(n).value(); }
RemarksRecord Remark(ScreenFixture& f, std::int32_t n) { return f.log->Remark(n).value(); }

// Looks at the four log files by their bytes, not through the log's counts. The draft file is not
// among them, so a log can count as empty here while a draft of the day being typed exists.
bool LogEmpty(const ScreenFixture& f) {
  for (const char* name : {kDayFileName, kDetailFileName, kRemarksFileName, kIndexFileName}) {
    if (!f.FileBytes(name).empty()) return false;
  }
  return true;
}

// Covers trap numbers 11 to 25, both included. Tests call it after the run to see that DayEntry
// switched off the key traps it works with.
bool AnyTrapOn(const ScreenFixture& f) {
  for (int n = 11; n <= 25; ++n) {
    if (f.console.TrapIsOn(n)) return true;
  }
  return false;
}

// Turns the fixed-size image that Encode gives into a vector, the form FileBytes returns, so that
// a whole file can be compared with one EXPECT_EQ.
template <std::size_t N>
std::vector<std::uint8_t> Bytes(const std::array<std::uint8_t, N>& image) {
  return {image.begin(), image.end()};
}

// An 80-column row holding each text at its column.
std::string Line(const std::vector<std::pair<int, std::string>>& parts) {
  // Columns count from 1 and string positions from 0, hence column - 1. Text replaces as many
  // blanks as it is long, so the row stays 80 wide as long as each text ends by column 80: "Water
  // Condition-" at 30 fills columns 30 to 45.
  std::string row(80, ' ');
  for (const auto& [column, text] : parts) row.replace(column - 1, text.size(), text);
  return row;
}

TEST(DayEntry, DrawsTheWholeScreen) {
  ScreenFixture f;
  EXPECT_FALSE(RunDayEntry(f));
  // The rule is 37 characters, so a section's title starts in column 38, the column where other
  // tests read a section's colours. The right-hand part makes up the 80: 37 + 7 + 36 for General
  // and Remarks, 37 + 6 + 37 for Detail.
  const std::string rule(37, '\xC4');
  const std::vector<std::string> rows = {
      Line({}),
      Line({{1, "Date  _ /  /  "}, {20, "Location:"}}),
      rule + "General" + std::string(36, '\xC4'),
      Line({{1, "Weather-"}, {30, "Water Condition-"}, {60, "Solunar Time-"}}),
      Line({{3, "Air Temp:"}, {33, "Temperature:"}, {63, "Major-"}}),
      Line({{3, "Sky:"}, {33, "Level:"}, {66, "Hi:"}}),
      Line({{3, "Wind-"}, {33, "Color:"}, {66, "Lo:"}}),
      Line({{6, "Direction:"}, {63, "Minor-"}}),
      Line({{6, "Velocity:"}, {33, "Moon:"}, {66, "Hi:"}}),
      Line({{3, "Barometer:"}, {66, "Lo:"}}),
      Line({{1, "Comment:"}}),
      rule + "Detail" + rule,
      Line({{1, "Time:"}, {31, "Area:"}}),
      Line({{3, "Species:"}, {31, "Method:"}, {55, "Tackle:"}}),
      Line({{3, "Quantity:"}, {31, "Depth:"}, {55, "Lure/Bait:"}}),
      Line({{3, "Size:"}, {55, "Color:"}}),
      Line({{55, "Size:"}}),
      rule + "Remarks" + std::string(36, '\xC4'),
      Line({}),
      Line({}),
      Line({}),
      Line({{1, "Esc = Quit   Shift-TAB or Ctl-T = Tab Back"}}),
  };
  // The list starts with screen row 4, so row 4 is rows[0] and row 25 is rows[21]. A row added to
  // or taken from the list shifts all that follow it.
  for (int row = 4; row <= 25; ++row) EXPECT_EQ(f.RowText(row), rows[row - 4]) << "row " << row;
  // Row 5 is checked apart from the loop below because entry starts there: the Date caption is
  // already highlighted and the cursor mark stands in column 7, the first place of the month.
  EXPECT_EQ(f.ColoursAt(5, 1), f.scheme.highlight);
  EXPECT_EQ(f.ColoursAt(5, 7), f.scheme.cursor);
  // Every caption starts out in the normal colours.
  for (int row = 6; row <= 24; ++row) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(f.ColoursAt(row, column), f.scheme.normal) << row << "," << column;
    }
  }
  // The status colours end at column 79, and column 80 of the bottom row keeps the normal ones.
  EXPECT_EQ(f.ColoursAt(25, 1), f.scheme.status);
  EXPECT_EQ(f.ColoursAt(25, 79), f.scheme.status);
  EXPECT_EQ(f.ColoursAt(25, 80), f.scheme.normal);
}

// Compares whole files byte by byte, so a changed field width, padding or link shows even where
// the decoded records would still look right. It also checks that DayEntry gives the console back
// as it should be: traps off, full window, normal colours.
TEST(DayEntry, StoresATypicalDayExactly) {
  ScreenFixture f;
  TypeGeneral(f);
  TypeDetailLine(f, "9\r30\r", "north bay");
  // The hour and the minutes move on by themselves after two digits, and the last Enter accepts
  // the half of the day. Midnight is stored as hour 24, so 12:05 AM becomes 2405 below, not 5 or
  // 1205.
  TypeDetailLine(f, "1205\r", "dam", "12", "");  // 12:05 AM, no depth
  f.Press(keys::kEsc);
  f.Type("first remark\rsecond\rthird\rEND\rN\r");
  ASSERT_TRUE(RunDayEntry(f));

  DayRecord day = ExpectedDay();
  day.firstDetail = 1;
  day.firstRemark = 1;
  EXPECT_EQ(f.FileBytes(kDayFileName), Bytes(Encode(day)));

  DetailRecord line = SampleDetail(930);
  line.area = "north bay";
  line.dayRecord = 1;
  line.nextDetail = 2;
  // Details are chained by record number: the first line points to record 2, and the last one
  // holds 0 for the end. The same variable is then changed into the second line, so fields not set
  // again must be equal in both records.
  std::vector<std::uint8_t> details = Bytes(Encode(line));
  line.area = "dam";
  line.time = 2405;
  line.quantity = 12;
  line.depth = 0;
  line.nextDetail = 0;
  for (std::uint8_t b : Encode(line)) details.push_back(b);
  EXPECT_EQ(f.FileBytes(kDetailFileName), details);

  std::vector<std::uint8_t> remarks;
  // The numbers are the day's record and the next remark's record: 1 to 2, 2 to 3, and 0 at the
  // end. The word END that closed the remarks is not stored as a line.
  const std::vector<RemarksRecord> lines = {
      {"first remark", 1, 2}, {"second", 1, 3}, {"third", 1, 0}};
  for (const RemarksRecord& r : lines) {
    for (std::uint8_t b : Encode(r)) remarks.push_back(b);
  }
  EXPECT_EQ(f.FileBytes(kRemarksFileName), remarks);

  // The index entry holds location, two-digit year, month and the day's record number. The day of
  // the month is not part of it, and the index in memory must show the same key as the file.
  EXPECT_EQ(f.FileBytes(kIndexFileName), Bytes(Encode(IndexEntry{"LAKE X", "89", "06", 1})));
  ASSERT_EQ(f.log->index().count(), 1);
  EXPECT_EQ(f.log->index().at(1).key, MakeIndexKey("LAKE X", "89", "06"));
  EXPECT_EQ(f.log->index().at(1).dayRecord, 1);
  EXPECT_EQ(f.device.beeps, 0);
  EXPECT_TRUE(f.device.tones.empty());
  EXPECT_FALSE(AnyTrapOn(f));
  EXPECT_EQ(f.console.WindowTop(), 1);
  EXPECT_EQ(f.console.WindowBottom(), 25);
  EXPECT_EQ(f.console.Colours(), f.scheme.normal);
}

TEST(DayEntry, EscInAnyDatePartLeavesWithoutWriting) {
  // The scripts stop in each stage of the date: month empty or half typed, day empty or half
  // typed, year empty or half typed. The sixth digit would complete the date and lead to the
  // location, where Esc no longer leaves.
  for (const char* typed : {"", "1", "06", "061", "0615", "06158"}) {
    SCOPED_TRACE(std::string("typed: ") + typed);
    ScreenFixture f;
    f.Type(typed);
    f.Press(keys::kEsc);
    EXPECT_TRUE(RunDayEntry(f));
    EXPECT_TRUE(LogEmpty(f));
    EXPECT_FALSE(AnyTrapOn(f));
    EXPECT_EQ(f.device.beeps, 0);
  }
}

TEST(DayEntry, EscInATextFieldDoesNothing) {
  ScreenFixture f;
  f.Type("061589la");
  f.Press(keys::kEsc);
  f.Press(keys::kUp);  // a trapped key is ignored there too
  f.Press(keys::kKeypadLeft);
  f.Type("ke");
  EXPECT_FALSE(RunDayEntry(f));
  // The text stands as it was typed, in small letters, with the cursor mark right behind it, so
  // none of the three keys ended the field or removed a character. Capitals come only with the
  // stored record.
  EXPECT_EQ(f.TextAt(5, 30, 5), "lake_");
  EXPECT_EQ(f.device.beeps, 0);
}

TEST(DayEntry, RefusedMonthRestartsTheDateAndRefusedDayOnlyTheDay) {
  // The second digit completes the month, so 13 is refused without Enter. The cursor is back at
  // the first place of the month.
  auto f = After([](ScreenFixture& f) { f.Type("13"); });
  EXPECT_EQ(f->device.beeps, 1);
  EXPECT_EQ(f->TextAt(5, 1, 14), "Date  _ /  /  ");

  f = After([](ScreenFixture& f) { f.Type("0632"); });  // month 06 stays, day 32 is refused
  EXPECT_EQ(f->device.beeps, 1);
  EXPECT_EQ(f->TextAt(5, 7, 5), "06/_ ");

  f = After([](ScreenFixture& f) { f.Type("060\r\r"); });  // a single 0, then no digit at all
  EXPECT_EQ(f->device.beeps, 2);
  EXPECT_EQ(f->TextAt(5, 7, 5), "06/_ ");

  f = After([](ScreenFixture& f) { f.Type("0\r"); });  // nor a month of 0
  EXPECT_EQ(f->device.beeps, 1);
  EXPECT_EQ(f->TextAt(5, 7, 2), "_ ");

  // Two bells from one script: 00 is refused as soon as its second digit is typed, and the Enter
  // that follows then meets an empty month and is refused too.
  f = After([](ScreenFixture& f) { f.Type("00\r"); });
  EXPECT_EQ(f->device.beeps, 2);
  EXPECT_EQ(f->TextAt(5, 7, 2), "_ ");
}

// Only a day of the calendar is taken: a day its month never has rings the
// bell and the day is typed again; 02/29 of a year that is no leap year rings
// it and the year is typed again. The century rule decides 00: 2000 (a leap
// year) today, 2100 (none) once the window has passed 2099.
TEST(DayEntry, ADateTheCalendarDoesNotHaveIsRefusedWithTheBell) {
  struct Case {
    const char* typed;
    int currentYear;
    int beeps;
    const char* shown;  // the date's columns afterwards
  };
  // A day such as 02/30 is refused at its second digit, before a year is known. February 29 has to
  // be let through at that point and can be judged only when the year is complete, so there the
  // cursor returns to the year and month and day stay on the screen.
  const Case cases[] = {
      {"0231", kTestYear, 1, "02/_ /  "},    {"0230", kTestYear, 1, "02/_ /  "},
      {"0431", kTestYear, 1, "04/_ /  "},    {"0631", kTestYear, 1, "06/_ /  "},
      {"0931", kTestYear, 1, "09/_ /  "},    {"1131", kTestYear, 1, "11/_ /  "},
      {"022901", kTestYear, 1, "02/29/_ "},  {"022923", kTestYear, 1, "02/29/_ "},
      {"022900", 2090, 1, "02/29/_ "},       {"022924", kTestYear, 0, "02/29/24"},
      {"022900", kTestYear, 0, "02/29/00"},  {"022896", 2090, 0, "02/28/96"},
      {"0131", kTestYear, 0, "01/31/_ "},    {"0430", kTestYear, 0, "04/30/_ "},
      {"1231", kTestYear, 0, "12/31/_ "},    {"2\r2988", kTestYear, 0, " 2/29/88"},
      {"2\r2989", kTestYear, 1, " 2/29/_ "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " in " + std::to_string(c.currentYear));
    ScreenFixture f;
    f.log.reset();
    // The year given to the log decides which century a two-digit year falls in, so the same keys
    // 022900 are taken under kTestYear and refused under 2090.
    f.log.emplace(f.fs, c.currentYear);
    f.Type(c.typed);
    EXPECT_FALSE(RunDayEntry(f));
    EXPECT_EQ(f.device.beeps, c.beeps);
    EXPECT_EQ(f.TextAt(5, 7, 8), c.shown);
  }

  // Refused, then put right: the day as the calendar has it is stored.
  ScreenFixture g;
  GeneralInput in;
  in.date = "02312900";  // the day typed again: 29
  TypeGeneral(g, in);
  FinishDay(g);
  ASSERT_TRUE(RunDayEntry(g));
  EXPECT_EQ(g.device.beeps, 1);
  EXPECT_EQ(Day(g, 1).date, "022900");
  ScreenFixture h;
  in.date = "02290104";  // the year typed again: 04
  TypeGeneral(h, in);
  FinishDay(h);
  ASSERT_TRUE(RunDayEntry(h));
  EXPECT_EQ(h.device.beeps, 1);
  EXPECT_EQ(Day(h, 1).date, "022904");
  EXPECT_EQ(h.log->IndexFileEntry(1)->year, "04");
}

TEST(DayEntry, DatePartsTypedAsOneDigitAreLedByABlank) {
  auto f = After([](ScreenFixture& f) { f.Type("5\r7\r"); });
  EXPECT_EQ(f->TextAt(5, 7, 8), " 5/ 7/_ ");
  EXPECT_EQ(f->ColoursAt(5, 7), f->scheme.highlight);
  EXPECT_EQ(f->device.beeps, 0);

  // Month and day may be ended with Enter after one digit, but the year may not: the 8 is refused
  // with the bell and the year starts afresh.
  f = After([](ScreenFixture& f) { f.Type("5\r7\r8\r"); });  // the year takes both digits
  EXPECT_EQ(f->device.beeps, 1);
  EXPECT_EQ(f->TextAt(5, 7, 8), " 5/ 7/_ ");

  ScreenFixture g;
  GeneralInput in;
  in.date = "5\r0789";
  TypeGeneral(g, in);
  FinishDay(g);
  ASSERT_TRUE(RunDayEntry(g));
  // The day record keeps the month as it was typed, with a leading blank, while the index writes
  // it as 05. Without one common form, " 5" and "05" would give two different keys for the same
  // month.
  EXPECT_EQ(Day(g, 1).date, " 50789");
  EXPECT_EQ(g.log->IndexFileEntry(1)->month, "05");
  EXPECT_EQ(g.log->IndexFileEntry(1)->year, "89");
}

TEST(DayEntry, BackspaceAtAnEmptyPartGoesBackToAFreshPart) {
  auto f = After([](ScreenFixture& f) {
    f.Type("06");
    f.Press(keys::kBackspace);  // day empty: back to a fresh month
  });
  EXPECT_EQ(f->TextAt(5, 7, 8), "_ /  /  ");

  const auto toDay = [](ScreenFixture& f) {
    // Traced: 07 and 15 are taken, Backspace in the empty year reopens the day without its 15, and
    // the second Backspace removes just the 2. The cursor is still in the day, so the date typed
    // below goes on from there with 21 and 90.
    f.Type("0715");
    f.Press(keys::kBackspace);  // year empty: back to a fresh day
    f.Type("2");
    f.Press(keys::kBackspace);  // one digit: only that digit goes
  };
  f = After(toDay);
  EXPECT_EQ(f->TextAt(5, 7, 8), "07/_ /  ");
  EXPECT_EQ(f->device.beeps, 0);

  ScreenFixture g;
  toDay(g);
  GeneralInput rest;
  rest.date = "2190";
  TypeGeneral(g, rest);
  FinishDay(g);
  ASSERT_TRUE(RunDayEntry(g));
  EXPECT_EQ(Day(g, 1).date, "072190");
}

TEST(DayEntry, ShiftTabInTheLocationGivesAFreshDate) {
  const auto back = [](ScreenFixture& f) {
    f.Type("061589lake");
    f.Press(keys::kShiftTab);
  };
  auto f = After(back);
  // Going back from the location drops the whole date, not just the year, and the four letters
  // typed in the location go with it. The highlight moves from the Location caption back to Date.
  EXPECT_EQ(f->TextAt(5, 1, 14), "Date  _ /  /  ");
  EXPECT_EQ(f->ColoursAt(5, 1), f->scheme.highlight);
  EXPECT_EQ(f->ColoursAt(5, 20), f->scheme.normal);

  ScreenFixture g;
  back(g);
  GeneralInput in;
  in.date = "070490";
  in.location = "pond";
  TypeGeneral(g, in);
  FinishDay(g);
  ASSERT_TRUE(RunDayEntry(g));
  EXPECT_EQ(Day(g, 1).date, "070490");
  EXPECT_EQ(Day(g, 1).location, FitText("POND", 25));
}

TEST(DayEntry, EmptyLocationIsRefusedAndALongOneIsCutTo25) {
  const auto empty = [](ScreenFixture& f) {
    f.Type("061589");
    f.Press(keys::kEnter);
  };
  auto f = After(empty);
  EXPECT_EQ(f->device.beeps, 1);
  EXPECT_EQ(f->TextAt(5, 30, 3), "_..");
  EXPECT_EQ(f->ColoursAt(5, 20), f->scheme.highlight);

  ScreenFixture g;
  empty(g);
  GeneralInput in;
  // The date was already typed by empty(), so TypeGeneral must not type it again. Without the
  // blank date here its digits would land in the location.
  in.date = "";
  // The field takes 30 characters and ends by itself when full, but the record holds 25. The
  // letters up to y survive, in capitals, and the day record and the index entry must be cut
  // alike.
  in.location = "abcdefghijklmnopqrstuvwxyz0123";  // 30 characters fill the field
  TypeGeneral(g, in);
  FinishDay(g);
  ASSERT_TRUE(RunDayEntry(g));
  EXPECT_EQ(Day(g, 1).location, "ABCDEFGHIJKLMNOPQRSTUVWXY");
  EXPECT_EQ(g.log->IndexFileEntry(1)->location, "ABCDEFGHIJKLMNOPQRSTUVWXY");
}

TEST(DayEntry, BarometerOutsideItsRangeIsRefused) {
  struct Case {
    const char* typed;
    bool refused;
    std::int16_t stored;
  };
  // Stored values are hundredths: 25 becomes 2500. Both ends of the range, 25 and 33, are taken.
  // An empty entry, 0 and text that is no number all count as 0, no reading. 1e-9 is refused
  // although it would round to 0 hundredths, so it is the typed value that is checked, not the
  // rounded one.
  const Case cases[] = {
      {"24.9", true, 0}, {"33.5", true, 0},      {"25", false, 2500}, {"33", false, 3300},
      {"", false, 0},    {"30.12", false, 3012}, {"0", false, 0},     {"abc", false, 0},
      {"1e-9", true, 0}, {"-30", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    GeneralInput in;
    in.barometer = c.typed;
    const auto typed = [&](ScreenFixture& f) { TypeUpToBarometer(f, in); };
    auto f = After(typed);
    if (c.refused) {
      EXPECT_EQ(f->device.beeps, 1);
      EXPECT_EQ(f->TextAt(13, 14, 5), "_....");  // the same field again
      EXPECT_EQ(f->ColoursAt(13, 3), f->scheme.highlight);
    } else {
      EXPECT_EQ(f->device.beeps, 0);
      EXPECT_EQ(f->TextAt(13, 20, 3), "\xF1 _");  // the tendency follows
    }
    ScreenFixture g;
    typed(g);
    // After a refusal the barometer is asked again, so the script needs one more entry before the
    // tendency. Left empty, it stores 0, which is the value listed for the refused cases.
    if (c.refused) Field(g, "", 5);
    TypeAfterBarometer(g, in);
    FinishDay(g);
    ASSERT_TRUE(RunDayEntry(g));
    EXPECT_EQ(Day(g, 1).barometer, c.stored);
  }
}

TEST(DayEntry, NumbersThatDoNotFit16BitsAreRefused) {
  // The air temperature is three characters wide, so 9e9 fills it and is judged without Enter. As
  // a number it is nine thousand million, far beyond the 32767 a 16-bit field can hold.
  auto f = After([](ScreenFixture& f) { f.Type("061589lake\r9e9"); });
  EXPECT_EQ(f->device.beeps, 1);
  EXPECT_EQ(f->TextAt(8, 13, 3), "_..");  // the air temperature again
  EXPECT_EQ(f->ColoursAt(8, 3), f->scheme.highlight);

  GeneralInput in;
  in.airTemp = "-5";
  const auto toLevel = [&](ScreenFixture& g) {
    TypeUpToBarometer(g, in);
    Field(g, in.baroTrend, 1);
    Field(g, in.waterTemp, 2);
    Field(g, "99999", 5);
  };
  f = After(toLevel);
  EXPECT_EQ(f->device.beeps, 1);
  EXPECT_EQ(f->TextAt(9, 40, 5), "_....");  // the level again

  ScreenFixture g;
  toLevel(g);
  // The largest value that still fits. The level 99999 typed just before was refused with the bell
  // and asked again, so this entry goes into the same field.
  Field(g, "32767", 5);
  Field(g, in.levelTrend, 1);
  Field(g, in.waterColor, 10);
  Field(g, in.moon, 2);
  g.Type(in.majorHi + in.majorLo + in.minorHi + in.minorLo);
  Field(g, in.comment, 25);
  g.Type("\r");  // a detail line timed by Enter alone
  Field(g, "", 30);
  Field(g, "", 10);
  Field(g, "400", 3);
  Field(g, "", 5);
  Field(g, "", 15);
  // 1e5 is 100000 and does not fit in 16 bits, while x is simply no number and is taken as 0
  // without a bell. With the refused level this makes the two bells expected below.
  Field(g, "1e5", 3);  // refused
  Field(g, "x", 3);    // not a number: 0
  for (int k = 0; k < 4; ++k) Field(g, "", 15);
  FinishDay(g);
  ASSERT_TRUE(RunDayEntry(g));
  EXPECT_EQ(g.device.beeps, 2);
  EXPECT_EQ(Day(g, 1).airTemp, -5);
  EXPECT_EQ(Day(g, 1).waterLevel, 32767);
  EXPECT_EQ(Detail(g, 1).time, 0);
  EXPECT_EQ(Detail(g, 1).quantity, 400);
  EXPECT_EQ(Detail(g, 1).depth, 0);
}

TEST(DayEntry, TendencyTakesPlusMinusOrBlank) {
  const GeneralInput in;
  auto f = After([&](ScreenFixture& f) {
    TypeUpToBarometer(f, in);
    f.Type("x");  // refused
  });
  EXPECT_EQ(f->device.beeps, 1);
  EXPECT_EQ(f->TextAt(13, 20, 3), "\xF1 _");

  f = After([&](ScreenFixture& f) {
    TypeUpToBarometer(f, in);
    // The tendency takes its sign at once, without Enter, so 65 already goes into the two places
    // of the water temperature.
    f.Type("+65");
    Field(f, "3", 5);
    f.Type("-");
  });
  // The sign is shown as an arrow character, 0x18 for plus and 0x19 for minus, in the column where
  // it was typed. The units ft and MPH are not on the fresh form and appear only once their fields
  // have been filled.
  EXPECT_EQ(f->TextAt(13, 20, 3), "\xF1 \x18");
  EXPECT_EQ(f->TextAt(9, 49, 3), "\xF1 \x19");
  EXPECT_EQ(f->TextAt(9, 46, 2), "ft");
  EXPECT_EQ(f->TextAt(12, 19, 3), "MPH");
  EXPECT_EQ(f->ColoursAt(9, 46), f->scheme.highlight);
  EXPECT_EQ(f->ColoursAt(12, 19), f->scheme.highlight);

  ScreenFixture g;
  GeneralInput blank;
  // A typed blank and a bare Enter are two different ways to leave the tendency open, and both
  // must store a blank.
  blank.baroTrend = " ";
  blank.levelTrend = "";
  TypeGeneral(g, blank);
  FinishDay(g);
  ASSERT_TRUE(RunDayEntry(g));
  EXPECT_EQ(Day(g, 1).baroTrend, ' ');
  EXPECT_EQ(Day(g, 1).levelTrend, ' ');
}

TEST(DayEntry, EscInASolunarTimeIsTakenLikeEnter) {
  GeneralInput in;
  // Unlike in the date, Esc here does not leave the form but ends the one time field. An hour
  // already accepted stays, with blanks for the minutes, while an hour still being typed is
  // dropped, so the 7 leaves four blanks.
  in.majorHi = "10\x1b";  // in the minutes: the hour alone stands
  in.majorLo = "7\x1b";   // in the hour: nothing stands
  const auto toMajorLo = [&](ScreenFixture& f) {
    TypeUpToBarometer(f, in);
    Field(f, in.baroTrend, 1);
    Field(f, in.waterTemp, 2);
    Field(f, in.waterLevel, 5);
    Field(f, in.levelTrend, 1);
    Field(f, in.waterColor, 10);
    Field(f, in.moon, 2);
    f.Type(in.majorHi);
  };
  auto f = After(toMajorLo);
  EXPECT_EQ(f->TextAt(10, 70, 2), "_.");  // the next field follows
  EXPECT_EQ(f->ColoursAt(10, 66), f->scheme.highlight);
  // Within a group the caption of the single field changes from Hi to Lo while the group's own
  // caption, Major-, stays highlighted.
  EXPECT_EQ(f->ColoursAt(9, 66), f->scheme.normal);
  EXPECT_EQ(f->ColoursAt(8, 63), f->scheme.highlight);
  EXPECT_EQ(f->device.beeps, 0);

  ScreenFixture g;
  TypeGeneral(g, in);
  FinishDay(g);
  ASSERT_TRUE(RunDayEntry(g));
  EXPECT_EQ(Day(g, 1).majorHi, "10  ");
  EXPECT_EQ(Day(g, 1).majorLo, "    ");
  EXPECT_EQ(Day(g, 1).minorHi, "1415");
  // The comment comes after the four times, so its arrival shows that Esc swallowed none of the
  // keys that followed and shifted no later field.
  EXPECT_EQ(Day(g, 1).comment, FitText("good day", 25));
}

TEST(DayEntry, CursorKeysDoNothingInTheDate) {
  auto f = After([](ScreenFixture& f) {
    // The month is half typed when the keys arrive. A key that ended, cleared or filled the part
    // would keep the 6 from completing 06.
    f.Type("0");
    for (const KeyPress& key :
         {keys::kUp, keys::kLeft, keys::kRight, keys::kDown, keys::kKeypadLeft, keys::kKeypadUp,
          keys::kShiftTab, keys::kCtrlT, keys::kTab, keys::F(1), keys::Char('~')}) {
      f.Press(key);
    }
    f.Type("6");
  });
  EXPECT_EQ(f->TextAt(5, 7, 5), "06/_ ");
  EXPECT_EQ(f->device.beeps, 0);
}

TEST(DayEntry, TrappedKeysInTheRemarksSoundTheToneAndTypeNothing) {
  // The cursor keys reach the remarks as the trapped-key mark, the rest as themselves.
  const std::vector<KeyPress> refused = {
      keys::kUp,    keys::kDown,     keys::kLeft,  keys::kRight,      keys::kKeypadLeft,
      {0, 72, 192}, {0, 77, 3},      {0, 75, 64},  keys::kKeypadDown, keys::kEsc,
      keys::kTab,   keys::kShiftTab, keys::kCtrlT, keys::F(2),        keys::Char('~'),
  };
  ScreenFixture f;
  TypeGeneral(f);
  f.Press(keys::kEsc);
  f.Type("a");
  for (const KeyPress& key : refused) f.Press(key);
  f.Type("b\rEND\rN\r");
  ASSERT_TRUE(RunDayEntry(f));
  // One tone for each refused key, and no bell: the remarks answer with a tone where the other
  // fields ring. The line comes out as "ab", so no refused key left a character in it or ended it.
  ASSERT_EQ(f.device.tones.size(), refused.size());
  for (const auto& tone : f.device.tones) EXPECT_EQ(tone, std::make_pair(1830, 55));
  EXPECT_EQ(f.device.beeps, 0);
  EXPECT_EQ(f.log->remarksCount(), 1);
  EXPECT_EQ(Remark(f, 1).text, FitText("ab", 75));
}

TEST(DayEntry, HighlightFollowsTheFieldAndItsGroups) {
  const GeneralInput in;
  const auto toWater = [&](ScreenFixture& f) {
    TypeUpToBarometer(f, in);
    Field(f, in.baroTrend, 1);
  };
  auto f = After(toWater);  // in the water temperature
  EXPECT_EQ(f->ColoursAt(8, 33), f->scheme.highlight);
  EXPECT_EQ(f->ColoursAt(7, 30), f->scheme.highlight);
  EXPECT_EQ(f->ColoursAt(7, 1), f->scheme.normal);
  EXPECT_EQ(f->ColoursAt(13, 3), f->scheme.normal);
  // The title of the section being filled has colours of its own. They go on when the General
  // fields are entered and move to Detail when the first detail time is reached.
  EXPECT_EQ(f->ColoursAt(6, 38), f->scheme.SectionColours());

  const auto backToTrend = [&](ScreenFixture& f) {
    toWater(f);
    f.Press(keys::kShiftTab);
  };
  f = After(backToTrend);
  EXPECT_EQ(f->TextAt(13, 22, 1), "_");
  EXPECT_EQ(f->ColoursAt(7, 1), f->scheme.highlight);
  EXPECT_EQ(f->ColoursAt(13, 3), f->scheme.highlight);
  EXPECT_EQ(f->ColoursAt(7, 30), f->scheme.normal);
  EXPECT_EQ(f->ColoursAt(8, 33), f->scheme.normal);
  EXPECT_EQ(f->ColoursAt(10, 3), f->scheme.normal);  // "Wind-" belongs to other fields

  f = After([&](ScreenFixture& f) {
    backToTrend(f);
    // Ctrl-T steps back just as Shift-Tab does, so the two keys lead from the tendency over the
    // barometer to the velocity. There the Wind- caption lights up as well, because direction and
    // velocity share it.
    f.Press(keys::kCtrlT);  // to the barometer, then the velocity
    f.Press(keys::kShiftTab);
  });
  EXPECT_EQ(f->ColoursAt(12, 6), f->scheme.highlight);
  EXPECT_EQ(f->ColoursAt(10, 3), f->scheme.highlight);
  EXPECT_EQ(f->ColoursAt(7, 1), f->scheme.highlight);
  EXPECT_EQ(f->ColoursAt(13, 3), f->scheme.normal);

  f = After([&](ScreenFixture& f) { TypeGeneral(f, in); });  // in the first detail time
  EXPECT_EQ(f->ColoursAt(6, 38), f->scheme.normal);
  EXPECT_EQ(f->ColoursAt(14, 1), f->scheme.normal);
  EXPECT_EQ(f->ColoursAt(15, 38), f->scheme.SectionColours());
  EXPECT_EQ(f->ColoursAt(16, 1), f->scheme.highlight);
  // One caption out of each part of the general section, the date included, to see that leaving
  // the section left none of them highlighted.
  for (const auto& [row, column] : std::vector<std::pair<int, int>>{
           {7, 1}, {7, 30}, {7, 60}, {8, 63}, {11, 63}, {13, 66}, {5, 20}, {5, 1}}) {
    EXPECT_EQ(f->ColoursAt(row, column), f->scheme.normal) << row << "," << column;
  }

  f = After([&](ScreenFixture& f) {
    TypeUpToBarometer(f, in);
    TypeAfterBarometer(f, in);
    f.Press(keys::kShiftTab);  // the comment is behind: the time field again
    f.Type("1");
  });
  EXPECT_EQ(f->TextAt(16, 7, 2), "1_");
  EXPECT_EQ(f->ColoursAt(14, 1), f->scheme.normal);
}

TEST(DayEntry, ShiftTabLeadsToTheFieldBefore) {
  // Inside this test the struct hides the typing helper of the same name, so entries are typed
  // with f.Type directly.
  struct Field {
    std::string keys;  // what accepts it
    int row, column;   // where its input starts
  };
  // Keys are listed in the order in which the form asks. Entries that fill their field, such as
  // NW, 30.12 or FQ, carry no Enter, since that Enter would already be taken by the next field.
  const std::vector<Field> general = {
      {"lake x\r", 5, 30},    {"72\r", 8, 13},   {"clear\r", 9, 8},   {"NW", 11, 17},
      {"10", 12, 16},         {"30.12", 13, 14}, {"+", 13, 22},       {"65", 8, 46},
      {"3\r", 9, 40},         {"-", 9, 51},      {"green\r", 10, 40}, {"FQ", 12, 39},
      {"9\r30\r", 9, 70},     {"\r", 10, 70},    {"0215x\r", 12, 70}, {"\r", 13, 70},
      {"good day\r", 14, 10},
  };
  for (std::size_t k = 0; k < general.size(); ++k) {
    SCOPED_TRACE("general field " + std::to_string(k + 1));
    auto f = After([&](ScreenFixture& f) {
      f.Type("061589");
      // Typing the first k entries leaves the cursor in field k, counted from 0, and Shift-Tab
      // must then show the start of field k - 1. For k = 1 the location is typed, the cursor
      // stands in the air temperature and goes back to row 5, column 30. From the location itself
      // the way leads to the month.
      for (std::size_t i = 0; i < k; ++i) f.Type(general[i].keys);
      f.Press(keys::kShiftTab);
    });
    const auto [row, column] =
        k == 0 ? std::pair{5, 7} : std::pair{general[k - 1].row, general[k - 1].column};
    EXPECT_EQ(f->TextAt(row, column, 1), "_");
    EXPECT_EQ(f->ColoursAt(row, column), f->scheme.cursor);
  }

  const std::vector<Field> detail = {
      {"\r", 16, 7},  {"\r", 16, 37}, {"\r", 17, 12}, {"\r", 18, 13},
      {"\r", 19, 9},  {"\r", 17, 39}, {"\r", 18, 38}, {"\r", 17, 63},
      {"\r", 18, 65}, {"\r", 19, 62}, {"\r", 20, 61},
  };
  for (std::size_t k = 0; k < detail.size(); ++k) {
    SCOPED_TRACE("detail field " + std::to_string(k + 1));
    auto f = After([&](ScreenFixture& f) {
      TypeGeneral(f);
      for (std::size_t i = 0; i < k; ++i) f.Type(detail[i].keys);
      f.Press(keys::kShiftTab);
    });
    // The first detail field has nothing before it within the line, and the general section can no
    // longer be reached, so from the time Shift-Tab gives the time field again.
    const Field& back = detail[k == 0 ? 0 : k - 1];
    EXPECT_EQ(f->TextAt(back.row, back.column, 1), "_");
    EXPECT_EQ(f->ColoursAt(back.row, back.column), f->scheme.cursor);
  }
}

TEST(DayEntry, GoingBackReplacesEveryFieldTypedAgain) {
  ScreenFixture f;
  GeneralInput in;
  TypeGeneral(f, in);
  // From the first detail time there is no way back into the general section.
  f.Press(keys::kShiftTab);
  FinishDay(f);
  ASSERT_TRUE(RunDayEntry(f));
  EXPECT_EQ(Day(f, 1).comment, FitText("good day", 25));

  ScreenFixture g;
  TypeUpToBarometer(g, in);
  Field(g, "+", 1);
  g.Press(keys::kShiftTab);  // in the water temperature: back to the tendency
  g.Press(keys::kShiftTab);  // and to the barometer
  // The barometer typed anew replaces the first one. The tendency behind it must also be entered
  // again, since going back over a field takes its entry away, and TypeAfterBarometer therefore
  // starts with it.
  Field(g, "29.5", 5);
  TypeAfterBarometer(g, in);
  FinishDay(g);
  ASSERT_TRUE(RunDayEntry(g));
  EXPECT_EQ(Day(g, 1).barometer, 2950);
  EXPECT_EQ(Day(g, 1).baroTrend, '+');
}

// A log already holding one day with three detail lines and two remarks lines.
void StorePriorDay(ScreenFixture& f) {
  NewDay prior;
  prior.day.location = "OLD POND";
  prior.day.date = "010188";
  // Three details and two remarks already stored make the next free records 4 and 3, so numbers
  // that wrongly started again at 1 would show.
  prior.details.resize(3);
  prior.remarks = {"a", "b"};
  f.log->StoreNewDay(prior);
}

TEST(DayEntry, DetailLinesAreChainedAfterTheRecordsAlreadyStored) {
  ScreenFixture f;
  StorePriorDay(f);
  const std::vector<std::uint8_t> before = f.FileBytes(kDetailFileName);
  TypeGeneral(f);
  TypeDetailLine(f, "7\r\r\r", "one");
  TypeDetailLine(f, "8\r\r\r", "two");
  FinishDay(f);
  ASSERT_TRUE(RunDayEntry(f));

  // The new day starts its own chain at record 4, which runs to 5 and ends with 0. No remark was
  // typed, so its firstRemark is 0 and the count stays at the two older lines.
  EXPECT_EQ(Day(f, 2).firstDetail, 4);
  EXPECT_EQ(Day(f, 2).firstRemark, 0);
  EXPECT_EQ(Detail(f, 4).area, FitText("one", 30));
  EXPECT_EQ(Detail(f, 4).time, 700);
  EXPECT_EQ(Detail(f, 4).nextDetail, 5);
  EXPECT_EQ(Detail(f, 4).dayRecord, 2);
  EXPECT_EQ(Detail(f, 5).area, FitText("two", 30));
  EXPECT_EQ(Detail(f, 5).nextDetail, 0);
  EXPECT_EQ(f.log->detailCount(), 5);
  EXPECT_EQ(f.log->remarksCount(), 2);
  const std::vector<std::uint8_t> after = f.FileBytes(kDetailFileName);
  // The older detail records must be the unchanged beginning of the longer file, so the new lines
  // were appended and no old link was rewritten.
  EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
  EXPECT_EQ(f.log->index().count(), 2);
}

TEST(DayEntry, EscInTheFirstTimeFieldStoresNoDetail) {
  const auto noLines = [](ScreenFixture& f) {
    TypeGeneral(f);
    f.Press(keys::kEsc);
  };
  auto f = After(noLines);
  EXPECT_EQ(f->ColoursAt(16, 1), f->scheme.normal);
  EXPECT_EQ(f->ColoursAt(15, 38), f->scheme.normal);
  EXPECT_EQ(f->ColoursAt(21, 38), f->scheme.SectionColours());
  // The remarks start with the line number and the cursor mark, and the Detail section has given
  // its highlight to Remarks.
  EXPECT_EQ(f->TextAt(22, 1, 6), "1.  _.");
  EXPECT_EQ(f->ColoursAt(22, 1), f->scheme.highlight);
  EXPECT_EQ(f->ColoursAt(22, 6), f->scheme.normal);

  ScreenFixture g;
  noLines(g);
  g.Type("END\rN\r");
  ASSERT_TRUE(RunDayEntry(g));
  EXPECT_EQ(Day(g, 1).firstDetail, 0);
  EXPECT_TRUE(g.FileBytes(kDetailFileName).empty());
}

TEST(DayEntry, GoingBackToTheTimeEndsTheLinesCleanly) {
  ScreenFixture f;
  TypeGeneral(f);
  f.Type("6\r");
  f.Press(keys::kShiftTab);  // BackTab in the minutes is not taken: ignored
  f.Type("\r\r");
  f.Press(keys::kShiftTab);  // the time field again, nothing stored
  TypeDetailLine(f, "7\r\r\r", "kept");
  f.Type("9\r\r\r");  // the next line's time, then its area
  Field(f, "dropped", 30);
  f.Press(keys::kShiftTab);  // species: back to the area
  f.Press(keys::kShiftTab);  // area: back to the time
  f.Type("1\r\r\r");         // a new time
  Field(f, "also dropped", 30);
  f.Press(keys::kShiftTab);
  f.Press(keys::kShiftTab);
  f.Press(keys::kEsc);  // ends the lines
  f.Type("END\rN\r");
  ASSERT_TRUE(RunDayEntry(f));
  // Only the finished line counts. The line that was started twice and left from its time field is
  // gone, and the kept line ends its chain with 0 instead of pointing to a record that was never
  // stored.
  EXPECT_EQ(f.log->detailCount(), 1);
  EXPECT_EQ(Day(f, 1).firstDetail, 1);
  EXPECT_EQ(Detail(f, 1).area, FitText("kept", 30));
  EXPECT_EQ(Detail(f, 1).time, 700);
  EXPECT_EQ(Detail(f, 1).nextDetail, 0);
}

TEST(DayEntry, TheDetailFormIsClearedForEachLine) {
  ScreenFixture f;
  TypeGeneral(f);
  TypeDetailLine(f, "7\r\r\r", "north bay");
  EXPECT_FALSE(RunDayEntry(f));
  // After a finished line the form shows its captions alone, with the cursor in the time field and
  // nothing left of the line before, neither its texts nor the highlight of its last field.
  EXPECT_EQ(f.RowText(16), Line({{1, "Time: _.:.."}, {31, "Area:"}}));
  EXPECT_EQ(f.RowText(17), Line({{3, "Species:"}, {31, "Method:"}, {55, "Tackle:"}}));
  EXPECT_EQ(f.RowText(18), Line({{3, "Quantity:"}, {31, "Depth:"}, {55, "Lure/Bait:"}}));
  EXPECT_EQ(f.RowText(19), Line({{3, "Size:"}, {55, "Color:"}}));
  EXPECT_EQ(f.RowText(20), Line({{55, "Size:"}}));
  EXPECT_EQ(f.ColoursAt(16, 1), f.scheme.highlight);
  EXPECT_EQ(f.ColoursAt(16, 31), f.scheme.normal);
  EXPECT_EQ(f.ColoursAt(20, 55), f.scheme.normal);
}

TEST(DayEntry, RemarksEndWithTheWordOrAnEmptyLaterLine) {
  struct Case {
    const char* typed;
    std::vector<std::string> stored;
  };
  // The word ends the remarks in capitals or small letters, but only when it is the whole line: "
  // END" with a leading blank is stored as a remark. An empty line ends them from the second line
  // on, while an empty first line is kept.
  const Case cases[] = {
      {"end\r", {}},
      {"End\r", {}},
      {"\r\r", {""}},  // an empty first line is a blank remark
      {"one\r\r", {"one"}},
      {"one\rEND\r", {"one"}},
      {"one\r END\rtwo\rend\r", {"one", " END", "two"}},
      {"   \rx\r\r", {"   ", "x"}},  // a line of blanks is not empty
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ScreenFixture f;
    TypeGeneral(f);
    f.Press(keys::kEsc);
    f.Type(c.typed);
    f.Type("N\r");
    ASSERT_TRUE(RunDayEntry(f));
    EXPECT_EQ(f.log->remarksCount(), static_cast<int>(c.stored.size()));
    EXPECT_EQ(Day(f, 1).firstRemark, c.stored.empty() ? 0 : 1);
    for (std::size_t k = 0; k < c.stored.size(); ++k) {
      const RemarksRecord r = Remark(f, static_cast<std::int32_t>(k + 1));
      EXPECT_EQ(r.text, FitText(c.stored[k], 75));
      EXPECT_EQ(r.dayRecord, 1);
      // k counts from 0 and records from 1, so line k is record k + 1 and points to k + 2. With
      // two lines that gives 2 and then 0.
      EXPECT_EQ(r.nextRemark, k + 1 < c.stored.size() ? static_cast<int>(k + 2) : 0);
    }
  }
}

TEST(DayEntry, NothingIsWrittenBeforeTheRemarksEnd) {
  ScreenFixture f;
  TypeGeneral(f);
  TypeDetailLine(f, "7\r\r\r", "one");
  TypeDetailLine(f, "8\r\r\r", "two");
  f.Press(keys::kEsc);
  f.Type("a remark\ranother");
  EXPECT_FALSE(RunDayEntry(f));  // the script ends as if the power had failed
  EXPECT_TRUE(LogEmpty(f));
  EXPECT_EQ(f.log->index().count(), 0);
  EXPECT_EQ(f.log->dayCount(), 0);
}

// Records the writes and syncs that reach the files, in order.
class RecordingFileSystem : public FileSystem {
 public:
  explicit RecordingFileSystem(std::string directory) : inner_(std::move(directory)) {}
  std::unique_ptr<File> OpenExisting(const std::string& name, bool writable) override {
    auto file = inner_.OpenExisting(name, writable);
    if (!file) return nullptr;
    // Each opened file gets a reference to the one events list, so events of different files stand
    // in their true order. The files must therefore not outlive this object.
    return std::make_unique<RecordingFile>(std::move(file), events);
  }
  std::unique_ptr<File> Create(const std::string& name) override {
    return std::make_unique<RecordingFile>(inner_.Create(name), events);
  }
  // Removing, renaming and syncing the directory are passed on without a record, so events holds
  // nothing but writes and syncs of files.
  bool Remove(const std::string& name) override { return inner_.Remove(name); }
  void SyncDirectory() override { inner_.SyncDirectory(); }
  void Rename(const std::string& from, const std::string& to) override { inner_.Rename(from, to); }
  std::vector<std::string> events;

 private:
  class RecordingFile : public File {
   public:
    RecordingFile(std::unique_ptr<File> inner, std::vector<std::string>& events)
        : inner_(std::move(inner)), events_(events) {}
    const std::string& Name() const override { return inner_->Name(); }
    std::uint64_t Size() override { return inner_->Size(); }
    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
      return inner_->ReadAt(offset, out);
    }
    void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data) override {
      // The event is noted before the real write, so it would be listed even if the write then
      // threw.
      events_.push_back("write " + Base() + " " + std::to_string(offset));
      inner_->WriteAt(offset, data);
    }
    void Sync() override {
      events_.push_back("sync " + Base());
      inner_->Sync();
    }
    void LockExclusive() override { inner_->LockExclusive(); }

   private:
    std::string Base() const {
      // The last three characters of the name stand for the file: LUNKLDG.DTL is noted as DTL. The
      // name must have at least three characters, or the start position would wrap round and
      // substr would throw.
      const std::string& name = inner_->Name();
      return name.substr(name.size() - 3);
    }
    std::unique_ptr<File> inner_;
    std::vector<std::string>& events_;
  };
  PosixFileSystem inner_;
};

TEST(DayEntry, WritesLinesThenTheDayThenTheIndexEntry) {
  ScreenFixture f;
  RecordingFileSystem recorder(f.dir.str());
  f.log.reset();
  f.log.emplace(recorder, kTestYear);
  TypeGeneral(f);
  TypeDetailLine(f, "7\r\r\r", "one");
  TypeDetailLine(f, "8\r\r\r", "two");
  f.Press(keys::kEsc);
  f.Type("r1\rr2\rEND\r");
  EXPECT_FALSE(RunDayEntry(f));  // at the question: stored already
  const std::vector<std::string>& e = recorder.events;
  auto at = [&](const std::string& event) {
    // Gives the event's first position, or e.size() when it never came, which counts as later than
    // all others. That is why the index write is first asserted to be in the list: the comparisons
    // after it would mean little if it were missing.
    return std::find(e.begin(), e.end(), event) - e.begin();
  };
  const auto dayWrite = at("write HDR 0");
  const auto indexWrite = at("write IDX 0");
  ASSERT_LT(indexWrite, static_cast<long>(e.size()));
  // Offsets 128 and 83 are the second detail and the second remark, one record further on. Lines
  // must be written and synced before the day that points to them, and the day before its index
  // entry, so that a store cut short leaves no entry or day naming records that are not on the
  // disk.
  for (const char* line :
       {"write DTL 0", "write DTL 128", "write REM 0", "write REM 83", "sync DTL", "sync REM"}) {
    EXPECT_LT(at(line), dayWrite) << line;
  }
  EXPECT_LT(dayWrite, at("sync HDR"));
  EXPECT_LT(at("sync HDR"), indexWrite);
  EXPECT_LT(indexWrite, at("sync IDX"));
  // One write per record, and none of the draft's on the log's files.
  EXPECT_EQ(std::count_if(e.begin(), e.end(),
                          [](const std::string& s) {
                            // Writes to a file whose name ends in new are left out, as they are
                            // not the log's own. What remains is two details, two remarks, one day
                            // and one index entry.
                            return s.rfind("write", 0) == 0 && s.find("new") == std::string::npos;
                          }),
            6);
  EXPECT_EQ(f.TextAt(12, 35, 10), "MORE Y/N? ");
  // The recorder was declared after the fixture and is destroyed before it. The log holds files
  // that refer to the recorder, so it has to be closed while the recorder still exists.
  f.log.reset();
}

// A log on the faulty disk holding one stored day, and a second day typed in
// full up to its storing; script is what the user types after that.
struct FailingDisk {
  FailingDisk() {
    // The fixture's own log is dropped, and the prior day is stored through a log of its own whose
    // scope closes it before f.log opens the same files on the faulty disk.
    f.log.reset();
    {
      Log log(disk, kTestYear);
      StoreSampleDay(log, "OLD LAKE", "010189", {SampleDetail()}, {"old remark"});
    }
    f.log.emplace(disk, kTestYear);
    // The operations counted are the log's own, whatever the draft writes between.
    disk.AimAt({kDayFileName, kDetailFileName, kRemarksFileName, kIndexFileName});
    before = {disk.Bytes(kDayFileName), disk.Bytes(kIndexFileName)};
  }
  // Types the day and then answer; the storing fails at operation n from the
  // start of the run (1 the first write, 4 and 5 the lines' syncs, 6 and 7 the
  // day record's write and sync, 8 and 9 the index entry's).
  bool Run(long n, int error, const std::vector<KeyPress>& answer, bool thenLeave = true) {
    TypeGeneral(f);
    TypeDetailLine(f, "7\r\r\r", "one");
    f.Press(keys::kEsc);
    f.Type("r1\rr2\rEND\r");
    for (const KeyPress& press : answer) f.Press(press);
    if (thenLeave) f.Type("N\r");
    // Keys are only queued above, so setting the fault here still comes before the store. The
    // numbering depends on the typed day: one detail and two remarks are writes 1 to 3, which puts
    // the two syncs at 4 and 5. Another line in the script would shift all operations behind it.
    disk.FailOperation(n, error);
    return RunDayEntry(f);
  }
  // The days the index file reaches, each whole: its lines all its own.
  std::vector<std::string> IndexedLocations() {
    // A separate log is opened on the disk, so the answer comes from what the files hold and not
    // from what f.log keeps in memory.
    Log log(disk, kTestYear);
    std::vector<std::string> locations;
    for (std::int32_t n = 1; n <= log.indexCount(); ++n) {
      const std::int16_t d = log.IndexFileEntry(n)->dayRecord;
      const std::optional<DayRecord> day = log.Day(d);
      EXPECT_TRUE(day) << "index entry " << n << " names no day";
      if (!day) continue;
      for (const auto& [number, line] : log.DetailChain(day->firstDetail)) {
        EXPECT_EQ(line.dayRecord, d) << "detail " << number;
      }
      for (const auto& [number, line] : log.RemarksChain(day->firstRemark)) {
        EXPECT_EQ(line.dayRecord, d) << "remark " << number;
      }
      // Each day stored in these tests has one detail. The prior day, record 1, has one remark and
      // the later ones have two, so a day added to a test has to be built the same way.
      EXPECT_EQ(log.DetailChain(day->firstDetail).size(), 1u);
      EXPECT_EQ(log.RemarksChain(day->firstRemark).size(), d == 1 ? 1u : 2u);
      locations.push_back(Trimmed(day->location));
    }
    return locations;
  }

  // Must stay declared before f: members are destroyed in reverse order, and the log inside f
  // works on this disk until it is closed.
  FaultyFileSystem disk;
  ScreenFixture f;
  std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>> before;
};

TEST(DayEntry, AFailedStoreIsReportedAndTheDayKept) {
  FailingDisk t;
  EXPECT_FALSE(t.Run(1, ENOSPC, {}, false));  // the script ends at the report
  // The report names the file that failed and the system's text for the error, and takes up the
  // whole row above the bottom line, which stays as it was.
  const std::string row = t.f.RowText(24);
  EXPECT_EQ(row,
            " Not stored: LUNKLDG.DTL: No space left on device  Any key: retry  Esc: give up ");
  EXPECT_EQ(t.f.ColoursAt(24, 1), t.f.scheme.status);
  EXPECT_EQ(t.f.ColoursAt(24, 80), t.f.scheme.status);
  EXPECT_EQ(t.f.TextAt(25, 1, 10), "Esc = Quit");
  // Nothing of the day is indexed, in memory or on the disk.
  EXPECT_EQ(t.f.log->index().count(), 1);
  EXPECT_EQ(t.IndexedLocations(), (std::vector<std::string>{"OLD LAKE"}));
}

TEST(DayEntry, ARetryStoresTheFailedDayWholeOnce) {
  // These are failures in each step of the store: the first line written, the first sync, the
  // day's write and sync, and the index entry's write and sync. The fault strikes once, so the
  // retry runs through.
  for (long n : {1, 4, 6, 7, 8, 9}) {
    SCOPED_TRACE("failing operation " + std::to_string(n));
    FailingDisk t;
    ASSERT_TRUE(t.Run(n, EIO, {keys::Char('x')}));
    EXPECT_EQ(t.f.RowText(24), std::string(80, ' '));
    EXPECT_EQ(t.f.TextAt(12, 35, 10), "MORE Y/N? ");
    EXPECT_EQ(t.f.log->index().count(), 2);
    // The file lists entries in the order of storing, so OLD LAKE comes first although LAKE X
    // sorts before it. LAKE X standing there once shows that the retry did not add the day a
    // second time after a late failure.
    EXPECT_EQ(t.IndexedLocations(), (std::vector<std::string>{"OLD LAKE", "LAKE X"}));
    EXPECT_FALSE(t.disk.Exists(kDraftFileName));  // gone once stored
    const std::vector<std::uint8_t> days = t.disk.Bytes(kDayFileName);
    EXPECT_EQ(std::vector<std::uint8_t>(days.begin(), days.begin() + 128), t.before.first);
  }
}

TEST(DayEntry, GivingUpAFailedStoreLeavesTheLogAsItWas) {
  for (long n : {1, 4, 7, 9}) {
    SCOPED_TRACE("failing operation " + std::to_string(n));
    FailingDisk t;
    ASSERT_TRUE(t.Run(n, ENOSPC, {keys::kEsc}));
    EXPECT_EQ(t.f.RowText(24), std::string(80, ' '));
    EXPECT_EQ(t.f.TextAt(12, 35, 10), "MORE Y/N? ");
    EXPECT_EQ(t.f.log->index().count(), 1);
    // Even a failed sync of the index entry leaves no entry behind: the files
    // a failed try wrote to go back to the records they held.
    EXPECT_EQ(t.disk.Bytes(kIndexFileName), t.before.second);
    // 128 bytes is a single day record, the prior day's. With n = 7 the new record had already
    // been written when its sync failed, so it has to be taken off again.
    EXPECT_EQ(t.disk.Bytes(kDayFileName).size(), 128u);
    EXPECT_EQ(t.IndexedLocations(), (std::vector<std::string>{"OLD LAKE"}));
    // The draft stays, for the next start to offer the day again.
    EXPECT_EQ(t.f.log->ReadDraft().state, DraftReading::State::Whole);
    // The log takes the next day normally.
    StoreSampleDay(*t.f.log, "NEXT", "020289", {SampleDetail()}, {"a", "b"});
    EXPECT_EQ(t.IndexedLocations(), (std::vector<std::string>{"OLD LAKE", "NEXT"}));
  }
}

TEST(DayEntry, AnotherDayAfterAGivenUpStoreSetsTheFirstDaysDraftAside) {
  FailingDisk t;
  ASSERT_FALSE(t.Run(1, ENOSPC, {keys::kEsc, keys::Char('Y'), keys::kEnter}, false));
  // This starts a second DayEntry on the same fixture. The first run ended at the fresh form after
  // the Y, and only now is a date given to the new day.
  t.f.Type("070189");
  EXPECT_FALSE(RunDayEntry(t.f));
  const std::string row = t.f.RowText(24);
  const std::string lead = " An earlier day's draft is kept as ";
  ASSERT_EQ(row.substr(0, lead.size()), lead);
  // The notice continues with the new file name, 27 characters long, which is used below to read
  // the file back.
  const std::string aside = row.substr(lead.size(), 27);
  // The given-up day under its new name, the new day under the draft's.
  FaultyFileSystem copy = t.disk.Clone();
  // ReadDraft looks only at the draft's usual name, so the set-aside file is put there to be read.
  // This is done on a clone to leave the live disk, where the new day's draft has that name,
  // untouched.
  copy.Put(kDraftFileName, t.disk.Bytes(aside));
  EXPECT_EQ(Log(copy, kTestYear).ReadDraft().day.day.comment.substr(0, 8), "good day");
  EXPECT_EQ(t.f.log->ReadDraft().day.day.date, "070189");
}

TEST(DayEntry, OnlyACapitalYStartsAnotherDay) {
  struct Case {
    const char* answer;
    bool another;
  };
  // Blanks around the answer do not count, but small letters and longer words do not pass for Y.
  // Whatever else is typed ends the entry just as N does.
  const Case cases[] = {{"Y", true}, {"  Y ", true}, {"y", false},  {"N", false},
                        {"", false}, {"YES", false}, {"Y Y", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("answer: '") + c.answer + "'");
    ScreenFixture g;
    TypeGeneral(g);
    g.Press(keys::kEsc);
    g.Type("END\r");
    g.Type(std::string(c.answer) + "\r");
    // With another day begun the script runs out in its date and the run gives false; otherwise
    // DayEntry returns. Either way the first day is already stored.
    EXPECT_EQ(RunDayEntry(g), !c.another);
    EXPECT_EQ(g.log->dayCount(), 1);
    if (c.another) {
      EXPECT_EQ(g.TextAt(5, 1, 14), "Date  _ /  /  ");
      EXPECT_EQ(g.TextAt(5, 30, 3), "   ");  // nothing of the first day is left
      EXPECT_EQ(g.TextAt(8, 13, 3), "   ");
      EXPECT_EQ(g.RowText(22), std::string(80, ' '));
      EXPECT_EQ(g.ColoursAt(6, 38), g.scheme.normal);
      EXPECT_EQ(g.ColoursAt(21, 38), g.scheme.normal);
    }
    EXPECT_FALSE(AnyTrapOn(g));  // however the entry was left
  }
}

TEST(DayEntry, ASecondDayIsStoredAfterTheFirst) {
  ScreenFixture f;
  TypeGeneral(f);
  f.Press(keys::kEsc);
  f.Type("x\rEND\rY\r");
  GeneralInput in;
  in.location = "LAKE A";
  in.date = "5\r0189";
  TypeGeneral(f, in);
  TypeDetailLine(f, "7\r\r\r", "one");
  f.Press(keys::kEsc);
  f.Type("y\r\rN\r");
  ASSERT_TRUE(RunDayEntry(f));
  EXPECT_EQ(f.log->dayCount(), 2);
  // The first day had no detail, so the second day's line is record 1 of that file, while its
  // remark is record 2, behind the first day's. Each file counts its own records, and the two
  // chains stay apart.
  EXPECT_EQ(Day(f, 2).firstDetail, 1);
  EXPECT_EQ(Day(f, 2).firstRemark, 2);
  EXPECT_EQ(Remark(f, 1).nextRemark, 0);
  EXPECT_EQ(Remark(f, 2).dayRecord, 2);
  ASSERT_EQ(f.log->index().count(), 2);
  // Blank sorts before letters: LAKE A before LAKE X.
  EXPECT_EQ(f.log->index().at(1).dayRecord, 2);
  EXPECT_EQ(f.log->index().at(1).key, MakeIndexKey("LAKE A", "89", "05"));
  EXPECT_EQ(f.log->index().at(2).dayRecord, 1);
}

TEST(DayEntry, AFullLogIsReportedAndNothingAsked) {
  ScreenFixture f;
  f.log.reset();
  {
    // Every day indexed, as in a log filled to the brim: days without entries
    // would be taken for a store cut short and indexed at the open.
    std::ofstream day(f.dir.path() / kDayFileName, std::ios::binary);
    std::ofstream index(f.dir.path() / kIndexFileName, std::ios::binary);
    const std::string record(kDayRecordLength, ' ');
    // A day's record number is a signed 16-bit value, so 32767 is the highest there can be. The
    // files are written directly, one blank day and one index entry for each number, and are
    // closed by the end of the block before the log is opened on them.
    for (int n = 1; n <= 32767; ++n) {
      day << record;
      const IndexImage entry = Encode(IndexEntry{"", "", "", static_cast<std::int16_t>(n)});
      index.write(reinterpret_cast<const char*>(entry.data()), entry.size());
    }
  }
  f.ReopenLog();
  ASSERT_TRUE(f.log->Full());
  const std::size_t before = f.FileBytes(kDayFileName).size();
  // Taken after the log was opened, so anything the opening itself might do to the files is not
  // laid at DayEntry's door.
  const std::vector<std::uint8_t> entries = f.FileBytes(kIndexFileName);
  f.Type("061589");
  EXPECT_TRUE(RunDayEntry(f));
  // All six keys of the date are still waiting: the form was never asked, and DayEntry came back
  // after the message and one pause.
  EXPECT_EQ(f.device.KeysLeft(), 6u);
  EXPECT_NE(f.RowText(12).find("The log is full"), std::string::npos);
  const int column = static_cast<int>(f.RowText(12).find("The log is full"));
  // find counts from 0 and columns from 1, so column + 1 is the first letter of the message.
  EXPECT_EQ(f.ColoursAt(12, column + 1), f.scheme.status);
  EXPECT_EQ(f.TextAt(5, 1, 4), "    ");
  EXPECT_EQ(f.device.pauses.size(), 1u);
  EXPECT_EQ(f.FileBytes(kDayFileName).size(), before);
  EXPECT_EQ(f.FileBytes(kIndexFileName), entries);
  EXPECT_FALSE(AnyTrapOn(f));
}

TEST(DayEntry, MonochromeUsesItsOwnScheme) {
  ScreenFixture f(false);
  f.Type("061589");
  EXPECT_FALSE(RunDayEntry(f));
  EXPECT_EQ(f.ColoursAt(5, 20), f.scheme.highlight);
  // The comparison with f.scheme only shows that the form follows the fixture's scheme. The
  // literal pairs, 15 on 0 and 0 on 7, pin down which colours the monochrome one has.
  EXPECT_EQ(f.ColoursAt(5, 20), (ColourPair{15, 0}));
  EXPECT_EQ(f.ColoursAt(25, 1), (ColourPair{0, 7}));
}

}  // namespace
}  // namespace lunker
