#include "edit/add_lines.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/system_error.h"
#include "form/day_layout.h"
#include "store/records.h"
#include "support/correction_typing.h"
#include "support/day_typing.h"
#include "support/faulty_file_system.h"
#include "support/screen_fixture.h"
#include "support/test_year.h"

namespace lunker {
namespace {

struct Outcome {
  bool returned = false;
  AddLinesResult result;
};

Outcome Add(ScreenFixture& f, const AddLinesInputs& in) {
  Outcome out;
  out.returned = f.Run([&] { out.result = AddLines(f.session(), in); });
  return out;
}

std::vector<std::uint8_t> Image(const RemarksRecord& record) {
  const RemarksImage image = Encode(record);
  return {image.begin(), image.end()};
}
std::vector<std::uint8_t> Image(const DetailRecord& record) {
  const DetailImage image = Encode(record);
  return {image.begin(), image.end()};
}

// Record n of a log file as bytes; empty when the file does not reach it.
std::vector<std::uint8_t> RecordBytes(const ScreenFixture& f, const char* file, std::size_t length,
                                      std::int32_t n) {
  const std::vector<std::uint8_t> all = f.FileBytes(file);
  const std::size_t from = (n - 1) * length;
  if (all.size() < from + length) return {};
  return {all.begin() + from, all.begin() + from + length};
}

std::vector<std::string> Lines(int count, const std::string& stem) {
  std::vector<std::string> lines;
  for (int k = 1; k <= count; ++k) lines.push_back(stem + " " + std::to_string(k));
  return lines;
}

// Day 2's remarks are records 10 to 12, and the file holds 40: the view has
// shown all three lines on rows 15 to 17.
struct RemarksDay {
  RemarksDay() {
    StoreSampleDay(*f.log, "LAKE X", "061589", {}, Lines(9, "first day"));
    StoreSampleDay(*f.log, "POND", "061689", {}, Lines(3, "second day"));
    StoreSampleDay(*f.log, "RIVER", "061789", {}, Lines(28, "third day"));
    last = *f.log->Remark(12);
    for (std::int32_t k = 10; k <= 12; ++k) {
      f.session().remarkLines.push_back({f.log->Remark(k)->text, k});
      WriteAt(f.console, 15 + k - 10, 1, std::to_string(k - 9) + ".", f.scheme.highlight);
      WriteAt(f.console, 15 + k - 10, 5, f.log->Remark(k)->text, f.scheme.highlight);
    }
    in.mode = AddMode::RemarksLines;
    in.dayRecord = 2;
    in.lastRemark = 12;
    in.remark = &last;
    in.linesShown = 3;
  }

  std::string Stored(std::int32_t n) { return f.log->Remark(n)->text; }

