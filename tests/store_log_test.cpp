#include <errno.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "base/system_error.h"
#include "store/log.h"
#include "support/faulty_file_system.h"
#include "support/new_day.h"
#include "support/temp_dir.h"
#include "support/test_year.h"

namespace lunker {
namespace {

namespace fs = std::filesystem;

const char* const kAllFiles[] = {kDayFileName, kDetailFileName, kRemarksFileName, kIndexFileName};

std::vector<std::pair<std::int16_t, std::string>> Order(const LocationIndex& index) {
  std::vector<std::pair<std::int16_t, std::string>> order;
  for (int p = 1; p <= index.count(); ++p)
    order.emplace_back(index.at(p).dayRecord, index.at(p).key.Text());
  return order;
}

// Every day the index file names is there, and each of its chains runs only
// through records of that day. Returns the chain lengths of each indexed day.
std::vector<std::pair<std::size_t, std::size_t>> CheckChains(FaultyFileSystem& disk) {
  Log log(disk, kTestYear);
  std::vector<std::pair<std::size_t, std::size_t>> lengths;
  for (std::int32_t n = 1; n <= log.indexCount(); ++n) {
    const std::int16_t d = log.IndexFileEntry(n)->dayRecord;
    const std::optional<DayRecord> day = log.Day(d);
    EXPECT_TRUE(day) << "index entry " << n;
    if (!day) continue;
    // A link to a record that is not there would end the walk early: count
    // the links too.
    const auto details = log.DetailChain(day->firstDetail);
    EXPECT_EQ(details.empty(), day->firstDetail == 0) << "day " << d;
    for (std::size_t k = 0; k < details.size(); ++k) {
      EXPECT_EQ(details[k].second.dayRecord, d) << "detail " << details[k].first;
      const std::int32_t next = details[k].second.nextDetail;
      EXPECT_EQ(next, k + 1 < details.size() ? details[k + 1].first : 0) << "detail link";
    }
    const auto remarks = log.RemarksChain(day->firstRemark);
    EXPECT_EQ(remarks.empty(), day->firstRemark == 0) << "day " << d;
    for (std::size_t k = 0; k < remarks.size(); ++k) {
      EXPECT_EQ(remarks[k].second.dayRecord, d) << "remark " << remarks[k].first;
      const std::int32_t next = remarks[k].second.nextRemark;
      EXPECT_EQ(next, k + 1 < remarks.size() ? remarks[k + 1].first : 0) << "remark link";
    }
    lengths.emplace_back(details.size(), remarks.size());
  }
  return lengths;
}

// Day 1 with two lines and a remark, day 2 with none, day 3 with a line.
FaultyFileSystem ThreeDayLog() {
  FaultyFileSystem disk;
  Log log(disk, kTestYear);
  log.StoreNewDay(SampleNewDay("LAKE", "010189", 2, 1));
  log.StoreNewDay(SampleNewDay("RIVER", " 5 789", 0, 0));
  log.StoreNewDay(SampleNewDay("POND", "123190", 1, 0));
  return disk;
}

// The index as the sort leaves it after day's key became key.
std::vector<std::pair<std::int16_t, std::string>> SortedWith(LocationIndex index, std::int16_t day,
                                                             const IndexKey& key) {
  for (int p = 1; p <= index.count(); ++p) {
    if (index.at(p).dayRecord == day) index.SetKey(p, key);
  }
  index.SortIndex();
  return Order(index);
}

TEST(StoreLog, ChangeDayKeyRewritesTheEntryInPlaceAndSortsAgain) {
  FaultyFileSystem disk;
  Log log(disk, kTestYear);
  // Equal keys, so that the sort's order of ties shows.
  for (const char* location : {"LAKE", "RIVER", "LAKE", "POND", "LAKE"}) {
    log.StoreNewDay(SampleNewDay(location, "060189", 0, 0));
  }
  log.SortIndex();
  const std::vector<std::uint8_t> before = disk.Bytes(kIndexFileName);
  const IndexKey key = MakeIndexKey("LAKE", "89", "06");
  const auto expected = SortedWith(log.index(), 4, key);

  // The month is taken as a new day's is: " 6" is 06.
  EXPECT_TRUE(log.ChangeDayKey(4, "LAKE", "89", " 6"));
  EXPECT_EQ(Order(log.index()), expected);
  const std::vector<std::uint8_t> after = disk.Bytes(kIndexFileName);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (i / kIndexEntryLength == 3) continue;
    ASSERT_EQ(after[i], before[i]) << "byte " << i << " outside entry 4";
  }
  const IndexImage entry = Encode(IndexEntry{"LAKE", "89", "06", 4});
  EXPECT_TRUE(std::equal(entry.begin(), entry.end(), after.begin() + 3 * kIndexEntryLength));
  EXPECT_EQ(log.indexCount(), 5);

