// Every file operation of a user's session failed in turn, or the power cut at
// it, through the whole program: the run ends with the failing file named (or
// the screen offers to try again), and the log stays sound with every earlier
// day as it was and the new work there whole or not at all.

#include <errno.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/system_error.h"
#include "shell/program.h"
#include "store/draft.h"
#include "store/log.h"
#include "store/log_rewrite.h"
#include "store/log_files.h"
#include "store/records.h"
#include "support/day_typing.h"
#include "support/faulty_file_system.h"
#include "support/log_check.h"
#include "support/screen_fixture.h"
#include "support/temp_dir.h"
#include "support/test_year.h"
#include "tools/check/check.h"

namespace lunker {
namespace {

const std::set<std::string> kLogFiles{kDayFileName, kDetailFileName, kRemarksFileName,
                                      kIndexFileName};

// A stored day as byte images: its record, the lines its chains reach, its index entry.
struct DayImages {
  IndexImage entry{};
  DayImage day{};
  std::vector<DetailImage> details;
  std::vector<RemarksImage> remarks;
  friend bool operator==(const DayImages&, const DayImages&) = default;
};

// Every day the index file names, in the file's order.
std::vector<DayImages> StoredDays(const FaultyFileSystem& disk) {
  FaultyFileSystem fs = disk.Clone();
  LocationIndex index(kTestYear);
  LogFiles files = LogFiles::Open(fs, index);
  std::vector<DayImages> days;
  for (std::int32_t n = 1; n <= files.indexCount(); ++n) {
    const IndexEntry entry = *files.ReadIndexEntry(n);
    const std::optional<DayRecord> day = files.ReadDay(entry.dayRecord);
    if (!day) continue;  // the check reports it
    DayImages images{Encode(entry), Encode(*day), {}, {}};
    for (const auto& [k, line] : files.DetailChain(day->firstDetail))
      images.details.push_back(Encode(line));
    for (const auto& [k, line] : files.RemarksChain(day->firstRemark))
      images.remarks.push_back(Encode(line));
    days.push_back(std::move(images));
  }
  return days;
}

// The check reads files from a folder, so the disk is written out for it.
std::vector<std::string> Problems(const FaultyFileSystem& disk) {
  TempDir dir;
  for (const std::string& name : kLogFiles) {
    const std::vector<std::uint8_t> bytes = disk.Bytes(name);
    std::ofstream(dir.path() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<std::string> problems = LogProblems(dir.path());
  for (std::string& problem : CheckToolProblems(dir.path())) {
    problems.push_back("lunkerledger-check: " + problem);
  }
  return problems;
}

// lunkerledger-check --repair on the disk, as a user would run it.
void RepairIndex(FaultyFileSystem& disk) {
  TempDir dir;
  for (const std::string& name : kLogFiles) {
    const std::vector<std::uint8_t> bytes = disk.Bytes(name);
    std::ofstream(dir.path() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  {
    PosixFileSystem fs(dir.str());
    LogFiles reader = LogFiles::OpenExisting(fs, LogAccess::Repair);
    RepairLog(fs, reader, CheckLog(reader));
  }
  for (const std::string& name : kLogFiles) {
    std::ifstream in(dir.path() / name, std::ios::binary);
    disk.Put(name, {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
  }
}

// Two days stored before the session starts.
FaultyFileSystem EarlierLog() {
  FaultyFileSystem fs;
  Log log(fs, kTestYear);
  StoreSampleDay(log, "LAKE", "061589", {SampleDetail(), SampleDetail(1015, "pike")}, {"calm"});
  StoreSampleDay(log, "RIVER", " 5 789", {}, {"high water", "muddy"});
  return fs;
}

std::string Row(const ScreenBuffer& screen, int row) {
  std::string text;
  for (int column = 1; column <= kScreenColumns; ++column)
    text += static_cast<char>(screen.at(row, column).ch);
  return text;
}

bool Shows(const ScreenBuffer& screen, int row, const char* text) {
  return Row(screen, row).find(text) != std::string::npos;
}

// A keyboard that, when its script runs out, asks the session what the screen
// now wants: the test does not know ahead whether a failure ends the run or is
// offered again on the screen. The draft an earlier cut left is offered at the
// next start ahead of the script's keys: it is discarded, and one that cannot
// be read is passed over.
class AnsweringDevice : public ScriptedDevice {
 public:
  std::function<void(AnsweringDevice&)> answer;
  std::optional<KeyPress> NextKey() override {
    if (Shows(lastFrame, 24, "Discard this day for good?")) return keys::Char('Y');
    if (Shows(lastFrame, 25, "S Store it as it is")) return keys::Char('D');
    if (Shows(lastFrame, 12, "cannot be read whole")) return keys::Char(' ');
    if (KeysLeft() == 0 && answer && answers_++ < 24) answer(*this);
    return ScriptedDevice::NextKey();
  }

 private:
  int answers_ = 0;
};

bool Blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// After the keys that do the work: a failure offered again on row 24 is given up
// with Esc; "MORE" is answered N, a fresh day's date left with Esc, and the menu
// left through 5.
void AnswerTheScreen(AnsweringDevice& device, bool& offeredAgain) {
  const ScreenBuffer& screen = device.lastFrame;
  if (!Blank(Row(screen, 24))) {
    offeredAgain = true;
    device.Add(keys::kEsc);
  } else if (Row(screen, 12).find("MORE Y/N?") != std::string::npos) {
    device.Type("N\r");
  } else if (Row(screen, 25).find("Esc = Quit") != std::string::npos) {
    device.Add(keys::kEsc);  // a fresh day's date: Esc leaves day entry
  } else if (Row(screen, 10).find("1. Add Another Day's Fishin'") != std::string::npos) {
    device.Type("5\r");
  } else if (Row(screen, 22).find(" ***** Quit *****") != std::string::npos) {
    device.Type("\r");  // the look-up left through its Quit option
  } else if (Row(screen, 22).find("Press any key for options") != std::string::npos) {
    device.Type(" ");
  }
}

// One user's session: the log it starts on, the keys up to and including the
// one that writes, and what "whole" means for the work it does.
struct ScriptedSession {
  const char* name;
  std::function<FaultyFileSystem()> earlier;
  std::function<void(ScreenFixture&)> keys;
  // Days (positions in the index file, from 0) the session may change.
  std::set<std::size_t> touched;
  // Given the days before and after, whether the work is there whole or not at all.
  std::function<void(const std::vector<DayImages>& before, const std::vector<DayImages>& after)>
      wholeOrNothing;
  // A correction of a day's key writes its index entry and its day record in
  // two steps: a cut between them leaves the two keys apart, which the check
  // names and its repair mends (the files have no journal to make the pair one).
  bool keyMayPart = false;
  // Whether the work is there (the session's clean run must have done it).
  std::function<bool(const std::vector<DayImages>& before, const std::vector<DayImages>& after)>
      done = [](const std::vector<DayImages>& before, const std::vector<DayImages>& after) {
        return after.size() == before.size() + 1;
      };
};

// From the title into day entry, a day with two lines and two remarks, "END".
void StoreADay(ScreenFixture& f) {
  f.Type("x");    // the title
  f.Type("1\r");  // the menu
  TypeGeneral(f);
  TypeDetailLine(f, "0615x\r", "north cove");
  TypeDetailLine(f, "0700x\r", "dam", "1", "20");
  f.Press(keys::kEsc);
  f.Type("first remark\rsecond\rEND\r");
}

void TheDayWholeOrNotAtAll(const std::vector<DayImages>& before,
                           const std::vector<DayImages>& after) {
  ASSERT_LE(after.size(), before.size() + 1);
  if (after.size() == before.size()) return;
  const DayImages& day = after.back();
  DayRecord expected = ExpectedDay();
  const DayRecord stored = DecodeDayRecord(day.day);
  expected.firstDetail = stored.firstDetail;
  expected.firstRemark = stored.firstRemark;
  EXPECT_EQ(day.day, Encode(expected));
  ASSERT_EQ(day.details.size(), 2u);
  EXPECT_EQ(DecodeDetailRecord(day.details[1]).area.substr(0, 3), "dam");
  ASSERT_EQ(day.remarks.size(), 2u);
  EXPECT_EQ(DecodeRemarksRecord(day.remarks[1]).text.substr(0, 6), "second");
}

// Into the look-up by location and onto the first listed day of LAKE.
void PickLake(ScreenFixture& f) {
  f.Type("x");       // the title
  f.Type("2\r");     // the menu: look-up by location
  f.Type("lake\r");  // the search
  f.Type("\r1\r");   // "Select From List ", number 1
}

// F2, F5 on the remarks shown: one remarks line added after "calm".
void AddARemark(ScreenFixture& f) {
  PickLake(f);
  f.Type(" \r");  // "Display Remarks  "
  f.Press(keys::F(2));
  f.Press(keys::F(5));
  f.Type("windy later\rEND\r");
}

void TheRemarkWholeOrNotAtAll(const std::vector<DayImages>& before,
                              const std::vector<DayImages>& after) {
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after[0].details, before[0].details);
  ASSERT_GE(after[0].remarks.size(), 1u);
  EXPECT_EQ(DecodeRemarksRecord(after[0].remarks[0]).text,
            DecodeRemarksRecord(before[0].remarks[0]).text);
  ASSERT_LE(after[0].remarks.size(), 2u);
  if (after[0].remarks.size() == 2) {
    EXPECT_EQ(Trimmed(DecodeRemarksRecord(after[0].remarks[1]).text), "windy later");
  }
}

// "Display Detail", then F1, F3 on the general section on top: the air
// temperature and the moon corrected, every other field kept.
void CorrectTheWeather(ScreenFixture& f) {
  PickLake(f);
  f.Type("\r");  // "Display Detail   "
  f.Press(keys::F(1));
  f.Press(keys::F(3));
  f.Type("99\r");
  for (int step = 2; step <= 10; ++step) f.Type("\r");
  f.Type("NM");  // the moon, far enough into the record that a torn write shows
  for (int step = 12; step <= 15; ++step) f.Type("\r");
}

// The day record old or new, never between; nothing else changed.
std::function<void(const std::vector<DayImages>&, const std::vector<DayImages>&)> TheDayOldOrNew(
    std::function<void(DayRecord&)> change) {
  return [change](const std::vector<DayImages>& before, const std::vector<DayImages>& after) {
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[0].details, before[0].details);
    EXPECT_EQ(after[0].remarks, before[0].remarks);
    DayRecord changed = DecodeDayRecord(before[0].day);
    change(changed);
    EXPECT_TRUE(after[0].day == before[0].day || after[0].day == Encode(changed));
  };
}

// F1, F3 on the day under the list: the location corrected, so the day is
// filed under a new key.
void CorrectTheLocation(ScreenFixture& f) {
  PickLake(f);
  f.Press(keys::F(1));
  f.Press(keys::F(3));
  f.Type("\r\r\r");  // month, day and year kept
  f.Type("pond\r");  // the location
  f.Type("\r");      // the comment kept
  for (int step = 1; step <= 15; ++step) f.Type("\r");
}

// Whether each session's own work is there.
bool TwoRemarks(const std::vector<DayImages>&, const std::vector<DayImages>& after) {
  return after[0].remarks.size() == 2;
}
bool Warmer(const std::vector<DayImages>&, const std::vector<DayImages>& after) {
  return DecodeDayRecord(after[0].day).airTemp == 99 && DecodeDayRecord(after[0].day).moon == "NM";
}
bool AtThePond(const std::vector<DayImages>&, const std::vector<DayImages>& after) {
  return DecodeDayRecord(after[0].day).location.substr(0, 4) == "POND";
}

const ScriptedSession kSessions[] = {
    {"storing a day", EarlierLog, StoreADay, {}, TheDayWholeOrNotAtAll},
    {"adding a remarks line",
     EarlierLog,
     AddARemark,
     {0},
     TheRemarkWholeOrNotAtAll,
     false,
     TwoRemarks},
    {"correcting the weather",
     EarlierLog,
     CorrectTheWeather,
     {0},
     TheDayOldOrNew([](DayRecord& day) {
       day.airTemp = 99;
       day.moon = "NM";
     }),
     false,
     Warmer},
    {"correcting the location",
     EarlierLog,
     CorrectTheLocation,
     {0},
     TheDayOldOrNew([](DayRecord& day) { day.location = FitText("POND", kLocationWidth); }),
     true,
     AtThePond},
};

enum class Cut { kFailure, kPowerLoss };

struct Outcome {
  std::optional<SystemError> error;
  bool offeredAgain = false;
};

// Runs the program on fs over the session's keys, answering what the screen
// asks when they run out. With power loss, nothing happens after the cut.
Outcome Run(FaultyFileSystem& fs, const ScriptedSession& session, Cut cut, long cutAt) {
  ScreenFixture f;
  f.log.reset();
  AnsweringDevice device;
  session.keys(f);
  while (f.device.KeysLeft() > 0) device.Add(*f.device.NextKey());
  Outcome outcome;
  const long start = fs.operations();
  device.answer = [&](AnsweringDevice& d) {
    if (cut == Cut::kPowerLoss && cutAt != 0 && fs.operations() - start >= cutAt) return;
    AnswerTheScreen(d, outcome.offeredAgain);
  };
  Console console(device);
  try {
    RunProgram(console, fs, f.printer, kTestYear);
  } catch (const SystemError& e) {
    outcome.error = e;
  } catch (const ScriptExhausted&) {
    if (cut == Cut::kFailure || cutAt == 0) {
      ADD_FAILURE() << "the program waits for a key on:\n"
                    << [&] {
                         std::string text;
                         for (int row = 1; row <= kScreenRows; ++row)
                           text += Row(device.lastFrame, row) + "\n";
                         return text;
                       }();
    }
  }
  return outcome;
}

void WalkEveryOperation(const ScriptedSession& session, Cut cut, int error) {
  const FaultyFileSystem start = session.earlier();
  const std::vector<DayImages> before = StoredDays(start);
  ASSERT_EQ(Problems(start), std::vector<std::string>{});

  FaultyFileSystem clean = start.Clone();
  ASSERT_FALSE(Run(clean, session, cut, 0).error);
  const long total = clean.operations();
  ASSERT_TRUE(session.done(before, StoredDays(clean)))
      << session.name << ": the session did not do its work";

  for (long n = 1; n <= total; ++n) {
    SCOPED_TRACE(std::string(session.name) + (cut == Cut::kPowerLoss ? ", power cut" : ", failed") +
                 " at operation " + std::to_string(n) + " of " + std::to_string(total));
    FaultyFileSystem fs = start.Clone();
    if (cut == Cut::kPowerLoss) {
      fs.FailFrom(n, EIO);
    } else {
      fs.FailOperation(n, error);
    }
    const Outcome outcome = Run(fs, session, cut, n);
    if (cut == Cut::kFailure) {
      // Either the run ends naming the file, or the screen offered to try
      // again; a draft that could not be written or read is told, and the
      // work goes on.
      const bool draftFailed = fs.failedName().rfind(kDraftFileName, 0) == 0;
      EXPECT_TRUE(outcome.error || outcome.offeredAgain || draftFailed);
      if (outcome.error) {
        EXPECT_EQ(outcome.error->error(), error);
        // The open looks for a rewrite's commit record beside the four files.
        EXPECT_TRUE(kLogFiles.count(outcome.error->file()) ||
                    outcome.error->file() == kRewriteRecordName)
            << outcome.error->what();
      }
    } else {
      fs.FailOperation(0, 0);
      fs.PowerFail();
      // The log as the next start finds it: a day cut off between its own sync
      // and its index entry's gets its entry then.
      Log{fs, kTestYear};
    }
    // A draft left behind is the old one or the new one, whole.
    EXPECT_NE(Log(fs, kTestYear).ReadDraft().state, DraftReading::State::Unreadable);

    std::vector<std::string> problems = Problems(fs);
    if (session.keyMayPart && !problems.empty()) {
      for (const std::string& problem : problems) {
        EXPECT_NE(problem.find("differ"), std::string::npos) << problem;
      }
      RepairIndex(fs);
      problems = Problems(fs);
    }
    EXPECT_EQ(problems, std::vector<std::string>{});
    const std::vector<DayImages> after = StoredDays(fs);
    ASSERT_GE(after.size(), before.size());
    for (std::size_t k = 0; k < before.size(); ++k) {
      if (!session.touched.count(k)) {
        EXPECT_EQ(after[k], before[k]) << "earlier day " << k + 1;
      }
    }
    session.wholeOrNothing(before, after);

    // Started again on what was left, the program stores the next day whole.
    ASSERT_FALSE(Run(fs, kSessions[0], Cut::kFailure, 0).error);
    EXPECT_EQ(Problems(fs), std::vector<std::string>{});
    EXPECT_EQ(StoredDays(fs).size(), after.size() + 1);
  }
}

TEST(FaultInjection, EveryFailedOperationOfASessionLeavesTheLogSound) {
  for (const ScriptedSession& session : kSessions) {
    WalkEveryOperation(session, Cut::kFailure, EIO);
    WalkEveryOperation(session, Cut::kFailure, ENOSPC);
  }
}

TEST(FaultInjection, APowerCutAtAnyOperationOfASessionLeavesTheLogSound) {
  for (const ScriptedSession& session : kSessions)
    WalkEveryOperation(session, Cut::kPowerLoss, EIO);
}

}  // namespace
}  // namespace lunker
