// A log that can only be read: opened without creating or writing a byte,
// looked up, viewed and printed, while every change is refused on the screen.

#include "form/read_only.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/system_error.h"
#include "shell/program.h"
#include "store/log.h"
#include "store/log_files.h"
#include "store/records.h"
#include "support/day_typing.h"
#include "support/faulty_file_system.h"
#include "support/recording_printer.h"
#include "support/scripted_device.h"
#include "support/temp_dir.h"
#include "support/test_year.h"

namespace lunker {
namespace {

const char* const kLogFiles[] = {kDayFileName, kDetailFileName, kRemarksFileName, kIndexFileName};

// Two stored days; the last lost days' index entries are lost as a stop
// before their sync leaves them, which a writable start would complete.
FaultyFileSystem StoredLog(int lost = 0) {
  FaultyFileSystem fs;
  {
    Log log(fs, kTestYear);
    StoreSampleDay(log, "LAKE", "061589", {SampleDetail(), SampleDetail(1015, "pike")}, {"calm"});
    StoreSampleDay(log, "RIVER", " 5 789", {}, {"high water"});
  }
  if (lost > 0) {
    std::vector<std::uint8_t> index = fs.Bytes(kIndexFileName);
    index.resize(index.size() - static_cast<std::size_t>(lost) * kIndexEntryLength);
    fs.Put(kIndexFileName, index);
  }
  return fs;
}

// The files as they were, and how many changes the disk had been asked for.
struct Before {
  explicit Before(const FaultyFileSystem& fs) : files(fs.Clone()), changes(fs.changes()) {}
  FaultyFileSystem files;
  long changes;
};

void ExpectNothingChanged(const FaultyFileSystem& fs, const Before& before) {
  EXPECT_EQ(fs.changes(), before.changes);
  for (const char* name : kLogFiles) EXPECT_EQ(fs.Bytes(name), before.files.Bytes(name)) << name;
}

TEST(ReadOnlyLog, OpensTheFilesAsTheyAreAndTellsWhereChainsEnd) {
  FaultyFileSystem fs = StoredLog();
  // A detail chain that leads back to its start, and a partial remarks record.
  DetailRecord second = DecodeDetailRecord(std::span<const std::uint8_t, kDetailRecordLength>(
      fs.Bytes(kDetailFileName).data() + kDetailRecordLength, kDetailRecordLength));
  second.nextDetail = 1;
  std::vector<std::uint8_t> details = fs.Bytes(kDetailFileName);
  const DetailImage image = Encode(second);
  std::copy(image.begin(), image.end(), details.begin() + kDetailRecordLength);
  fs.Put(kDetailFileName, details);
  std::vector<std::uint8_t> remarks = fs.Bytes(kRemarksFileName);
  remarks.resize(remarks.size() + 7, 'x');
  fs.Put(kRemarksFileName, remarks);
  const Before before(fs);

  {
    LogFiles log = LogFiles::OpenExisting(fs, LogAccess::ReadOnly);
    EXPECT_TRUE(log.readOnly());
    EXPECT_EQ(log.Count(LogPart::Day), 2);
    EXPECT_EQ(log.Count(LogPart::Detail), 2);
    EXPECT_EQ(log.Count(LogPart::Remarks), 2);
    EXPECT_EQ(log.Count(LogPart::Index), 2);
    EXPECT_EQ(log.TrailingBytes(LogPart::Remarks), 7u);
    EXPECT_EQ(log.TrailingBytes(LogPart::Day), 0u);

    DayImage raw{};
    ASSERT_TRUE(log.ReadRaw(LogPart::Day, 2, raw));
    EXPECT_EQ(DecodeDayRecord(raw).location.substr(0, 5), "RIVER");
    EXPECT_FALSE(log.ReadRaw(LogPart::Day, 3, raw));
    EXPECT_FALSE(log.ReadDetail(0));

    const ChainWalk cycle = log.Walk(LogPart::Detail, 1);
    EXPECT_EQ(cycle.records, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(cycle.end, ChainEnd::Cycle);
    EXPECT_EQ(cycle.badLink, 1);
    EXPECT_EQ(cycle.badFrom, 2);
    const ChainWalk outside = log.Walk(LogPart::Remarks, 9);
    EXPECT_TRUE(outside.records.empty());
    EXPECT_EQ(outside.end, ChainEnd::Outside);
    EXPECT_EQ(outside.badLink, 9);
    EXPECT_EQ(outside.badFrom, 0);
    const ChainWalk whole = log.Walk(LogPart::Remarks, 2);
    EXPECT_EQ(whole.records, std::vector<std::int32_t>{2});
    EXPECT_EQ(whole.end, ChainEnd::Last);
  }
  ExpectNothingChanged(fs, before);
}

TEST(ReadOnlyLog, EveryWriteIsRefusedAndNothingReachesTheDisk) {
  FaultyFileSystem fs = StoredLog();
  const Before before(fs);
  LocationIndex index(kTestYear);
  LogFiles log = LogFiles::Open(fs, index, LogAccess::ReadOnly);
  EXPECT_EQ(index.count(), 2);

  const std::vector<std::function<void()>> writes = {
      [&] {
        log.StoreNewDay(index, NewDay{ExpectedDay(), {}, {"x"}});
      },
      [&] { log.AppendDetailLines(1, 2, {SampleDetail()}); },
      [&] { log.AppendRemarksLines(1, 1, {"x"}); },
      [&] { log.WriteDay(1, *log.ReadDay(1)); },
      [&] { log.WriteIndexEntry(1, *log.ReadIndexEntry(1)); },
      [&] { log.RewriteRecord(LogPart::Remarks, 1, Encode(*log.ReadRemark(1))); },
      [&] { log.CutPartialRecord(LogPart::Detail); },
  };
  for (std::size_t k = 0; k < writes.size(); ++k) {
    try {
      writes[k]();
      ADD_FAILURE() << "write " << k << " was let through";
    } catch (const SystemError& error) {
      EXPECT_NE(std::string(error.what()).find("the log can only be read"), std::string::npos)
          << error.what();
    }
  }
  EXPECT_FALSE(log.CompleteInterruptedStore(index));
  EXPECT_EQ(log.dayCount(), 2);
  ExpectNothingChanged(fs, before);
}

TEST(ReadOnlyLog, MissingFileIsAnErrorAndNothingIsCreated) {
  FaultyFileSystem fs = StoredLog();
  fs.Remove(kRemarksFileName);
  const long changed = fs.changes();
  try {
    LogFiles::OpenExisting(fs, LogAccess::ReadOnly);
    FAIL() << "opened a log without its remarks file";
  } catch (const MissingLogFile& error) {
    EXPECT_EQ(error.file(), kRemarksFileName);
    EXPECT_STREQ(error.what(), "LUNKLDG.REM: no such file (not a complete log here)");
  }
  EXPECT_FALSE(fs.Exists(kRemarksFileName));
  EXPECT_EQ(fs.changes(), changed);
}

// Read-only media: the program's open falls back to reading, and a start's
// completion of an interrupted store is not written either; the day it left
// is found all the same, from an entry in memory.
TEST(ReadOnlyLog, LogThatCannotBeWrittenIsOpenedForReading) {
  const auto expectFound = [](Log& log) {
    EXPECT_TRUE(log.readOnly());
    EXPECT_EQ(log.dayCount(), 2);
    EXPECT_EQ(log.indexCount(), 1);
    ASSERT_EQ(log.index().count(), 2);
    EXPECT_EQ(log.index().at(2).dayRecord, 2);
    EXPECT_EQ(log.index().at(2).key, KeyFromFileEntry(IndexEntryOf(*log.Day(2), 2)));
  };
  FaultyFileSystem fs = StoredLog(1);
  fs.SetReadOnlyMedia(true);
  const Before before(fs);
  {
    Log log(fs, kTestYear);
    expectFound(log);
  }
  ExpectNothingChanged(fs, before);

  // Asked for on a writable log, the same.
  FaultyFileSystem writable = StoredLog(1);
  const Before untouched(writable);
  {
    Log log(writable, kTestYear, LogAccess::ReadOnly);
    expectFound(log);
  }
  ExpectNothingChanged(writable, untouched);

  // A stop after several days' records (an import) leaves each of them listed.
  FaultyFileSystem both = StoredLog(2);
  both.SetReadOnlyMedia(true);
  const Before neither(both);
  {
    Log log(both, kTestYear);
    EXPECT_EQ(log.indexCount(), 0);
    ASSERT_EQ(log.index().count(), 2);
    for (int d = 1; d <= 2; ++d) {
      EXPECT_EQ(log.index().at(d).dayRecord, d);
      EXPECT_EQ(log.index().at(d).key, KeyFromFileEntry(IndexEntryOf(*log.Day(d), d)));
    }
  }
  ExpectNothingChanged(both, neither);
}

// A log file missing where nothing can be written: part of a log, refused as
// it is everywhere; an empty folder's error is its creation error.
TEST(ReadOnlyLog, MissingFileOnReadOnlyMediaIsNamedWithTheReason) {
  FaultyFileSystem fs = StoredLog();
  fs.Remove(kIndexFileName);
  fs.SetReadOnlyMedia(true);
  try {
    Log log(fs, kTestYear);
    FAIL() << "opened a log without its index file";
  } catch (const MissingLogFile& error) {
    EXPECT_EQ(error.file(), kIndexFileName);
    EXPECT_STREQ(error.what(), "LUNKLDG.IDX: no such file (not a complete log here)");
  }
  EXPECT_FALSE(fs.Exists(kIndexFileName));

  FaultyFileSystem empty;
  empty.SetReadOnlyMedia(true);
  try {
    Log log(empty, kTestYear);
    FAIL() << "opened a log on empty read-only media";
  } catch (const SystemError& error) {
    EXPECT_STREQ(error.what(), "LUNKLDG.HDR: cannot create: Read-only file system");
  }
  EXPECT_FALSE(empty.Exists(kDayFileName));
}

TEST(ReadOnlyLog, TheLockKeepsAWriterOutWhileItIsRead) {
  TempDir dir;
  PosixFileSystem fs(dir.str());
  { Log created(fs, kTestYear); }
  {
    LogFiles reader = LogFiles::OpenExisting(fs, LogAccess::ReadOnly);
    try {
      Log writer(fs, kTestYear);
      FAIL() << "a writer opened a log being read";
    } catch (const SystemError& error) {
      EXPECT_NE(std::string(error.what()).find("in use"), std::string::npos) << error.what();
    }
  }
  Log writer(fs, kTestYear);  // the reader gone, the log is free again
  EXPECT_FALSE(writer.readOnly());
}

// The whole program on a log it cannot write, with keys typed until the
// script ends; what the screen then shows is read from the console.
struct ProgramRun {
  ScriptedDevice device;
  Console console{device};
  RecordingPrinter printer;
  std::string Row(int row) const { return console.TextAt(row, 1, kScreenColumns); }
};

void RunProgramOn(FaultyFileSystem& fs, ProgramRun& s) {
  try {
    RunProgram(s.console, fs, s.printer, kTestYear);
    ADD_FAILURE() << "the program ended";
  } catch (const ScriptExhausted&) {
  }
}

const std::string kNotice(kReadOnlyNotice);

TEST(ReadOnlyProgram, TitleSaysSoAndAddingADayIsRefused) {
  FaultyFileSystem fs = StoredLog();
  fs.SetReadOnlyMedia(true);
  const Before before(fs);

  ProgramRun title;
  RunProgramOn(fs, title);
  EXPECT_NE(title.Row(25).find("Press any key to Continue..."), std::string::npos);
  EXPECT_NE(title.Row(25).find(kNotice), std::string::npos) << title.Row(25);

  ProgramRun menu;
  menu.device.Type("x1\r");
  RunProgramOn(fs, menu);
  EXPECT_EQ(menu.device.beeps, 1);
  EXPECT_EQ(menu.Row(24), kNotice + std::string(kScreenColumns - kNotice.size(), ' '));
  const Cell cell = menu.console.CellAt(24, 1);
  EXPECT_EQ((ColourPair{cell.fg + (cell.blink ? 16 : 0), cell.bg}), ColourScheme::Colour().status);
  EXPECT_NE(menu.Row(10).find("1. Add Another Day's Fishin'"), std::string::npos);

  // The next key takes the notice away; the menu goes on as before.
  ProgramRun after;
  after.device.Type("x1\r2");
  RunProgramOn(fs, after);
  EXPECT_EQ(after.Row(24), std::string(kScreenColumns, ' '));
  ExpectNothingChanged(fs, before);
}

TEST(ReadOnlyProgram, LookUpViewAndPrintWorkCorrectionsAndAdditionsAreRefused) {
  FaultyFileSystem fs = StoredLog();
  fs.SetReadOnlyMedia(true);
  const Before before(fs);

  for (int f : {1, 2}) {
    ProgramRun view;
    view.device.Type("x2\rlake\r\r1\r");  // look up LAKE, select day 1
    view.device.Add(keys::F(f));
    RunProgramOn(fs, view);
    std::string screen;
    for (int row = 1; row <= kScreenRows; ++row) screen += view.Row(row) + "\n";
    EXPECT_NE(screen.find("LAKE"), std::string::npos) << screen;
    EXPECT_EQ(view.device.beeps, 1) << "F" << f;
    EXPECT_EQ(view.Row(24).substr(0, kNotice.size()), kNotice) << "F" << f;
    // The legend stays as it was: neither mode was switched on.
    EXPECT_EQ(view.Row(25).find("Off"), std::string::npos) << view.Row(25);
  }

  // Through the day's options to ">>>>> Print <<<<<", then Enter.
  const std::string kPick = "x2\rlake\r\r1\r";
  std::string toPrint;
  for (int k = 1; k <= 8; ++k) {
    ProgramRun probe;
    probe.device.Type(kPick + std::string(static_cast<std::size_t>(k), ' '));
    RunProgramOn(fs, probe);
    if (probe.console.TextAt(22, 44, 17) == ">>>>> Print <<<<<") {
      toPrint = std::string(static_cast<std::size_t>(k), ' ');
      break;
    }
  }
  ASSERT_FALSE(toPrint.empty()) << "no print option";
  ProgramRun print;
  print.device.Type(kPick + toPrint);
  print.device.Type("\r");
  RunProgramOn(fs, print);
  ASSERT_EQ(print.printer.reports.size(), 1u);
  EXPECT_NE(print.printer.reports[0].find("LAKE"), std::string::npos);
  ExpectNothingChanged(fs, before);
}

// The day a stop left unindexed is listed as after a writable start.
TEST(ReadOnlyProgram, ADayAStopLeftUnindexedIsListed) {
  FaultyFileSystem fs = StoredLog(1);
  fs.SetReadOnlyMedia(true);
  const Before before(fs);
  ProgramRun run;
  run.device.Type("x2\rriver\r");
  RunProgramOn(fs, run);
  EXPECT_EQ(run.Row(8).substr(0, 20), "1.   5/ 7/89  RIVER ") << run.Row(8);
  ExpectNothingChanged(fs, before);
}

}  // namespace
}  // namespace lunker
