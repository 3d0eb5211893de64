// The draft as a user meets it: kept while a day is typed, gone once it is
// stored or given up, and offered at the next start.

#include <errno.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "entry/day_entry.h"
#include "shell/program.h"
#include "store/draft.h"
#include "support/day_typing.h"
#include "support/faulty_file_system.h"
#include "support/screen_fixture.h"
#include "support/test_year.h"

namespace lunker {
namespace {

bool RunDayEntry(ScreenFixture& f) {
  return f.Run([&] { DayEntry(f.session()); });
}

// The whole program on the fixture's folder, from its title on.
bool RunProgramOn(ScreenFixture& f, FileSystem& fs) {
  f.log.reset();
  return f.Run([&] { RunProgram(f.console, fs, f.printer, kTestYear); });
}

DraftReading Draft(ScreenFixture& f) {
  f.ReopenLog();
  return f.log->ReadDraft();
}

std::vector<std::uint8_t> Images(const NewDay& day) { return EncodeDraft(day, {}); }

// The second catch line begun: its time and area finished, its species half typed.
void TypeLineAndAHalf(ScreenFixture& f) {
  TypeGeneral(f);
  TypeDetailLine(f, "7\r\r\r", "north cove");
  f.Type("8\r\r\r");
  Field(f, "point", 30);
  f.Type("pi");
}

TEST(DraftEntry, HoldsEveryFinishedFieldAndNothingBeingTyped) {
  {
    ScreenFixture f;
    f.Type("061589lake");  // the location not finished
    EXPECT_FALSE(RunDayEntry(f));
    const DraftReading draft = Draft(f);
    ASSERT_EQ(draft.state, DraftReading::State::Whole);
    EXPECT_EQ(draft.day.day.date, "061589");
    EXPECT_EQ(Trimmed(draft.day.day.location), "");
  }
  {
    ScreenFixture f;
    TypeLineAndAHalf(f);
    EXPECT_FALSE(RunDayEntry(f));
    const DraftReading draft = Draft(f);
    ASSERT_EQ(draft.state, DraftReading::State::Whole);
    DayRecord expected = ExpectedDay();
    EXPECT_EQ(Encode(draft.day.day), Encode(expected));
    ASSERT_EQ(draft.day.details.size(), 2u);
    EXPECT_EQ(Trimmed(draft.day.details[0].area), "north cove");
    EXPECT_EQ(draft.day.details[1].time, 800);
    EXPECT_EQ(Trimmed(draft.day.details[1].area), "point");
    EXPECT_EQ(Trimmed(draft.day.details[1].species), "");
    EXPECT_TRUE(draft.day.remarks.empty());
  }
  {
    ScreenFixture f;
    TypeGeneral(f);
    TypeDetailLine(f, "7\r\r\r", "north cove");
    f.Type("8\r\r\r");         // a line begun,
    f.Press(keys::kShiftTab);  // its area left back to the time,
    f.Press(keys::kEsc);       // and the lines ended there: it is dropped
    f.Type("first\rsec");
    EXPECT_FALSE(RunDayEntry(f));
    const DraftReading draft = Draft(f);
    ASSERT_EQ(draft.state, DraftReading::State::Whole);
    EXPECT_EQ(draft.day.details.size(), 1u);
    ASSERT_EQ(draft.day.remarks.size(), 1u);
    EXPECT_EQ(Trimmed(draft.day.remarks[0]), "first");
  }
}

TEST(DraftEntry, GoesOnceTheDayIsStoredOrGivenUp) {
  {
    ScreenFixture f;
    TypeLineAndAHalf(f);
    f.Type("\r\r\r\r\r\r\r\r\r");  // the species accepted, the second line's other fields
    f.Press(keys::kEsc);
    f.Type("a remark\rEND\r");
    EXPECT_FALSE(RunDayEntry(f));  // at the question
    EXPECT_EQ(f.log->dayCount(), 1);
    EXPECT_FALSE(std::filesystem::exists(f.dir.path() / kDraftFileName));
  }
  {
    ScreenFixture f;
    f.Type("061589");
    Field(f, "lake x", 30);
    f.Press(keys::kShiftTab);  // from the air temperature to the location,
    f.Press(keys::kShiftTab);  // to a fresh date,
    f.Press(keys::kEsc);       // and the day given up
    EXPECT_TRUE(RunDayEntry(f));
    EXPECT_FALSE(std::filesystem::exists(f.dir.path() / kDraftFileName));
    EXPECT_EQ(f.log->dayCount(), 0);
  }
}

// The fixture's log on a faulty disk whose draft writes fail: every one, or the first.
struct FailingDrafts {
  explicit FailingDrafts(bool always) {
    f.log.reset();
    f.log.emplace(disk, kTestYear);
    disk.AimAt({kDraftNewName});
    if (always) {
      disk.FailFrom(1, ENOSPC);
    } else {
      disk.FailOperation(1, ENOSPC);  // the date's draft
    }
  }
  FaultyFileSystem disk;
  ScreenFixture f;
};

TEST(DraftEntry, ADraftThatCannotBeWrittenIsToldAndTypingGoesOn) {
  {
    FailingDrafts t(true);
    t.f.Type("061589");
    EXPECT_FALSE(RunDayEntry(t.f));
    EXPECT_EQ(t.f.RowText(24).substr(0, 59),
              " Draft not saved: LUNKLDG.DFT.new: No space left on device ");
    EXPECT_EQ(t.f.ColoursAt(24, 1), t.f.scheme.status);
    EXPECT_EQ(t.f.TextAt(5, 20, 9), "Location:");
    EXPECT_EQ(t.f.ColoursAt(5, 20), t.f.scheme.highlight);  // the next field is typed
  }
  {
    FailingDrafts t(true);
    TypeGeneral(t.f);
    t.f.Press(keys::kEsc);
    t.f.Type("END\r");
    EXPECT_FALSE(RunDayEntry(t.f));
    EXPECT_EQ(t.f.TextAt(12, 35, 10), "MORE Y/N? ");
    EXPECT_EQ(t.f.RowText(24), std::string(80, ' '));  // moot once the day is stored
    EXPECT_EQ(t.f.log->dayCount(), 1);
    EXPECT_FALSE(t.disk.Exists(kDraftFileName));
  }
  {
    FailingDrafts t(false);
    TypeGeneral(t.f);
    EXPECT_FALSE(RunDayEntry(t.f));
    EXPECT_EQ(t.f.RowText(24), std::string(80, ' '));  // told no longer once a draft is kept
    EXPECT_EQ(Encode(t.f.log->ReadDraft().day.day), Encode(ExpectedDay()));
  }
}

// A draft left by an earlier run, of the default day with two lines and a remark.
NewDay LeftDay() {
  NewDay day;
  day.day = ExpectedDay();
  day.details = {SampleDetail(700, "bass", 2), SampleDetail(800, "pike", 1)};
  day.remarks = {"windy"};
  return day;
}

struct Offered {
  Offered() {
    f.log->KeepDraft(LeftDay());
    f.log.reset();
    f.Type("x");  // the title
  }
  bool Start() { return RunProgramOn(f, f.fs); }
  bool DraftThere() const { return std::filesystem::exists(f.dir.path() / kDraftFileName); }
  ScreenFixture f;
};

TEST(DraftOffer, ShowsTheDayAndTheChoicesAfterTheTitle) {
  Offered o;
  EXPECT_FALSE(o.Start());
  ScreenFixture& f = o.f;
  EXPECT_EQ(f.TextAt(2, 34, 12), "LUNKERLEDGER");  // the heading box stays
  EXPECT_EQ(f.TextAt(7, 20, 35), "A day typed earlier was not stored:");
  EXPECT_EQ(f.TextAt(9, 20, 24), "Date:           06/15/89");
  EXPECT_EQ(f.TextAt(10, 20, 22), "Location:       LAKE X");
  EXPECT_EQ(f.TextAt(11, 20, 17), "Catch lines:    2");
  EXPECT_EQ(f.TextAt(12, 20, 17), "Remarks lines:  1");
  EXPECT_EQ(f.RowText(25).substr(0, 52), "S Store it as it is  D Discard it  Esc Decide later ");
  EXPECT_EQ(f.ColoursAt(25, 1), f.scheme.status);
  EXPECT_TRUE(o.DraftThere());
}

TEST(DraftOffer, StoreAppendsTheDayAsTheDayEntryWouldIndexEntryIncluded) {
  Offered o;
  o.f.Type("S");
  EXPECT_FALSE(o.Start());
  ScreenFixture& f = o.f;
  EXPECT_EQ(f.TextAt(10, 30, 28), "1. Add Another Day's Fishin'");
  EXPECT_FALSE(o.DraftThere());

  // The same day stored by the store itself, in a folder of its own.
  ScreenFixture reference;
  reference.log->StoreNewDay(LeftDay());
  reference.log.reset();
  for (const char* name : {kDayFileName, kDetailFileName, kRemarksFileName, kIndexFileName}) {
    EXPECT_EQ(f.FileBytes(name), reference.FileBytes(name)) << name;
  }
  f.ReopenLog();
  EXPECT_EQ(f.log->index().count(), 1);
}

TEST(DraftOffer, DiscardAsksOnceMoreAndLaterKeepsItForTheNextStart) {
  {
    Offered o;
    o.f.Type("Dn");  // not after all: offered again
    EXPECT_FALSE(o.Start());
    EXPECT_EQ(o.f.RowText(25).substr(0, 19), "S Store it as it is");
    EXPECT_TRUE(o.DraftThere());
  }
  {
    Offered o;
    o.f.Type("dY");
    EXPECT_FALSE(o.Start());
    EXPECT_EQ(o.f.TextAt(10, 30, 28), "1. Add Another Day's Fishin'");
    EXPECT_FALSE(o.DraftThere());
    o.f.ReopenLog();
    EXPECT_EQ(o.f.log->dayCount(), 0);
  }
  {
    Offered o;
    o.f.Press(keys::kEsc);  // later: the menu
    o.f.Type("1\r");        // a new day would replace it: offered first
    o.f.Press(keys::kEsc);  // later again: back to the menu
    o.f.Type("5\r");
    EXPECT_TRUE(o.Start());
    EXPECT_TRUE(o.DraftThere());
    o.f.ReopenLog();
    EXPECT_EQ(o.f.log->dayCount(), 0);
    EXPECT_EQ(Images(o.f.log->ReadDraft().day), Images(LeftDay()));
  }
}

// At "Discard this day for good?" only Y discards: Esc and every other key
// (S and D included) answer no, keep the draft as it was, and give the offer
// back for the next key, which it then takes as usual.
TEST(DraftOffer, AnyKeyButYAtTheQuestionKeepsTheDraftAndTheOffer) {
  struct Case {
    const char* name;
    KeyPress key;
  };
  const Case cases[] = {
      {"Esc", keys::kEsc},         {"n", KeyPress{'n', 0, 0}}, {"N", KeyPress{'N', 0, 0}},
      {"Enter", keys::kEnter},     {"space", KeyPress{' ', 0, 0}}, {"S", KeyPress{'S', 0, 0}},
      {"D", KeyPress{'D', 0, 0}},  {"x", KeyPress{'x', 0, 0}},   {"Up", keys::kUp},
      {"Backspace", keys::kBackspace},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Offered o;
    const std::vector<std::uint8_t> draft = o.f.FileBytes(kDraftFileName);
    o.f.Type("D");
    o.f.Press(c.key);
    EXPECT_FALSE(o.Start());
    EXPECT_EQ(o.f.TextAt(7, 20, 35), "A day typed earlier was not stored:");
    EXPECT_EQ(o.f.RowText(25).substr(0, 52),
              "S Store it as it is  D Discard it  Esc Decide later ");
    EXPECT_EQ(o.f.RowText(24), std::string(80, ' '));  // the question is gone
    EXPECT_EQ(o.f.FileBytes(kDraftFileName), draft);

    // The offer takes the next key: Esc decides later, and the draft stays.
    Offered later;
    later.f.Type("D");
    later.f.Press(c.key);
    later.f.Press(keys::kEsc);
    EXPECT_FALSE(later.Start());
    EXPECT_EQ(later.f.TextAt(10, 30, 28), "1. Add Another Day's Fishin'");
    EXPECT_EQ(later.f.FileBytes(kDraftFileName), draft);
    later.f.ReopenLog();
    EXPECT_EQ(later.f.log->dayCount(), 0);
  }
}

TEST(DraftOffer, ADraftThatCannotBeReadWholeIsNamedAndSetAsideNeverStored) {
  Offered o;
  std::filesystem::resize_file(o.f.dir.path() / kDraftFileName, kDayRecordLength + 100);
  EXPECT_FALSE(o.Start());
  const std::string line = o.f.RowText(12);
  EXPECT_EQ(line.substr(0, 42), "LUNKLDG.DFT cannot be read whole: kept as ");
  const std::string aside = line.substr(42, 27);
  EXPECT_EQ(aside.substr(0, 12), "LUNKLDG.DFT.");
  EXPECT_EQ(Trimmed(o.f.RowText(13)), "(cut short)");
  EXPECT_FALSE(o.DraftThere());
  EXPECT_EQ(std::filesystem::file_size(o.f.dir.path() / aside), kDayRecordLength + 100);

  o.f.Type("x 5\r");  // the title, any key: the menu, and leave
  EXPECT_TRUE(o.Start());
  o.f.ReopenLog();
  EXPECT_EQ(o.f.log->dayCount(), 0);
}

TEST(DraftOffer, AStoreThatFailsIsToldAndTheDraftKept) {
  FaultyFileSystem disk;
  {
    Log log(disk, kTestYear);
    log.KeepDraft(LeftDay());
  }
  ScreenFixture f;
  disk.AimAt({kDetailFileName});
  disk.FailOperation(3, EIO);  // after its open and its measure: the first catch line's write
  f.Type("xS");
  EXPECT_FALSE(RunProgramOn(f, disk));
  EXPECT_EQ(f.RowText(24).substr(0, 46), " Not stored: LUNKLDG.DTL: Input/output error  ");
  EXPECT_EQ(f.RowText(25).substr(0, 19), "S Store it as it is");
  EXPECT_TRUE(disk.Exists(kDraftFileName));
  f.Type("xS5\r");  // again, now that the disk takes it
  EXPECT_TRUE(RunProgramOn(f, disk));
  EXPECT_FALSE(disk.Exists(kDraftFileName));
  EXPECT_EQ(Log(disk, kTestYear).dayCount(), 1);
}

}  // namespace
}  // namespace lunker
