// The view of a picked day, driven through the look-up as a user drives it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "review/look_up.h"
#include "support/day_typing.h"
#include "support/look_up_typing.h"
#include "support/scripted_device.h"

namespace lunker {
namespace {

// Location search, then Select From List and the first day.
const std::string kPick = "lake\r\r1\r";
// After a pick the option stands on Display Detail, so one more Enter shows the first detail line.
// A space steps on to the next option instead, which is how the remarks are reached below.
const std::string kDetail = kPick + "\r";
const std::string kRemarks = kPick + " \r";

// The byte C4 is the horizontal line of the PC character set. Section rules are built from two
// such runs around a title and must fill the 80 columns, e.g. 37 + 6 + 37 for "Detail" and 37 + 7
// + 36 for "Remarks".
std::string Rule(int n) { return std::string(n, '\xC4'); }

// The location argument wins over the one in general, so a test can change other values of the
// sample day and still have it found by the search for LAKE.
NewDay DayAt(const std::string& location, const DayRecord& general = ExpectedDay()) {
  NewDay day;
  day.day = general;
  day.day.location = location;
  return day;
}

// Keys typed, then function keys pressed, on a copy of log.
std::unique_ptr<ScreenFixture> AfterKeys(SampleLog& log, const std::string& keys,
                                         const std::vector<int>& functionKeys,
                                         const std::string& more = "") {
  // The look-up runs on a fresh fixture with its own copy of the files, so one log can serve
  // several runs in a test without one run's writes reaching the next.
  auto f = std::make_unique<ScreenFixture>();
  f->dir.CopyFrom(log.dir.path());
  f->ReopenLog();
  f->Type(keys);
  // The script is queued in full before the look-up starts: first keys, then the function keys,
  // then more. Anything that has to follow a function key therefore belongs in more.
  for (int n : functionKeys) f->Press(keys::F(n));
  f->Type(more);
  RunLookUp(*f, 2);
  return f;
}

// One piece of text expected inside the general section. Rows count from the section's rule, so
// the same table fits the section under the list and on top.
struct Value {
  int row;  // from the block's top row
  int column;
  std::string text;
  bool highlight;  // a value; else a caption in normal colours
};

// The sample day's general section, wherever it stands.
void ExpectGeneral(const ScreenFixture& f, int top) {
  // With top 14, the barometer entry {7, 14} is looked for on row 21, column 14. \x18 and \x19 are
  // the up and down arrows of the PC character set. The eight blanks at {4, 70} are a time the
  // sample day does not have, and they stand in normal colours because no value was written there.
  const std::vector<Value> values = {
      {1, 1, "Weather-", false},  {1, 30, "Water Condition-", false},
      {2, 3, "Air Temp:", false}, {2, 12, "  72", true},
      {2, 46, "65", true},        {3, 8, "clear          ", true},
      {3, 40, "   3", true},      {3, 45, "ft", true},
      {3, 48, "\x19", true},      {3, 70, " 9:30 ", true},
      {3, 76, "AM", true},        {4, 40, "green     ", true},
      {4, 70, "        ", false}, {5, 17, "NW", true},
      {6, 16, "10", true},        {6, 19, "mph", true},
      {6, 39, "FQ", true},        {6, 70, " 2:15", true},
      {6, 76, "PM", true},        {7, 3, "Barometer:", false},
      {7, 14, "30.12", true},     {7, 20, "\x18", true},
      {7, 66, "Lo:", false},
  };
  // The rule is 36 + 8 + 36 = 80 columns, so the date begins at column 37. That column carries the
  // section colours, while the line on either side stays normal.
  EXPECT_EQ(f.RowText(top), Rule(36) + "06/15/89" + Rule(36)) << top;
  EXPECT_EQ(f.ColoursAt(top, 37), f.scheme.SectionColours());
  EXPECT_EQ(f.ColoursAt(top, 1), f.scheme.normal);
  for (const Value& v : values) {
    // The length compared is that of the expected text, so padding written in the table, as in
    // "clear          ", also checks that the rest of the field is blank.
    EXPECT_EQ(f.TextAt(top + v.row, v.column, static_cast<int>(v.text.size())), v.text)
        << top << "+" << v.row << "," << v.column;
    EXPECT_EQ(f.ColoursAt(top + v.row, v.column),
              v.highlight ? f.scheme.highlight : f.scheme.normal)
        << top << "+" << v.row << "," << v.column;
  }
}

TEST(DayView, PickedDayShowsItsGeneralSectionUnderTheListThenOnTop) {
  SampleLog log;
  log.Add("LAKE X", "061589", {SampleDetail()});
  auto picked = log.After(2, kPick);
  ExpectGeneral(*picked, 14);
  EXPECT_EQ(picked->TextAt(6, 5, 4), "Date");

  // The section is eight rows deep, so on top it covers rows 4 to 11. Row 12 must then be blank,
  // which shows that the list it replaced has been cleared.
  auto detail = log.After(2, kDetail);
  ExpectGeneral(*detail, 4);
  EXPECT_EQ(detail->RowText(12), std::string(80, ' '));
}

TEST(DayView, ValuesNotGivenAreLeftOut) {
  SampleLog log;
  DayRecord general = ExpectedDay();
  // Each value below is one the view takes as not given: a negative air temperature, a zero
  // barometer or water level, an empty text. The section stands at row 14 here, so the air
  // temperature of block row 2 is checked on row 16.
  general.airTemp = -5;
  general.barometer = 0;
  general.baroTrend = '+';
  general.waterLevel = 0;
  general.levelTrend = ' ';
  general.windVelocity = "";
  general.majorHi = "";
  // Times are hours and minutes in 24-hour form, with the hour after midnight written as 24:
  // "2405" shows as 12:05 AM.
  general.majorLo = "2405";
  log.Add(DayAt("LAKE X", general));
  auto f = log.After(2, kPick);
  EXPECT_EQ(f->TextAt(16, 12, 4), "    ");
  EXPECT_EQ(f->TextAt(21, 14, 5), "     ");
  EXPECT_EQ(f->TextAt(21, 20, 1), "\x18");  // the tendency stands without its value
  // Nine columns are compared so that the unit "ft" and the arrow are seen to go with the missing
  // level. The same holds for "mph" after the wind velocity below.
  EXPECT_EQ(f->TextAt(17, 40, 9), "         ");
  EXPECT_EQ(f->TextAt(20, 16, 6), "      ");
  EXPECT_EQ(f->TextAt(17, 70, 11), std::string(11, ' '));
  EXPECT_EQ(f->TextAt(18, 70, 8), "12:05 AM");
}

TEST(DayView, ThreeDetailLinesShowOneByOneAndStartAgain) {
  SampleLog log;
  // Time, quantity and depth of 0 mean not given. This line is put second so that its blanks have
  // to replace the values the first line left on the screen.
  DetailRecord noTime = SampleDetail(0, "perch", 0);
  noTime.depth = 0;
  log.Add("LAKE X", "061589",
          {SampleDetail(1415, "bass", 2), noTime, SampleDetail(2405, "pike", 1)});

  auto first = log.After(2, kDetail);
  EXPECT_EQ(first->RowText(14), Rule(37) + "Detail" + Rule(37));
  EXPECT_EQ(first->ColoursAt(14, 38), first->scheme.SectionColours());
  // Whole rows are compared from here on, so stray text between the expected pieces fails the test
  // as well.
  EXPECT_EQ(first->RowText(15),
            RowOf({{1, "Time:"}, {7, " 2:15 PM"}, {31, "Area:"}, {37, "north cove"}}));
  EXPECT_EQ(first->RowText(16), RowOf({{3, "Species:"},
                                       {12, "bass"},
                                       {31, "Method:"},
                                       {39, "casting"},
                                       {55, "Tackle:"},
                                       {63, "spin"}}));
  EXPECT_EQ(first->RowText(17), RowOf({{3, "Quantity:"},
                                       {13, " 2 "},
                                       {31, "Depth:"},
                                       {38, " 12  ft"},
                                       {55, "Lure/Bait:"},
                                       {65, "worm"}}));
  EXPECT_EQ(first->RowText(18), RowOf({{3, "Size:"}, {9, "14in"}, {55, "Color:"}, {62, "purple"}}));
  EXPECT_EQ(first->RowText(19), RowOf({{55, "Size:"}, {61, "6in"}}));
  EXPECT_EQ(first->ColoursAt(15, 1), first->scheme.normal);
  EXPECT_EQ(first->ColoursAt(15, 13), first->scheme.highlight);
  EXPECT_EQ(first->TextAt(21, 44, 8), "< More >");
  EXPECT_EQ(OptionShown(*first), "Display Detail   ");

  // The captions and the area stay, but the time, the quantity and the depth with its "ft" must be
  // gone, not left over from the first line.
  auto second = log.After(2, kDetail + "\r");
  EXPECT_EQ(second->RowText(15), RowOf({{1, "Time:"}, {31, "Area:"}, {37, "north cove"}}));
  EXPECT_EQ(second->TextAt(17, 13, 3), "   ");
  EXPECT_EQ(second->TextAt(17, 38, 7), "       ");
  EXPECT_EQ(second->TextAt(21, 44, 8), "< More >");

  auto third = log.After(2, kDetail + "\r\r");
  EXPECT_EQ(third->TextAt(15, 7, 8), "12:05 AM");
  EXPECT_EQ(third->TextAt(16, 12, 4), "pike");
  // The detail lines end with "< End  >", two blanks inside the bracket, while the remarks end
  // with "< End > ", one inside and one after. Both are eight columns wide, so either fully covers
  // "< More >".
  EXPECT_EQ(third->TextAt(21, 44, 8), "< End  >");

  // Enter on the last line goes round to the first one, and the mark changes back from End to
  // More.
  auto again = log.After(2, kDetail + "\r\r\r");
  EXPECT_EQ(again->TextAt(16, 12, 4), "bass");
  EXPECT_EQ(again->TextAt(21, 44, 8), "< More >");
}

TEST(DayView, NineRemarksLinesFillSixRowsThenRollInOneAtATime) {
  SampleLog log;
  std::vector<std::string> remarks;
  for (int k = 1; k <= 9; ++k) remarks.push_back("remark " + std::to_string(k));
  log.Add("LAKE X", "061589", {}, remarks);

  auto shown = log.After(2, kRemarks);
  EXPECT_EQ(shown->RowText(14), Rule(37) + "Remarks" + Rule(36));
  for (int k = 1; k <= 6; ++k) {
    // Line k stands on row 14 + k, so six lines fill rows 15 to 20. The number begins in column 1
    // and the text in column 5.
    EXPECT_EQ(shown->RowText(14 + k), RowOf({{1, std::to_string(k) + "."}, {5, remarks[k - 1]}}));
  }
  EXPECT_EQ(shown->ColoursAt(15, 1), shown->scheme.highlight);
  EXPECT_EQ(shown->TextAt(21, 44, 8), "< More >");
  EXPECT_EQ(OptionShown(*shown), "Roll Next Line   ");

  auto rolled = log.After(2, kRemarks + "\r");
  EXPECT_EQ(rolled->TextAt(15, 1, 12), "2.  remark 2");
  EXPECT_EQ(rolled->TextAt(20, 1, 12), "7.  remark 7");
  EXPECT_EQ(rolled->TextAt(21, 44, 8), "< More >");
  EXPECT_EQ(OptionShown(*rolled), "Roll Next Line   ");
  EXPECT_EQ(rolled->TextAt(14, 38, 7), "Remarks");  // the rule does not scroll

  auto end = log.After(2, kRemarks + "\r\r\r");
  EXPECT_EQ(end->TextAt(15, 1, 12), "4.  remark 4");
  EXPECT_EQ(end->TextAt(20, 1, 12), "9.  remark 9");
  EXPECT_EQ(end->TextAt(21, 44, 8), "< End > ");
  EXPECT_EQ(end->RowText(21), RowOf({{44, "< End > "}}));
  EXPECT_EQ(OptionShown(*end), "Display Remarks  ");
  // The session keeps the lines that have rolled off the screen too, each with its record number.
  // The corrections and additions rely on this list to know which record a shown line came from.
  ASSERT_EQ(end->session().remarkLines.size(), 9u);
  EXPECT_EQ(end->session().remarkLines[8].text, FitText("remark 9", 75));
  EXPECT_EQ(end->session().remarkLines[8].record, 9);

  // Display Remarks starts again at the first line; Roll leaves the cycle.
  auto again = log.After(2, kRemarks + "\r\r\r\r");
  EXPECT_EQ(again->TextAt(15, 1, 12), "1.  remark 1");
  // OptionsSeen gives the option standing first and then one for each step, so six steps make
  // seven entries. The last equals the first, which shows the cycle closes without Roll Next Line
  // in it.
  EXPECT_EQ(log.OptionsSeen(2, kRemarks + "\r\r\r", 6),
            (std::vector<std::string>{"Display Remarks  ", "Select Another # ", "Change Location  ",
                                      " ***** Quit *****", ">>>>> Print <<<<<", "Display Detail   ",
                                      "Display Remarks  "}));
}

TEST(DayView, TheDayViewsCycleRunsOneToFiveAndPrint) {
  SampleLog log;
  log.Add("LAKE X", "061589");
  EXPECT_EQ(log.OptionsSeen(2, kPick, 6),
            (std::vector<std::string>{"Display Detail   ", "Display Remarks  ", "Select Another # ",
                                      "Change Location  ", " ***** Quit *****", ">>>>> Print <<<<<",
                                      "Display Detail   "}));
  // "~" without corrections on is any other key.
  EXPECT_EQ(OptionShown(*log.After(2, kPick + "~")), "Display Remarks  ");
}

TEST(DayView, ADayWithoutLinesSaysSoAndTheLineKeysRing) {
  SampleLog log;
  log.Add("LAKE X", "061589");
  // F2 turns additions on so that F4 is taken by the day view; with no detail line to go on from,
  // it rings once.
  auto detail = AfterKeys(log, kDetail, {2, 4});
  EXPECT_EQ(detail->TextAt(17, 30, 19), "No Detail Available");
  EXPECT_EQ(detail->ColoursAt(17, 30), detail->scheme.highlight);
  EXPECT_EQ(detail->TextAt(21, 44, 8), "        ");
  EXPECT_EQ(detail->device.beeps, 1);

  // F5 rings under additions, F1 then changes over to corrections, and F4 and F5 ring there: three
  // in all.
  auto remarks = AfterKeys(log, kRemarks, {2, 5, 1, 4, 5});
  EXPECT_EQ(remarks->TextAt(17, 30, 20), "No Remarks Available");
  EXPECT_EQ(remarks->device.beeps, 3);

  // With the general section alone in the lower area, too.
  EXPECT_EQ(AfterKeys(log, kPick, {1, 4, 5})->device.beeps, 2);
}

TEST(DayView, FunctionKeysSwitchTheLegend) {
  SampleLog log;
  log.Add("LAKE X", "061589");
  // The three legends are each 80 columns wide, so comparing row 25 as a whole also catches
  // remains of a longer legend. Here 21 + 17 + 42 = 80.
  const std::string plain = "<F1>=Corrections     <F2>=Additions   " + std::string(42, ' ');
  const std::string corrections =
      "<F1>=Corrections Off <F2>=Additions      <F3>=General  <F4>=Detail  <F5>=Remarks";
  const std::string additions =
      "<F1>=Corrections     <F2>=Additions Off                <F4>=Detail  <F5>=Remarks";

  auto shown = AfterKeys(log, kPick, {});
  EXPECT_EQ(shown->RowText(25), plain);
  EXPECT_EQ(shown->ColoursAt(25, 1), shown->scheme.status);
  EXPECT_EQ(shown->ColoursAt(25, 5), shown->scheme.highlight);
  EXPECT_EQ(shown->ColoursAt(25, 22), shown->scheme.status);
  EXPECT_EQ(shown->ColoursAt(25, 26), shown->scheme.highlight);

  auto on = AfterKeys(log, kPick, {1});
  EXPECT_EQ(on->RowText(25), corrections);
  // The mode that is on has its whole caption, columns 1 to 21, in status colours, and the other
  // mode's key at 22 is highlighted. For F3, F4 and F5 only the bracketed key has status colours:
  // F3 covers columns 42 to 45, and its name begins at 46.
  for (const auto& [column, status] : std::vector<std::pair<int, bool>>{{1, true},
                                                                        {21, true},
                                                                        {22, false},
                                                                        {42, true},
                                                                        {46, false},
                                                                        {56, true},
                                                                        {60, false},
                                                                        {69, true},
                                                                        {73, false},
                                                                        {80, false}}) {
    EXPECT_EQ(on->ColoursAt(25, column), status ? on->scheme.status : on->scheme.highlight)
        << column;
  }
  // F4 now reaches the day view (and rings: no detail line is shown).
  EXPECT_EQ(AfterKeys(log, kPick, {1, 4})->device.beeps, 1);

  auto off = AfterKeys(log, kPick, {1, 1});
  EXPECT_EQ(off->RowText(25), plain);
  // F4 is no longer taken: it steps the option like any other key.
  auto untrapped = AfterKeys(log, kPick, {1, 1, 4});
  EXPECT_EQ(untrapped->device.beeps, 0);
  EXPECT_EQ(OptionShown(*untrapped), "Display Remarks  ");

  // Additions offer no F3, so columns 40 to 55 are blank. F4 and F5 keep the columns they have
  // under corrections, 56 and 69.
  auto added = AfterKeys(log, kPick, {1, 1, 2});
  EXPECT_EQ(added->RowText(25), additions);
  EXPECT_EQ(added->ColoursAt(25, 1), added->scheme.highlight);
  EXPECT_EQ(added->ColoursAt(25, 22), added->scheme.status);
  EXPECT_EQ(added->ColoursAt(25, 40), added->scheme.highlight);
  EXPECT_EQ(added->ColoursAt(25, 56), added->scheme.status);

  // F2 after F1: corrections off and additions on in one press.
  EXPECT_EQ(AfterKeys(log, kPick, {1, 2})->RowText(25), additions);
  // The prompt line is where it was, so the next key goes on with it.
  auto typed = AfterKeys(log, kPick, {1}, " ");
  // The space steps from Display Detail to Display Remarks as if F1 had not been pressed:
  // switching a mode does not move the option.
  EXPECT_EQ(OptionShown(*typed), "Display Remarks  ");
  EXPECT_EQ(typed->RowText(24), std::string(80, ' '));
}

TEST(DayView, LeavingTheDayTurnsItsKeysOff) {
  SampleLog log;
  log.Add("LAKE X", "061589");
  // Select Another #; F1 then reaches the list as any other key.
  auto f = AfterKeys(log, kPick + "  \r", {1});
  EXPECT_EQ(f->RowText(25), std::string(80, ' '));
  EXPECT_EQ(OptionShown(*f), "Change Location  ");
  // After a change of search, a new pick starts with both modes off.
  auto again = AfterKeys(log, kPick, {1}, "   \rlake\r\r1\r");
  EXPECT_EQ(again->TextAt(25, 1, 21), "<F1>=Corrections     ");
}

TEST(DayView, ADamagedChainIsShownUpToWhereItBreaks) {
  SampleLog log;
  // The lines are numbered through each file in the order added: LAKE A has details 1 and 2 and
  // remarks 1 to 3, LAKE B has detail 3 and remark 4. The record numbers used below depend on this
  // order.
  const StoredDay cyclic =
      log.Add("LAKE A", "061589", {SampleDetail(930, "bass"), SampleDetail(1000, "pike")},
              {"one", "two", "three"});
  const StoredDay outside = log.Add("LAKE B", "061589", {SampleDetail(930, "perch")}, {"alone"});
  // Detail 2 leads back to 1, remarks 3 back to 2; LAKE B's lines lead out of their files.
  DetailRecord second = *log.log().Detail(2);
  second.nextDetail = 1;
  log.log().RewriteDetail(2, second);
  RemarksRecord third = *log.log().Remark(3);
  third.nextRemark = 2;
  log.log().RewriteRemark(3, third);
  DetailRecord lone = *log.log().Detail(3);
  // 500 lies past the end of the detail file and -7 below its first record number, so the links
  // are tried outside both ends of the range.
  lone.nextDetail = 500;
  log.log().RewriteDetail(3, lone);
  RemarksRecord alone = *log.log().Remark(4);
  alone.nextRemark = -7;
  log.log().RewriteRemark(4, alone);
  // Read now and written back only near the end, after the checks that need LAKE B's first lines
  // still in place.
  DayRecord day = *log.log().Day(outside.dayRecord);
  ASSERT_EQ(cyclic.dayRecord, 1);

  // LAKE B is listed first (higher key).
  auto bDetail = log.After(2, kDetail);
  EXPECT_EQ(bDetail->TextAt(16, 12, 5), "perch");
  EXPECT_EQ(bDetail->TextAt(21, 44, 8), "< End  >");
  auto bRemarks = log.After(2, kRemarks);
  EXPECT_EQ(bRemarks->TextAt(15, 1, 9), "1.  alone");
  EXPECT_EQ(bRemarks->TextAt(16, 1, 9), "         ");
  EXPECT_EQ(bRemarks->TextAt(21, 44, 8), "< End > ");

  const std::string pickA = "lake\r\r2\r";
  // Detail 2 links back to a line already shown, so it counts as the last one and the mark reads
  // End rather than More.
  EXPECT_EQ(log.After(2, pickA + "\r\r")->TextAt(21, 44, 8), "< End  >");
  EXPECT_EQ(log.After(2, pickA + "\r\r\r")->TextAt(16, 12, 4), "bass");
  auto aRemarks = log.After(2, pickA + " \r");
  EXPECT_EQ(aRemarks->TextAt(17, 1, 9), "3.  three");
  EXPECT_EQ(aRemarks->TextAt(18, 1, 9), "         ");
  EXPECT_EQ(aRemarks->TextAt(21, 44, 8), "< End > ");

  // A first line outside its file is no line.
  day.firstDetail = 77;
  day.firstRemark = 77;
  log.log().RewriteDay(outside.dayRecord, day);
  EXPECT_EQ(log.After(2, kDetail)->TextAt(17, 30, 19), "No Detail Available");
  EXPECT_EQ(log.After(2, kRemarks)->TextAt(17, 30, 20), "No Remarks Available");
}

TEST(DayView, MoreThanAHundredRemarksLinesAreAllKept) {
  SampleLog log;
  std::vector<std::string> remarks;
  for (int k = 1; k <= 120; ++k) remarks.push_back("line " + std::to_string(k));
  log.Add("LAKE X", "061589", {}, remarks);
  // 120 lines less the six shown at first leave 114 rolls to bring the last one to row 20.
  auto f = log.After(2, kRemarks + std::string(114, '\r'));
  // The number field is four columns wide, so "120." fills it and the text follows in column 5
  // with no blank between.
  EXPECT_EQ(f->TextAt(20, 1, 12), "120.line 120");
  EXPECT_EQ(f->TextAt(21, 44, 8), "< End > ");
  ASSERT_EQ(f->session().remarkLines.size(), 120u);
  EXPECT_EQ(f->session().remarkLines[119].record, 120);
}

// What the corrections hand back after a changed key: the list from number 1.
TEST(DayView, AListBuiltAgainAfterACorrectionHasItsFrameAndNoPageBefore) {
  SampleLog log;
  // Nine days, 01/15/89 to 09/15/89, are more than one page holds, which is what makes a next page
  // to be offered after the rebuild.
  for (int month = 1; month <= 9; ++month) log.Add("LAKE X", "0" + std::to_string(month) + "1589");
  ScreenFixture f;
  f.dir.CopyFrom(log.dir.path());
  f.ReopenLog();
  // This test calls the screen's steps itself instead of playing keys, so it has to fill in the
  // state a pick would leave: the search text, the chosen day and its record.
  LookUpScreen lookUp(f.session(), LookUpMode::ByLocation);
  LookUpSteps screen(lookUp);
  LookUpState& s = screen.state();
  s.searchText = "LAKE";
  screen.StartListing();
  screen.NextPage();
  s.chosenDay = s.listedDays[8];
  s.day = *f.log->Day(s.chosenDay);
  screen.ShowDay();
  screen.ShowLower(kDisplayDetail);
  // The rebuild is only a real trial when the general section has taken the list's place, so the
  // test stops here if it has not.
  ASSERT_EQ(s.general, GeneralPlace::OnTop);

  screen.RebuildList();
  EXPECT_EQ(f.TextAt(6, 5, 4), "Date");
  EXPECT_EQ(f.TextAt(8, 1, 2), "1.");
  // Row 4 held the rule of the general section; blanks there show the section was cleared before
  // the list was drawn.
  EXPECT_EQ(f.TextAt(4, 1, 8), "        ");
  EXPECT_EQ(s.option, kNextPage);

  // The day no longer matches anything: nothing listed, and no page to go back to.
  s.searchText = "RIVER";
  screen.RebuildList();
  EXPECT_EQ(f.TextAt(10, 30, 24), "No Information Available");
  std::vector<int> cycle;
  for (int k = 0; k < 3; ++k) {
    screen.StepOption();
    cycle.push_back(s.option);
  }
  // With nothing listed only Quit and Change remain, and three steps show them alternating. A page
  // option turning up here would mean the rebuild had kept the paging of the earlier list.
  EXPECT_EQ(cycle, (std::vector<int>{kQuitFromList, kChangeFromList, kQuitFromList}));
}

}  // namespace
}  // namespace lunker
