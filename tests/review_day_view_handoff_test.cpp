// The day view handing a picked day to the corrections, the additions and the
// printer, driven through the look-up as a user drives it: what reaches the
// log files byte for byte, what the screen shows afterwards, what is printed.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "console/trap_scope.h"
#include "review/look_up.h"
#include "review/report.h"
#include "store/log_files.h"
#include "store/records.h"
#include "support/correction_typing.h"
#include "support/day_typing.h"
#include "support/look_up_typing.h"
#include "support/scripted_device.h"

namespace lunker {
namespace {

// Location search for LAKE, Select From List, and the n-th day listed.
std::string Pick(int n = 1) { return "lake\r\r" + std::to_string(n) + "\r"; }
// The options after a pick: one key per step from Display Detail.
const std::string kToPrint = "     ";

// A fixture on a copy of log, keys played by play, the look-up run in mode 2
// until the script ends.
std::unique_ptr<ScreenFixture> Play(SampleLog& log,
                                    const std::function<void(ScreenFixture&)>& play) {
  auto f = std::make_unique<ScreenFixture>();
  f->dir.CopyFrom(log.dir.path());
  f->ReopenLog();
  play(*f);
  RunLookUp(*f, 2);
  return f;
}

void Fn(ScreenFixture& f, int n) { f.Press(keys::F(n)); }

template <std::size_t N>
std::vector<std::uint8_t> Bytes(const std::array<std::uint8_t, N>& image) {
  return {image.begin(), image.end()};
}

// Record n of a log file; empty when the file does not reach it.
std::vector<std::uint8_t> RecordBytes(const ScreenFixture& f, const char* file, std::size_t length,
                                      std::int32_t n) {
  const std::vector<std::uint8_t> all = f.FileBytes(file);
  const std::size_t from = (n - 1) * length;
  if (all.size() < from + length) return {};
  return {all.begin() + from, all.begin() + from + length};
}

// A log file of the sample log as it was before any key.
std::vector<std::uint8_t> Before(SampleLog& log, const char* file) {
  ScreenFixture f;
  f.dir.CopyFrom(log.dir.path());
  return f.FileBytes(file);
}

std::vector<std::string> Numbered(int count, const std::string& stem) {
  std::vector<std::string> lines;
  for (int k = 1; k <= count; ++k) lines.push_back(stem + " " + std::to_string(k));
  return lines;
}

const std::string kCorrectionsLegend =
    "<F1>=Corrections Off <F2>=Additions      <F3>=General  <F4>=Detail  <F5>=Remarks";

// ---------------------------------------------------------------- corrections

// LAKE X is listed second, under LAKE Y; correcting its location to LAKE Z
// puts it first.
TEST(DayViewHandoff, ALocationCorrectedInLowerCaseResortsAndListsAgain) {
  SampleLog log;
  log.Add("LAKE X", "061589");
  log.Add("LAKE Y", "061689");
  auto f = Play(log, [](ScreenFixture& f) {
    f.Type(Pick(2));
    Fn(f, 1);
    Fn(f, 3);
    f.Type("\r\r\r");  // month, day and year kept
    Field(f, "lake z", 25);
    Field(f, "", 25);
    TypeWeatherWalk(f);
  });
  // The day's record and its index entry carry the new location in upper case.
  DayRecord corrected = ExpectedDay();
  corrected.location = "LAKE Z";
  DayRecord stored = *f->log->Day(1);
  corrected.firstDetail = stored.firstDetail;
  corrected.firstRemark = stored.firstRemark;
  EXPECT_EQ(RecordBytes(*f, kDayFileName, kDayRecordLength, 1), Bytes(Encode(corrected)));
  const IndexEntry entry{"LAKE Z", "89", "06", 1};
  EXPECT_EQ(RecordBytes(*f, kIndexFileName, kIndexEntryLength, 1), Bytes(Encode(entry)));
  EXPECT_EQ(f->log->index().at(f->log->index().count()).dayRecord, 1);

  // Listed again from number 1, with the function keys gone.
  EXPECT_EQ(f->TextAt(8, 1, 24), "1.  06/15/89  LAKE Z    ");
  EXPECT_EQ(f->TextAt(9, 1, 24), "2.  06/16/89  LAKE Y    ");
  EXPECT_EQ(f->ColoursAt(8, 1), f->scheme.highlight);
  EXPECT_EQ(f->RowText(25), std::string(80, ' '));
  EXPECT_EQ(OptionShown(*f), "Select From List ");
  EXPECT_EQ(f->TextAt(6, 5, 4), "Date");

  // F1 is any other key now; picking number 1 shows the corrected day.
  const auto correctToZ = [](ScreenFixture& f) {
    f.Type(Pick(2));
    Fn(f, 1);
    Fn(f, 3);
    f.Type("\r\r\r");
    Field(f, "lake z", 25);
    Field(f, "", 25);
    TypeWeatherWalk(f);
  };
  auto stepped = Play(log, [&](ScreenFixture& f) {
    correctToZ(f);
    Fn(f, 1);
  });
  EXPECT_EQ(OptionShown(*stepped), "Change Location  ");
  EXPECT_EQ(stepped->RowText(25), std::string(80, ' '));
  auto again = Play(log, [&](ScreenFixture& f) {
    correctToZ(f);
    f.Type("\r1\r");
  });
  EXPECT_EQ(again->TextAt(8, 15, 6), "LAKE Z");
  EXPECT_EQ(again->ColoursAt(8, 15), again->scheme.status);
  EXPECT_EQ(again->TextAt(25, 1, 21), "<F1>=Corrections     ");
}

TEST(DayViewHandoff, OnlyEntersWriteTheDayUnchangedAndKeepTheList) {
  SampleLog log;
  log.Add("LAKE X", "061589");
  log.Add("LAKE Y", "061689");
  auto f = Play(log, [](ScreenFixture& f) {
    f.Type(Pick(2));
    Fn(f, 1);
    Fn(f, 3);
    f.Type("\r\r\r");
    Field(f, "", 25);
    Field(f, "", 25);
    TypeWeatherWalk(f);
  });
  for (const char* file : {kDayFileName, kIndexFileName}) {
    EXPECT_EQ(f->FileBytes(file), Before(log, file)) << file;
  }
  // The day stays shown under its own list line, corrections still on.
  EXPECT_EQ(f->TextAt(8, 1, 24), "1.  06/16/89  LAKE Y    ");
  EXPECT_EQ(f->TextAt(9, 1, 24), "2.  06/15/89  LAKE X    ");
  EXPECT_EQ(f->ColoursAt(9, 15), f->scheme.status);
  EXPECT_EQ(f->TextAt(14, 37, 8), "06/15/89");
  EXPECT_EQ(f->RowText(25), kCorrectionsLegend);
  EXPECT_EQ(OptionShown(*f), "Display Detail   ");
  EXPECT_EQ(f->RowText(24), std::string(80, ' '));
}

// With a detail line shown the general section stands on top: it is corrected
// there, and the day printed afterwards is the corrected one.
TEST(DayViewHandoff, TheGeneralSectionOnTopIsCorrectedAndPrintedAsCorrected) {
  SampleLog log;
  log.Add("LAKE X", "061589", {SampleDetail()});
  auto f = Play(log, [](ScreenFixture& f) {
    f.Type(Pick() + "\r");  // Display Detail
    Fn(f, 1);
    Fn(f, 3);
    TypeWeatherWalk(f, {{1, "cloudy"}, {4, "29.80"}, {5, "-"}});
    f.Type(kToPrint + "\r");
  });
  DayRecord corrected = *f->log->Day(1);
  EXPECT_EQ(corrected.sky, FitText("cloudy", 15));
  EXPECT_EQ(corrected.barometer, 2980);
  EXPECT_EQ(corrected.baroTrend, '-');
  EXPECT_EQ(corrected.location, FitText("LAKE X", 25));
  EXPECT_EQ(f->TextAt(7, 8, 6), "cloudy");
  EXPECT_EQ(f->TextAt(11, 14, 7), "29.80 \x19");
  // The detail line is still shown below, the list untouched by a correction.
  EXPECT_EQ(f->TextAt(14, 38, 6), "Detail");
  EXPECT_EQ(f->TextAt(16, 12, 4), "bass");
  EXPECT_EQ(f->RowText(25), kCorrectionsLegend);
  EXPECT_EQ(OptionShown(*f), ">>>>> Print <<<<<");

  ASSERT_EQ(f->printer.reports.size(), 1u);
  EXPECT_EQ(f->printer.reports[0], PrintDayReport(*f->log, corrected));
  EXPECT_NE(f->printer.reports[0].find("Sky- cloudy"), std::string::npos);
  EXPECT_NE(f->printer.reports[0].find("29.80 (Falling)"), std::string::npos);
}

// Printed straight after the pick, and again after a correction of the list
// line that left the key alone: the option stays on Print.
TEST(DayViewHandoff, PrintingUnderTheListTakesTheDayAsShown) {
  SampleLog log;
  log.Add("LAKE X", "061589", {SampleDetail(930, "bass", 5), SampleDetail(1000, "Bass", 2)},
          {"windy"});
  auto f = Play(log, [](ScreenFixture& f) {
    f.Type(Pick() + kToPrint + "\r");
    Fn(f, 1);
    Fn(f, 3);
    f.Type("\r4\r\r");  // the 4th of the month
    Field(f, "", 25);
    Field(f, "calm at last", 25);
    TypeWeatherWalk(f);
    f.Type("\r");
  });
  ASSERT_EQ(f->printer.reports.size(), 2u);
  DayRecord before = *log.log().Day(1);
  EXPECT_EQ(f->printer.reports[0], PrintDayReport(log.log(), before));
  EXPECT_NE(f->printer.reports[0].find("06/15/89 LAKE X"), std::string::npos);
  EXPECT_NE(f->printer.reports[0].find("Total:    7 BASS"), std::string::npos);
  EXPECT_EQ(f->log->Day(1)->date, "06 489");
  EXPECT_EQ(f->log->Day(1)->comment, FitText("calm at last", 25));
  EXPECT_NE(f->printer.reports[1].find("06/ 4/89 LAKE X"), std::string::npos);
  EXPECT_EQ(f->printer.reports[1], PrintDayReport(*f->log, *f->log->Day(1)));
  EXPECT_EQ(f->TextAt(8, 1, 14), "1.  06/ 4/89  ");
  EXPECT_EQ(OptionShown(*f), ">>>>> Print <<<<<");
}

// A printer that fails: the reason waits on row 24 for a key, which is only
// the acknowledgement, even when it is a function key.
TEST(DayViewHandoff, AFailedPrintIsToldAndTheDayViewGoesOn) {
  SampleLog log;
  log.Add("LAKE X", "061589");
  auto told = Play(log, [](ScreenFixture& f) {
    f.printer.failure = "the printer is out of paper";
    f.Type(Pick() + kToPrint + "\r");
  });
  EXPECT_NE(told->RowText(24).find("the printer is out of paper"), std::string::npos);
  EXPECT_TRUE(told->printer.reports.empty());

  auto acknowledged = Play(log, [](ScreenFixture& f) {
    f.printer.failure = "the printer is out of paper";
    f.Type(Pick() + kToPrint + "\r");
    Fn(f, 1);
  });
  EXPECT_EQ(acknowledged->RowText(24), std::string(80, ' '));
  EXPECT_EQ(acknowledged->TextAt(25, 1, 21), "<F1>=Corrections     ");
  EXPECT_EQ(OptionShown(*acknowledged), ">>>>> Print <<<<<");
  EXPECT_EQ(acknowledged->TextAt(14, 37, 8), "06/15/89");
  // F1 works again afterwards.
  auto after = Play(log, [](ScreenFixture& f) {
    f.printer.failure = "the printer is out of paper";
    f.Type(Pick() + kToPrint + "\r");
    Fn(f, 1);
    Fn(f, 1);
  });
  EXPECT_EQ(after->RowText(25), kCorrectionsLegend);
}

TEST(DayViewHandoff, TheShownDetailLineIsCorrectedAndAnEscapedOneIsNotWritten) {
  SampleLog log;
  log.Add("LAKE X", "061589", {SampleDetail(930, "bass"), SampleDetail(1000, "pike")});
  const auto correctSecond = [](ScreenFixture& f) {
    f.Type(Pick() + "\r\r");  // the second line
    Fn(f, 1);
    Fn(f, 4);
    f.Type("2\r15x\r");  // 2:15 PM
    Field(f, "south bay", 30);
    Field(f, "walleye", 10);
    for (int k = 0; k < 8; ++k) Field(f, "", 30);
  };
  auto f = Play(log, correctSecond);
  DetailRecord expected = SampleDetail(1415, "walleye");
  expected.area = "south bay";
  expected.dayRecord = 1;
  EXPECT_EQ(RecordBytes(*f, kDetailFileName, kDetailRecordLength, 2), Bytes(Encode(expected)));
  EXPECT_EQ(
      RecordBytes(*f, kDetailFileName, kDetailRecordLength, 1),
      RecordBytes(*Play(log, [](ScreenFixture&) {}), kDetailFileName, kDetailRecordLength, 1));
  EXPECT_EQ(f->TextAt(15, 37, 9), "south bay");
  EXPECT_EQ(f->TextAt(16, 12, 7), "walleye");
  EXPECT_EQ(f->RowText(24), std::string(80, ' '));
  EXPECT_EQ(OptionShown(*f), "Display Detail   ");

  // A second F4 on the same line, its area typed, then Shift-Tab back and Esc:
  // the file keeps the first correction.
  auto escaped = Play(log, [&](ScreenFixture& f) {
    correctSecond(f);
    Fn(f, 4);
    f.Type("\r");
    f.Type("north");
    f.Press(keys::kShiftTab);
    f.Press(keys::kEsc);
  });
  EXPECT_EQ(escaped->FileBytes(kDetailFileName), f->FileBytes(kDetailFileName));
  EXPECT_EQ(escaped->TextAt(15, 7, 8), " 2:15 PM");
  EXPECT_EQ(OptionShown(*escaped), "Display Detail   ");
  // The next line shown is the first again, as before the corrections.
  auto next = Play(log, [&](ScreenFixture& f) {
    correctSecond(f);
    f.Type("\r");
  });
  EXPECT_EQ(next->TextAt(16, 12, 4), "bass");
}

// Nine remarks, rolled to the end: lines 4 to 9 stand on rows 15 to 20.
TEST(DayViewHandoff, RemarksRolledToTheEndOfferTheLinesOnTheScreen) {
  SampleLog log;
  log.Add("LAKE X", "061589", {}, Numbered(9, "remark"));
  auto f = Play(log, [](ScreenFixture& f) {
    f.Type(Pick() + " \r\r\r\r");  // Display Remarks, then three rolls
    Fn(f, 1);
    Fn(f, 5);
    f.Type("3\r");  // not on the screen
    f.Type("4\rZ\r");
    f.Type("9\r");
    f.Press(keys::kRight, 6);
    f.Type("!\r");
    f.Type("q\r");
  });
  EXPECT_EQ(f->device.beeps, 1);
  EXPECT_EQ(f->log->Remark(4)->text, FitText("Zemark 4", 75));
  EXPECT_EQ(f->log->Remark(9)->text, FitText("remark!9", 75));
  EXPECT_EQ(f->log->Remark(3)->text, FitText("remark 3", 75));
  EXPECT_EQ(f->TextAt(15, 1, 12), "4.  Zemark 4");
  EXPECT_EQ(f->TextAt(20, 1, 12), "9.  remark!9");
  EXPECT_EQ(f->RowText(24), std::string(80, ' '));
  EXPECT_FALSE(f->console.Cursor().visible);
  EXPECT_EQ(OptionShown(*f), "Display Remarks  ");
  // Links and owners stay as they were.
  EXPECT_EQ(f->log->Remark(4)->nextRemark, 5);
  EXPECT_EQ(f->log->Remark(9)->nextRemark, 0);
  EXPECT_EQ(BrokenChains(*f->log), "");
}

// ------------------------------------------------------------------ additions

// Six of nine lines shown: the additions go on from the day's last line and
// the remarks are shown again from the first.
TEST(DayViewHandoff, RemarksAddedWhileMoreIsShownAreShownAgainFromLineOne) {
  SampleLog log;
  log.Add("LAKE X", "061589", {}, Numbered(9, "remark"));
  log.Add("POND", "061689", {}, {"pond line"});  // record 10
  auto f = Play(log, [](ScreenFixture& f) {
    f.Type(Pick() + " \r");
    Fn(f, 2);
    Fn(f, 5);
    f.Type("tenth line\rEND\r");
  });
  RemarksRecord ninth{FitText("remark 9", 75), 1, 11};
  RemarksRecord added{FitText("tenth line", 75), 1, 0};
  EXPECT_EQ(RecordBytes(*f, kRemarksFileName, kRemarksRecordLength, 9), Bytes(Encode(ninth)));
  EXPECT_EQ(RecordBytes(*f, kRemarksFileName, kRemarksRecordLength, 11), Bytes(Encode(added)));
  EXPECT_EQ(f->FileBytes(kRemarksFileName).size(), 11 * kRemarksRecordLength);
  EXPECT_EQ(BrokenChains(*f->log), "");

  EXPECT_EQ(f->TextAt(15, 1, 12), "1.  remark 1");
  EXPECT_EQ(f->TextAt(20, 1, 12), "6.  remark 6");
  EXPECT_EQ(f->TextAt(21, 44, 8), "< More >");
  EXPECT_EQ(OptionShown(*f), "Roll Next Line   ");
  EXPECT_EQ(f->TextAt(25, 22, 18), "<F2>=Additions Off");

  // Rolling on reaches the new line as the tenth.
  auto rolled = Play(log, [](ScreenFixture& f) {
    f.Type(Pick() + " \r");
    Fn(f, 2);
    Fn(f, 5);
    f.Type("tenth line\rEND\r\r\r\r\r");
  });
  EXPECT_EQ(rolled->TextAt(20, 1, 14), "10. tenth line");
  EXPECT_EQ(rolled->TextAt(21, 44, 8), "< End > ");
}

// Every line shown: the new lines stay where they were typed, and a second
// F5 goes on after them.
TEST(DayViewHandoff, RemarksAddedAfterTheLastLineStayAndASecondAdditionFollows) {
  SampleLog log;
  log.Add("LAKE X", "061589", {}, Numbered(3, "remark"));
  log.Add("POND", "061689", {}, {"pond line"});  // record 4
  auto f = Play(log, [](ScreenFixture& f) {
    f.Type(Pick() + " \r");
    Fn(f, 2);
    Fn(f, 5);
    f.Type("alpha\rend\r");
    Fn(f, 5);
    f.Type("beta\r\r");
  });
  EXPECT_EQ(f->TextAt(15, 1, 12), "1.  remark 1");
  EXPECT_EQ(f->TextAt(18, 1, 9), "4.  alpha");
  EXPECT_EQ(f->TextAt(19, 1, 8), "5.  beta");
  EXPECT_EQ(f->RowText(20), std::string(80, ' '));
  const std::vector<std::pair<std::int32_t, RemarksRecord>> records = {
      {3, {FitText("remark 3", 75), 1, 5}},
      {5, {FitText("alpha", 75), 1, 6}},
      {6, {FitText("beta", 75), 1, 0}},
  };
  for (const auto& [n, record] : records) {
    EXPECT_EQ(RecordBytes(*f, kRemarksFileName, kRemarksRecordLength, n), Bytes(Encode(record)))
        << n;
  }
  EXPECT_EQ(f->FileBytes(kRemarksFileName).size(), 6 * kRemarksRecordLength);
  ASSERT_EQ(f->session().remarkLines.size(), 5u);
  EXPECT_EQ(f->session().remarkLines[4].record, 6);

  // A correction then offers the five lines on rows 15 to 19.
  auto corrected = Play(log, [](ScreenFixture& f) {
    f.Type(Pick() + " \r");
    Fn(f, 2);
    Fn(f, 5);
    f.Type("alpha\rend\r");
    Fn(f, 5);
    f.Type("beta\r\r");
    Fn(f, 1);
    Fn(f, 5);
    f.Type("6\r5\rB\rq\r");
  });
  EXPECT_EQ(corrected->device.beeps, 1);
  EXPECT_EQ(corrected->TextAt(19, 1, 8), "5.  Beta");
  EXPECT_EQ(corrected->log->Remark(6)->text, FitText("Beta", 75));
}

TEST(DayViewHandoff, DetailLinesAddedAreShownAfterTheNextOneDue) {
  SampleLog log;
  log.Add("LAKE X", "061589", {SampleDetail(930, "bass"), SampleDetail(1000, "pike")});
  log.Add("POND", "061689", {SampleDetail(800, "perch")});  // record 3
  const auto addFrom = [](const std::string& shown) {
    return [shown](ScreenFixture& f) {
      f.Type(Pick() + shown);
      Fn(f, 2);
      Fn(f, 4);
      TypeDetailLine(f, "6\r45x\r", "dam", "3", "");
      f.Press(keys::kEsc);
    };
  };
  // From the first line: the second is due, then the new one.
  auto f = Play(log, addFrom("\r"));
  DetailRecord added = SampleDetail(1845, "bass", 3);
  added.area = "dam";
  added.depth = 0;
  added.dayRecord = 1;
  DetailRecord second = SampleDetail(1000, "pike");
  second.dayRecord = 1;
  second.nextDetail = 4;
  EXPECT_EQ(RecordBytes(*f, kDetailFileName, kDetailRecordLength, 2), Bytes(Encode(second)));
  EXPECT_EQ(RecordBytes(*f, kDetailFileName, kDetailRecordLength, 4), Bytes(Encode(added)));
  EXPECT_EQ(f->FileBytes(kDetailFileName).size(), 4 * kDetailRecordLength);
  EXPECT_EQ(BrokenChains(*f->log), "");
  EXPECT_EQ(f->TextAt(16, 12, 4), "pike");
  EXPECT_EQ(f->TextAt(21, 44, 8), "< More >");
  EXPECT_EQ(OptionShown(*f), "Display Detail   ");
  EXPECT_EQ(f->TextAt(25, 22, 18), "<F2>=Additions Off");

  auto then = Play(log, [&](ScreenFixture& f) {
    addFrom("\r")(f);
    f.Type("\r");
  });
  EXPECT_EQ(then->TextAt(15, 37, 3), "dam");
  EXPECT_EQ(then->TextAt(15, 7, 8), " 6:45 PM");
  EXPECT_EQ(then->TextAt(21, 44, 8), "< End  >");

  // From the last line: the new one comes next, and then the first again.
  auto fromLast = Play(log, addFrom("\r\r"));
  EXPECT_EQ(fromLast->TextAt(15, 37, 3), "dam");
  EXPECT_EQ(fromLast->TextAt(21, 44, 8), "< End  >");
  auto round = Play(log, [&](ScreenFixture& f) {
    addFrom("\r\r")(f);
    f.Type("\r");
  });
  EXPECT_EQ(round->TextAt(16, 12, 4), "bass");

  // Esc at once adds nothing and changes no byte.
  auto none = Play(log, [](ScreenFixture& f) {
    f.Type(Pick() + "\r");
    Fn(f, 2);
    Fn(f, 4);
    f.Press(keys::kEsc);
  });
  EXPECT_EQ(none->FileBytes(kDetailFileName), Before(log, kDetailFileName));
  EXPECT_EQ(none->TextAt(16, 12, 4), "pike");
}

// ------------------------------------------------------------ the keys

// Ctrl-D and Ctrl-E typed on the keyboard are the marks F4 and F5 leave; with
// neither mode on they are any other key.
TEST(DayViewHandoff, CtrlDAndCtrlEWithNeitherModeOnStepTheOption) {
  SampleLog log;
  log.Add("LAKE X", "061589", {SampleDetail()}, {"one"});
  struct Case {
    std::string keys;
    std::string option;
  };
  for (const Case& c : std::vector<Case>{{"\r\x04", "Display Remarks  "},
                                         {" \r\x05", "Select Another # "},
                                         {"\r\x05", "Display Remarks  "}}) {
    auto f = Play(log, [&](ScreenFixture& f) { f.Type(Pick() + c.keys); });
    EXPECT_EQ(OptionShown(*f), c.option) << c.keys.size();
    EXPECT_EQ(f->device.beeps, 0);
    EXPECT_EQ(f->FileBytes(kDetailFileName), Before(log, kDetailFileName));
    EXPECT_EQ(f->FileBytes(kRemarksFileName), Before(log, kRemarksFileName));
  }
  // With additions on, Ctrl-D is F4.
  auto on = Play(log, [](ScreenFixture& f) {
    f.Type(Pick() + "\r");
    Fn(f, 2);
    f.Type("\x04");
  });
  EXPECT_EQ(on->TextAt(15, 1, 11), "Time: _.:..");
}

// Outside the day view F1 to F5 are ordinary keys; after Quit they are off.
TEST(DayViewHandoff, FunctionKeysAreTakenOnlyWhileADayIsShown) {
  SampleLog log;
  log.Add("LAKE X", "061589", {SampleDetail()});
  auto listed = Play(log, [](ScreenFixture& f) {
    f.Type("lake\r");
    for (int n = 1; n <= 5; ++n) Fn(f, n);
  });
  EXPECT_EQ(listed->RowText(25), std::string(80, ' '));
  EXPECT_EQ(listed->device.beeps, 0);
  EXPECT_EQ(OptionShown(*listed), " ***** Quit *****");

  auto quit = Play(log, [](ScreenFixture& f) {
    f.Type(Pick());
    Fn(f, 1);
    f.Type("    \r");
  });
  for (int n = kTrapF1; n <= kTrapF5; ++n) EXPECT_FALSE(quit->console.TrapIsOn(n)) << n;
}

}  // namespace
}  // namespace lunker