  ScreenFixture f;
  RemarksRecord last;
  AddLinesInputs in;
};

class RemarksTest : public ::testing::Test, public RemarksDay {};

TEST_F(RemarksTest, ANewLineIsAppendedAndTheOldLastLineLinkedToIt) {
  const auto before = f.FileBytes(kRemarksFileName);
  f.Type("fine evening\rEND\r");
  const Outcome out = Add(f, in);
  ASSERT_TRUE(out.returned);
  EXPECT_FALSE(out.result.redrawNeeded);
  EXPECT_EQ(out.result.lastRemark, 41);
  EXPECT_EQ(out.result.lineCount, 4);

  const auto after = f.FileBytes(kRemarksFileName);
  ASSERT_EQ(after.size(), 41 * kRemarksRecordLength);
  RemarksRecord relinked = last;
  relinked.nextRemark = 41;
  EXPECT_EQ(RecordBytes(f, kRemarksFileName, kRemarksRecordLength, 12), Image(relinked));
  EXPECT_EQ(RecordBytes(f, kRemarksFileName, kRemarksRecordLength, 41),
            Image(RemarksRecord{FitText("fine evening", 75), 2, 0}));
  // Every other record is as it was.
  for (std::int32_t n = 1; n <= 40; ++n) {
    if (n == 12) continue;
    EXPECT_EQ(RecordBytes(f, kRemarksFileName, kRemarksRecordLength, n),
              std::vector<std::uint8_t>(before.begin() + (n - 1) * kRemarksRecordLength,
                                        before.begin() + n * kRemarksRecordLength))
        << n;
  }
  ASSERT_EQ(f.session().remarkLines.size(), 4u);
  EXPECT_EQ(f.session().remarkLines[3].text, FitText("fine evening", 75));
  EXPECT_EQ(f.session().remarkLines[3].record, 41);

  EXPECT_EQ(f.TextAt(18, 1, 17), "4.  fine evening.");
  EXPECT_EQ(f.ColoursAt(18, 1), f.scheme.highlight);
  EXPECT_EQ(f.ColoursAt(18, 17), f.scheme.normal);
  EXPECT_EQ(f.RowText(19), std::string(80, ' '));  // the ending line is cleared
  EXPECT_EQ(BrokenChains(*f.log), "");
}

TEST_F(RemarksTest, AWordThatRunsPastColumn80MovesToTheNextLine) {
  const std::string first = std::string(67, 'a') + " ";  // the 68th a blank
  f.Type(first + "bcdefghi");                            // "i" typed in column 80
  f.Type("\r\r");
  const Outcome out = Add(f, in);
  ASSERT_TRUE(out.returned);
  EXPECT_EQ(out.result.lineCount, 5);
  EXPECT_EQ(out.result.lastRemark, 42);
  EXPECT_EQ(Stored(41), FitText(first, 75));
  EXPECT_EQ(f.log->Remark(41)->nextRemark, 42);
  EXPECT_EQ(Stored(42), FitText("bcdefghi", 75));
  // The moved word leaves row 18 and opens row 19.
  EXPECT_EQ(f.TextAt(18, 5, 76), first + std::string(8, ' '));
  EXPECT_EQ(f.TextAt(19, 1, 14), "5.  bcdefghi..");
}

TEST_F(RemarksTest, LinesThatReachTheMargin) {
  struct Case {
    const char* name;
    std::string typed;
    std::vector<std::string> stored;
  };
  const Case cases[] = {
      // A blank in column 80 ends the line there; the next starts empty and ends the remarks.
      {"blank in the last column", std::string(75, 'x') + " \r", {std::string(75, 'x')}},
      // No blank to cut at: the first 75 characters are the line, the rest is carried.
      {"no blank", std::string(76, 'y') + "z\r\r", {std::string(75, 'y'), "yz"}},
      {"end in small letters", "end\r", {}},
      {"empty first line", "\r", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RemarksDay t;
    t.f.Type(c.typed);
    const Outcome out = Add(t.f, t.in);
    ASSERT_TRUE(out.returned);
    EXPECT_EQ(out.result.lineCount, 3 + static_cast<int>(c.stored.size()));
    EXPECT_EQ(t.f.log->remarksCount(), 40 + static_cast<std::int32_t>(c.stored.size()));
    for (std::size_t k = 0; k < c.stored.size(); ++k) {
      EXPECT_EQ(t.Stored(41 + static_cast<std::int32_t>(k)), FitText(c.stored[k], 75));
    }
    EXPECT_EQ(t.f.log->Remark(12)->nextRemark, c.stored.empty() ? 0 : 41);
    EXPECT_EQ(BrokenChains(*t.f.log), "");
  }
}

TEST(AddRemarks, LinesFromRow21OnScrollTheRemarksUp) {
  ScreenFixture f;
  StoreSampleDay(*f.log, "LAKE X", "061589", {}, Lines(6, "line"));
  for (int k = 1; k <= 6; ++k)
    WriteAt(f.console, 14 + k, 1, "row " + std::to_string(k), f.scheme.highlight);
  WriteAt(f.console, 21, 44, "< End > ", f.scheme.normal);
  RemarksRecord last = *f.log->Remark(6);
  f.Type("seventh\reighth\rEND\r");
  AddLinesInputs in{AddMode::RemarksLines, 1, 0, nullptr, 6, &last, 6};
  const Outcome out = Add(f, in);
  ASSERT_TRUE(out.returned);
  EXPECT_EQ(out.result.lineCount, 8);
  // The seventh line was typed on row 21, the eighth there too after a move
  // up, and the ending line there after another.
  EXPECT_EQ(f.TextAt(17, 1, 5), "row 5");
  EXPECT_EQ(f.TextAt(18, 1, 5), "row 6");
  EXPECT_EQ(f.TextAt(19, 1, 12), "7.  seventh.");
  EXPECT_EQ(f.TextAt(20, 1, 11), "8.  eighth.");
  EXPECT_EQ(f.RowText(21), std::string(80, ' '));
  EXPECT_EQ(f.TextAt(22, 1, 5), "     ");  // the rows below stay out of it
}

TEST(AddRemarks, LinesNotYetShownAreReadOnToTheEndAndAskForARedraw) {
  ScreenFixture f;
  StoreSampleDay(*f.log, "LAKE X", "061589", {}, Lines(9, "line"));
  for (std::int32_t k = 1; k <= 6; ++k)
    f.session().remarkLines.push_back({f.log->Remark(k)->text, k});
  RemarksRecord shown = *f.log->Remark(6);
  f.Type("tenth\r\r");
  const Outcome out = Add(f, {AddMode::RemarksLines, 1, 0, nullptr, 6, &shown, 6});
  ASSERT_TRUE(out.returned);
  EXPECT_TRUE(out.result.redrawNeeded);
  EXPECT_EQ(out.result.lineCount, 10);
  EXPECT_EQ(out.result.lastRemark, 10);
  EXPECT_EQ(f.log->Remark(9)->nextRemark, 10);
  ASSERT_EQ(f.session().remarkLines.size(), 10u);
  EXPECT_EQ(f.session().remarkLines[8].record, 9);
  EXPECT_EQ(f.session().remarkLines[9].record, 10);
  // Typed on row 21, it moved up when the ending line came.
  EXPECT_EQ(f.TextAt(20, 1, 10), "10. tenth.");
}

// A damaged log whose remarks chain comes back on itself: the walk to the last
// line ends where the viewer's does, at a line already reached, and the new
// line is numbered after the lines the day shows, then linked in after them.
TEST(AddRemarks, AChainThatComesBackOnItselfIsNumberedAfterTheLinesShown) {
  struct Case {
    const char* name;
    int shown;            // lines of day 3 (records 13 to 40) the view has shown
    std::int32_t backTo;  // where record 40 links back to
  };
  const Case cases[] = {
      {"back into the lines not yet shown", 6, 30},
      {"back to the first line shown", 6, 13},
      {"all shown, the last linking to itself", 28, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RemarksDay t;  // day 3, RIVER, holds the file's last 28 records
    RemarksRecord looped = *t.f.log->Remark(40);
    looped.nextRemark = c.backTo;
    t.f.log->RewriteRemark(40, looped);
    t.f.session().remarkLines.clear();
    for (std::int32_t k = 13; k < 13 + c.shown; ++k)
      t.f.session().remarkLines.push_back({t.f.log->Remark(k)->text, k});
    const RemarksRecord shown = *t.f.log->Remark(12 + c.shown);
    t.f.Type("new\r\r");
    const Outcome out =
        Add(t.f, {AddMode::RemarksLines, 3, 0, nullptr, 12 + c.shown, &shown, c.shown});
    ASSERT_TRUE(out.returned);
    EXPECT_EQ(out.result.lineCount, 29);
    EXPECT_EQ(out.result.lastRemark, 41);
    EXPECT_EQ(out.result.redrawNeeded, c.shown < 28);
    EXPECT_EQ(t.f.session().remarkLines.size(), 29u);
    EXPECT_EQ(t.f.TextAt(20, 1, 8), "29. new.");
    // The new line follows the day's last one, which no longer links back.
    EXPECT_EQ(t.f.log->Remark(40)->nextRemark, 41);
    EXPECT_EQ(t.f.log->Remark(41)->nextRemark, 0);
  }
}

// The day file cut short behind the program's back while lines are typed (F1
// here does it between two lines): the line finished after that has no day to
// join, so the bell ends the additions and nothing more is written.
TEST(AddLines, ADayThatDisappearsEndsTheAdditionWithTheBell) {
  for (const AddMode mode : {AddMode::RemarksLines, AddMode::DetailLines}) {
    SCOPED_TRACE(static_cast<char>(mode));
    RemarksDay t;  // day 2 has remarks 10 to 12; both files hold 40 records
    StoreSampleDay(*t.f.log, "BROOK", "061889", std::vector<DetailRecord>(40, SampleDetail()));
    const DetailRecord shownDetail = *t.f.log->Detail(40);
    t.f.console.ArmTrap(
        1, [&t] { std::filesystem::resize_file(t.f.dir.path() / kDayFileName, kDayRecordLength); });
    t.f.console.TrapOn(1);
    const std::string line =
        mode == AddMode::RemarksLines ? "first\r" : "9\r\r\rarea\r\r\r\r\r\r\r\r\r\r";
    t.f.Type(line);
    t.f.Press(keys::F(1));
    t.f.Type(line + line);
    AddLinesInputs in = t.in;
    if (mode == AddMode::DetailLines)
      in = {AddMode::DetailLines, 4, 40, &shownDetail, 0, nullptr, 0};
    const Outcome out = Add(t.f, in);
    ASSERT_TRUE(out.returned);  // ended, not waiting for the keys still left
    EXPECT_EQ(t.f.device.beeps, 1);
    EXPECT_GT(t.f.device.KeysLeft(), 0u);
    if (mode == AddMode::RemarksLines) {
      EXPECT_EQ(t.f.log->remarksCount(), 41);
      EXPECT_EQ(out.result.lineCount, 4);
      EXPECT_EQ(out.result.lastRemark, 41);
    } else {
      EXPECT_EQ(t.f.log->detailCount(), 41);
    }
  }
}

// Day 1's detail lines are records 1 and 2, and the file holds 40; the view
// shows line 1.
class DetailTest : public ::testing::Test {
 protected:
  DetailTest() {
    StoreSampleDay(*f.log, "LAKE X", "061589",
                   {SampleDetail(930, "bass"), SampleDetail(1015, "pike")});
    StoreSampleDay(*f.log, "POND", "061689",
                   std::vector<DetailRecord>(38, SampleDetail(800, "perch")));
    shown = *f.log->Detail(1);
    in.mode = AddMode::DetailLines;
    in.dayRecord = 1;
    in.detailRecord = 1;
    in.detail = &shown;
  }

  ScreenFixture f;
  DetailRecord shown;
  AddLinesInputs in;
};

TEST_F(DetailTest, EscInTheFirstTimeAddsNothing) {
  const auto before = f.FileBytes(kDetailFileName);
  f.Press(keys::kEsc);
  const Outcome out = Add(f, in);
  ASSERT_TRUE(out.returned);
  EXPECT_TRUE(out.result.redrawNeeded);
  EXPECT_EQ(f.FileBytes(kDetailFileName), before);
  EXPECT_EQ(f.TextAt(15, 1, 5), "Time:");
  EXPECT_EQ(f.ColoursAt(15, 1), f.scheme.normal);
  EXPECT_EQ(f.TextAt(19, 55, 5), "Size:");
}

TEST_F(DetailTest, ANewLineIsAppendedAndTheOldLastLineLinkedToIt) {
  const DetailRecord oldLast = *f.log->Detail(2);
  f.Type("6\r15\r");  // 6:15 AM
  f.Type("point\rbass\r12\r\r\r\r\r\r\r\r");
  f.Press(keys::kEsc);
  const Outcome out = Add(f, in);
  ASSERT_TRUE(out.returned);
  EXPECT_TRUE(out.result.redrawNeeded);
  EXPECT_EQ(f.log->detailCount(), 41);
  DetailRecord relinked = oldLast;
  relinked.nextDetail = 41;
  EXPECT_EQ(Image(*f.log->Detail(2)), Image(relinked));
  DetailRecord added;
  added.time = 615;
  added.area = "point";
  added.species = "bass";
  added.quantity = 12;
  added.depth = 0;
  added.dayRecord = 1;
  EXPECT_EQ(Image(*f.log->Detail(41)), Image(added));
  EXPECT_EQ(BrokenChains(*f.log), "");
}

TEST_F(DetailTest, ShiftTabFromTheAreaTakesNoSecondNumber) {
  f.Type("7\r\r\r");
  f.Press(keys::kShiftTab);
  f.Type("8\r\r\r");
  f.Type("x\r\r1e93\r\r\r\r\r\r\r\r");  // a quantity of 1e9 is refused and asked again
  f.Press(keys::kEsc);
  const Outcome out = Add(f, in);
  ASSERT_TRUE(out.returned);
  EXPECT_EQ(f.device.beeps, 1);
  EXPECT_EQ(f.log->detailCount(), 41);
  EXPECT_EQ(f.log->Detail(41)->time, 800);
  EXPECT_EQ(f.log->Detail(41)->quantity, 3);
  EXPECT_EQ(f.log->Detail(2)->nextDetail, 41);
  EXPECT_EQ(f.log->Detail(41)->nextDetail, 0);
}

TEST_F(DetailTest, TheFormIsClearedForEachLine) {
  f.Type("6\r15\rpoint\r\r\r\r\r\r\r\r\r\r");
  Add(f, in);
  EXPECT_EQ(f.TextAt(15, 31, 10), "Area:     ");
  EXPECT_EQ(f.device.lastFrame.at(15, 1).fg, f.scheme.highlight.fg);  // "Time:" lit
}

// A log on a disk that can stop at any operation, with the screens' session on it.
struct FaultyLog {
  explicit FaultyLog(FaultyFileSystem& fs) : log(fs, kTestYear) {}
  ScriptedDevice device;
  Console console{device};
  ColourScheme scheme = ColourScheme::Colour();
  Log log;
  RecordingPrinter printer;
  Session session{console, scheme, log, printer};
};

// Two lines added to day 1 with the disk stopping at every operation in
// turn: whatever reached the disk, every day's chains end inside the day, and
// the next day stored takes none of day 1's links.
void StopAtEveryOperation(AddMode mode) {
  FaultyFileSystem start;
  {
    Log log(start, kTestYear);
    StoreSampleDay(log, "LAKE X", "061589", {SampleDetail(), SampleDetail()}, Lines(2, "old"));
    StoreSampleDay(log, "POND", "061689", {SampleDetail()}, Lines(1, "pond"));
  }
  for (long n = 1;; ++n) {
    SCOPED_TRACE("stop at operation " + std::to_string(n));
    FaultyFileSystem fs = start.Clone();
    bool finished = false;
    {
      FaultyLog run(fs);
      const DetailRecord detail = *run.log.Detail(2);
      const RemarksRecord remark = *run.log.Remark(2);
      if (mode == AddMode::RemarksLines) {
        run.device.Type("new one\rnew two\rEND\r");
      } else {
        for (int line = 0; line < 2; ++line) run.device.Type("9\r\r\rarea\r\r\r\r\r\r\r\r\r\r");
        run.device.Add(keys::kEsc);
      }
      fs.FailOperation(n, EIO);
      try {
        AddLines(run.session, {mode, 1, 2, &detail, 2, &remark, 2});
        finished = true;
      } catch (const SystemError&) {
      }
      fs.FailOperation(0, 0);
    }
    fs.PowerFail();
    Log after(fs, kTestYear);
    ASSERT_EQ(BrokenChains(after), "");
    const DayRecord day = *after.Day(1);
    const std::size_t lines = mode == AddMode::RemarksLines
                                  ? after.RemarksChain(day.firstRemark).size()
                                  : after.DetailChain(day.firstDetail).size();
    EXPECT_GE(lines, 2u);
    EXPECT_LE(lines, 4u);
    StoreSampleDay(after, "RIVER", "061789", {SampleDetail()}, Lines(1, "river"));
    EXPECT_EQ(BrokenChains(after), "");
    if (finished) {
      EXPECT_EQ(lines, 4u);
      return;
    }
  }
}

TEST(AddLinesStop, RemarksChainsStayWholeAtEveryStop) {
  StopAtEveryOperation(AddMode::RemarksLines);
}
TEST(AddLinesStop, DetailChainsStayWholeAtEveryStop) { StopAtEveryOperation(AddMode::DetailLines); }

}  // namespace
}  // namespace lunker