  // The same key again changes nothing stored, and still sorts.
  const auto resorted = SortedWith(log.index(), 4, key);
  EXPECT_FALSE(log.ChangeDayKey(4, "LAKE", "89", "06"));
  EXPECT_EQ(disk.Bytes(kIndexFileName), after);
  EXPECT_EQ(Order(log.index()), resorted);

  // A day no entry names: nothing to change.
  EXPECT_FALSE(log.ChangeDayKey(9, "SEA", "90", "01"));
  EXPECT_EQ(disk.Bytes(kIndexFileName), after);

  // The next start loads the changed key.
  Log again(disk, kTestYear);
  EXPECT_EQ(again.index().at(4).key, key);
}

// A day stored while the start-up's sort is still owed goes where it would
// have gone after the sort: the sort runs first, then the insertion.
TEST(StoreLog, ADayStoredWhileTheSortIsOwedGoesWhereItWouldHave) {
  auto tiedLog = [] {
    FaultyFileSystem disk;
    Log log(disk, kTestYear);
    for (const char* location : {"LAKE", "RIVER", "LAKE", "POND", "LAKE", "LAKE"}) {
      log.StoreNewDay(SampleNewDay(location, "060189", 0, 0));
    }
    return disk;
  };
  FaultyFileSystem eagerDisk = tiedLog();
  FaultyFileSystem owedDisk = tiedLog();
  Log eager(eagerDisk, kTestYear);
  Log owed(owedDisk, kTestYear);
  eager.SortIndex();
  owed.SortIndexLater();
  eager.StoreNewDay(SampleNewDay("LAKE", "060189", 0, 0));
  owed.StoreNewDay(SampleNewDay("LAKE", "060189", 0, 0));
  EXPECT_FALSE(owed.IndexSortOwed());
  EXPECT_EQ(Order(owed.index()), Order(eager.index()));
  EXPECT_EQ(owedDisk.Bytes(kIndexFileName), eagerDisk.Bytes(kIndexFileName));
}

std::vector<DetailRecord> Lines(std::initializer_list<const char*> species) {
  std::vector<DetailRecord> lines;
  for (const char* name : species) {
    DetailRecord line;
    line.species = name;
    lines.push_back(line);
  }
  return lines;
}

template <class Chain>
std::vector<std::int32_t> Numbers(const Chain& chain) {
  std::vector<std::int32_t> numbers;
  for (const auto& link : chain) numbers.push_back(link.first);
  return numbers;
}

TEST(StoreLog, AddedLinesGoAtTheEndOfTheDaysOwnChain) {
  FaultyFileSystem disk = ThreeDayLog();
  Log log(disk, kTestYear);
  // Day 1 holds details 1 and 2, day 3 detail 3: the new lines are 4 and 5.
  EXPECT_EQ(log.AppendDetailLines(1, Lines({"NEW ONE", "NEW TWO"})), 4);
  const auto chain = log.DetailChain(log.Day(1)->firstDetail);
  EXPECT_EQ(Numbers(chain), (std::vector<std::int32_t>{1, 2, 4, 5}));
  for (const auto& [n, line] : chain) EXPECT_EQ(line.dayRecord, 1) << n;
  EXPECT_EQ(chain[3].second.species, FitText("NEW TWO", kSpeciesWidth));

  // Day 2 had no remarks: its day record now names the first new one.
  EXPECT_EQ(log.AppendRemarksLines(2, {"first", "second"}), 2);
  EXPECT_EQ(log.Day(2)->firstRemark, 2);
  EXPECT_EQ(Numbers(log.RemarksChain(2)), (std::vector<std::int32_t>{2, 3}));
  EXPECT_EQ(log.Day(2)->location, FitText("RIVER", kLocationWidth));  // the rest kept

  // No lines, or a day that is not stored: nothing is written.
  const std::vector<std::uint8_t> details = disk.Bytes(kDetailFileName);
  EXPECT_EQ(log.AppendDetailLines(1, {}), 0);
  EXPECT_EQ(log.AppendDetailLines(9, Lines({"LOST"})), 0);
  EXPECT_EQ(log.AppendRemarksLines(0, {"lost"}), 0);
  EXPECT_EQ(disk.Bytes(kDetailFileName), details);
  EXPECT_EQ(log.detailCount(), 5);
  EXPECT_EQ(log.remarksCount(), 3);
}

TEST(StoreLog, ACyclicChainEndsAtItsFirstRevisitAndTakesAdditions) {
  FaultyFileSystem disk;
  DayRecord day;
  day.location = "LAKE";
  day.firstDetail = 1;
  const DayImage dayImage = Encode(day);
  disk.Put(kDayFileName, {dayImage.begin(), dayImage.end()});
  // Details 1 -> 2 -> 1 at the front of a large file.
  std::vector<std::uint8_t> details(50000 * kDetailRecordLength, 0);
  for (std::int32_t n : {1, 2}) {
    DetailRecord line;
    line.dayRecord = 1;
    line.nextDetail = 3 - n;
    const DetailImage image = Encode(line);
    std::copy(image.begin(), image.end(), details.begin() + (n - 1) * kDetailRecordLength);
  }
  disk.Put(kDetailFileName, details);
  disk.Put(kRemarksFileName, {});
  disk.Put(kIndexFileName, {});
  Log log(disk, kTestYear);
  EXPECT_EQ(Numbers(log.DetailChain(1)), (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(log.AppendDetailLines(1, Lines({"NEW"})), 50001);
  EXPECT_EQ(Numbers(log.DetailChain(1)), (std::vector<std::int32_t>{1, 2, 50001}));
}

// A cut at any operation of an addition, by a failure or by a power loss
// after it, leaves every chain whole, each ending within its own day, with
// either all of an addition's lines or none.
TEST(StoreLog, ACutWhileAddingLeavesEveryChainWholeAndItsOwn) {
  const FaultyFileSystem start = ThreeDayLog();
  for (bool powerLoss : {false, true}) {
    for (long n = 1;; ++n) {
      SCOPED_TRACE((powerLoss ? "power loss after operation " : "failing operation ") +
                   std::to_string(n));
      FaultyFileSystem disk = start.Clone();
      bool finished = false;
      {
        Log log(disk, kTestYear);
        disk.FailOperation(n, EIO);
        try {
          log.AppendDetailLines(2, Lines({"A", "B"}));  // the day's first lines
          log.AppendDetailLines(1, Lines({"C", "D"}));
          log.AppendRemarksLines(3, {"E"});
          finished = true;
        } catch (const SystemError& e) {
          EXPECT_EQ(e.error(), EIO);
        }
        disk.FailOperation(0, 0);
      }
      if (powerLoss) disk.PowerFail();
      const auto lengths = CheckChains(disk);
      ASSERT_EQ(lengths.size(), 3u);
      EXPECT_TRUE(lengths[0].first == 2 || lengths[0].first == 4) << lengths[0].first;
      EXPECT_TRUE(lengths[1].first == 0 || lengths[1].first == 2) << lengths[1].first;
      EXPECT_TRUE(lengths[2].second == 0 || lengths[2].second == 1) << lengths[2].second;
      if (finished) {
        EXPECT_EQ(lengths[0].first, 4u);
        EXPECT_EQ(lengths[1].first, 2u);
        EXPECT_EQ(lengths[2].second, 1u);
        break;
      }
    }
  }
}

TEST(StoreLog, ANewLogSurvivesAPowerCutOnceItsFolderIsSynced) {
  FaultyFileSystem disk;
  {
    Log log(disk, kTestYear);
    EXPECT_TRUE(log.openedEmpty());
    log.StoreNewDay(SampleNewDay("LAKE", "010189", 1, 1));
  }
  EXPECT_EQ(disk.directorySyncs(), 1);
  disk.PowerFail();
  for (const char* name : kAllFiles) EXPECT_TRUE(disk.Exists(name)) << name;
  EXPECT_EQ(CheckChains(disk).size(), 1u);

  // A log whose files are all there syncs no folder.
  { Log log(disk, kTestYear); }
  EXPECT_EQ(disk.directorySyncs(), 1);
}

// Part of a log (a backup half copied) is refused, never completed: a file
// made for it would take record numbers the old days already link to. One
// line names every file missing; nothing is created or written.
TEST(StoreLog, PartOfALogIsRefusedNamingWhatIsMissingAndNothingIsCreated) {
  FaultyFileSystem whole;
  {
    Log log(whole, kTestYear);
    log.StoreNewDay(SampleNewDay("LAKE", "010189", 1, 1));
  }
  struct Case {
    std::vector<const char*> removed;
    const char* message;
  };
  const Case cases[] = {
      {{kDetailFileName, kRemarksFileName, kIndexFileName},
       "LUNKLDG.DTL, LUNKLDG.REM, LUNKLDG.IDX: no such files (not a complete log here)"},
      {{kRemarksFileName}, "LUNKLDG.REM: no such file (not a complete log here)"},
      {{kDayFileName}, "LUNKLDG.HDR: no such file (not a complete log here)"},
      {{kDayFileName, kIndexFileName},
       "LUNKLDG.HDR, LUNKLDG.IDX: no such files (not a complete log here)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    FaultyFileSystem partial = whole.Clone();
    for (const char* name : c.removed) partial.Remove(name);
    const long changes = partial.changes();
    const long syncs = partial.directorySyncs();
    for (LogAccess access : {LogAccess::OpenOrCreate, LogAccess::ReadOnly, LogAccess::Repair}) {
      try {
        Log log(partial, kTestYear, access);
        ADD_FAILURE() << "opened part of a log";
      } catch (const MissingLogFile& error) {
        EXPECT_STREQ(error.what(), c.message);
        EXPECT_EQ(error.names().size(), c.removed.size());
        EXPECT_FALSE(error.noLog());
      }
    }
    for (const char* name : c.removed) EXPECT_FALSE(partial.Exists(name)) << name;
    EXPECT_EQ(partial.changes(), changes);
    EXPECT_EQ(partial.directorySyncs(), syncs);
  }

  // None of the four: no log at all, which the program starts as a new one.
  FaultyFileSystem empty;
  try {
    LogFiles::OpenExisting(empty, LogAccess::ReadOnly);
    ADD_FAILURE() << "read a log that is not there";
  } catch (const MissingLogFile& error) {
    EXPECT_TRUE(error.noLog());
  }
  { Log log(empty, kTestYear); }
  for (const char* name : kAllFiles) EXPECT_TRUE(empty.Exists(name)) << name;
}

TEST(StoreLog, AStartThatFailsHalfWayLeavesTheFolderAsItWas) {
  // Opening a new log: 4 looks, the day file's creation (5) and lock (6), the
  // other three creations (7 to 9) and the folder's sync (10).
  // (Part of a log, a day file alone, is refused before any of them.)
  for (long n : {5, 7, 8, 9, 10}) {
    SCOPED_TRACE("failing operation " + std::to_string(n));
    FaultyFileSystem disk;
    disk.FailOperation(n, ENOSPC);
    EXPECT_THROW({ Log log(disk, kTestYear); }, SystemError);
    for (const char* name : kAllFiles) EXPECT_FALSE(disk.Exists(name)) << name;
  }

  // A folder in place of one file stops the start before anything is created.
  TempDir dir;
  fs::create_directory(dir.path() / kIndexFileName);
  PosixFileSystem files(dir.str());
  EXPECT_THROW({ Log log(files, kTestYear); }, SystemError);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(StoreLog, AMissingFileIsCreatedOnlyInTheLogsFolder) {
  TempDir dir, elsewhere;
  const fs::path target = elsewhere.path() / "detail-file";
  fs::create_symlink(target, dir.path() / kDetailFileName);
  PosixFileSystem files(dir.str());
  try {
    Log log(files, kTestYear);
    ADD_FAILURE() << "opened through a link to nothing";
  } catch (const SystemError& e) {
    EXPECT_EQ(std::string(e.what()), "LUNKLDG.DTL: a link to a file that does not exist");
  }
  EXPECT_FALSE(fs::exists(target));
  for (const char* name : kAllFiles) {
    EXPECT_EQ(fs::exists(fs::symlink_status(dir.path() / name)),
              name == std::string(kDetailFileName))
        << name;
  }

  // A link to a file that is there is used: a log may live on another disk.
  std::ofstream(target).close();
  for (const char* name : {kDayFileName, kRemarksFileName, kIndexFileName}) {
    std::ofstream(dir.path() / name).close();
  }
  {
    Log log(files, kTestYear);
    log.StoreNewDay(SampleNewDay("LAKE", "010189", 1, 0));
  }
  EXPECT_TRUE(fs::is_symlink(dir.path() / kDetailFileName));
  EXPECT_EQ(fs::file_size(target), kDetailRecordLength);
}

// A sparse file whose records reach the largest number a link can hold.
void SparseFile(const fs::path& path, std::uint64_t records, std::size_t length) {
  std::ofstream(path).close();
  fs::resize_file(path, records * length);
}

TEST(StoreLog, AFileWithNoRecordNumberLeftMakesTheLogFull) {
  constexpr std::uint64_t kLast = std::numeric_limits<std::int32_t>::max();
  for (const auto& [name, length] : {std::pair{kDetailFileName, kDetailRecordLength},
                                     std::pair{kRemarksFileName, kRemarksRecordLength}}) {
    TempDir dir;
    for (const char* empty : kAllFiles) std::ofstream(dir.path() / empty).close();
    SparseFile(dir.path() / name, kLast, length);
    PosixFileSystem files(dir.str());
    Log log(files, kTestYear);
    EXPECT_TRUE(log.Full()) << name;
    // Storing regardless is a failure to report, never an abort.
    EXPECT_THROW(log.StoreNewDay(SampleNewDay("LAKE", "010189", 0, 0)), SystemError);
    EXPECT_EQ(log.dayCount(), 0);
  }

  // One number left: a day needing two is refused whole; one needing one fits.
  TempDir dir;
  for (const char* empty : kAllFiles) std::ofstream(dir.path() / empty).close();
  SparseFile(dir.path() / kDetailFileName, kLast - 1, kDetailRecordLength);
  PosixFileSystem files(dir.str());
  Log log(files, kTestYear);
  EXPECT_FALSE(log.Full());
  try {
    log.StoreNewDay(SampleNewDay("LAKE", "010189", 2, 1));
    ADD_FAILURE() << "stored past the last record number";
  } catch (const SystemError& e) {
    EXPECT_EQ(std::string(e.what()), "LUNKLDG.DTL: no record numbers left");
  }
  EXPECT_EQ(log.dayCount() + log.indexCount() + log.remarksCount(), 0);
  EXPECT_EQ(fs::file_size(dir.path() / kDetailFileName), (kLast - 1) * kDetailRecordLength);
  EXPECT_EQ(log.StoreNewDay(SampleNewDay("LAKE", "010189", 1, 0)).dayRecord, 1);
  EXPECT_EQ(log.Day(1)->firstDetail, static_cast<std::int32_t>(kLast));
  EXPECT_TRUE(log.Full());
}

TEST(StoreLog, IndexPositionsOutsideTheIndexAreAProgrammersError) {
#ifdef NDEBUG
  GTEST_SKIP() << "assertions are off";
#else
  LocationIndex index(kTestYear);
  index.Append(LocationEntry{MakeIndexKey("LAKE", "89", "05"), 1});
  EXPECT_DEATH(index.at(0), "position");
  EXPECT_DEATH(index.at(2), "position");
#endif
}

}  // namespace
}  // namespace lunker

namespace lunker {
namespace {

// A power cut between a day's sync and its index entry's: the next start
// writes the missing entry, so the day typed to its end is found; a log whose
// gap is elsewhere is left as it is.
TEST(StoreLog, TheNextStartCompletesADayCutOffBeforeItsIndexEntry) {
  FaultyFileSystem disk;
  {
    Log log(disk, kTestYear);
    log.StoreNewDay(SampleNewDay("LAKE A", "061589", 1, 1));
    log.StoreNewDay(SampleNewDay("LAKE B", " 71589", 0, 0));
  }
  const std::vector<std::uint8_t> whole = disk.Bytes(kIndexFileName);
  std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + kIndexEntryLength);

  disk.Put(kIndexFileName, cut);
  {
    Log log(disk, kTestYear);
    EXPECT_EQ(log.indexCount(), 2);
    log.SortIndex();
    EXPECT_EQ(Order(log.index()).back(),
              (std::pair<std::int16_t, std::string>{2, FitText("LAKE B", 25) + "8907"}));
  }
  EXPECT_EQ(disk.Bytes(kIndexFileName), whole);

  // The first day's entry missing instead: nothing is guessed.
  std::vector<std::uint8_t> second(whole.begin() + kIndexEntryLength, whole.end());
  disk.Put(kIndexFileName, second);
  {
    Log log(disk, kTestYear);
    EXPECT_EQ(log.indexCount(), 1);
  }
  EXPECT_EQ(disk.Bytes(kIndexFileName), second);
}

}  // namespace
}  // namespace lunker
