#include <errno.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/system_error.h"
#include "store/log_files.h"
#include "support/faulty_file_system.h"
#include "support/new_day.h"
#include "support/test_year.h"

namespace lunker {
namespace {

// Everything reachable from one index entry, as byte images.
struct StoredImages {
  DayImage day;
  std::vector<DetailImage> details;
  std::vector<RemarksImage> remarks;
  friend bool operator==(const StoredImages&, const StoredImages&) = default;
};

// Walks every day the index file reaches and checks that each link names a
// record that is there and belongs to that day.
std::vector<StoredImages> ReadConsistentLog(FaultyFileSystem& fs) {
  LocationIndex index(kTestYear);
  LogFiles files = LogFiles::Open(fs, index);
  std::vector<StoredImages> days;
  for (std::int32_t n = 1; n <= files.indexCount(); ++n) {
    IndexEntry entry = *files.ReadIndexEntry(n);
    std::int32_t d = entry.dayRecord;
    EXPECT_TRUE(files.HoldsDay(d)) << "index entry " << n << " names missing day " << d;
    if (!files.HoldsDay(d)) return days;
    DayRecord day = *files.ReadDay(d);
    StoredImages images{Encode(day), {}, {}};
    for (std::int32_t link = day.firstDetail, steps = 0; link != 0; ++steps) {
      auto line = files.ReadDetail(link);
      EXPECT_TRUE(line && line->dayRecord == d) << "day " << d << " detail link " << link;
      if (!line || steps > files.detailCount()) return days;
      images.details.push_back(Encode(*line));
      link = line->nextDetail;
    }
    for (std::int32_t link = day.firstRemark, steps = 0; link != 0; ++steps) {
      auto line = files.ReadRemark(link);
      EXPECT_TRUE(line && line->dayRecord == d) << "day " << d << " remarks link " << link;
      if (!line || steps > files.remarksCount()) return days;
      images.remarks.push_back(Encode(*line));
      link = line->nextRemark;
    }
    days.push_back(std::move(images));
  }
  return days;
}

// A log of two stored days, the starting point of every cut.
FaultyFileSystem TwoDayLog() {
  FaultyFileSystem fs;
  LocationIndex index(kTestYear);
  LogFiles files = LogFiles::Open(fs, index);
  files.StoreNewDay(index, SampleNewDay("LAKE", "010189", 2, 1));
  files.StoreNewDay(index, SampleNewDay("RIVER", " 5 789", 0, 3));
  return fs;
}

long OperationsToStore(const NewDay& day) {
  FaultyFileSystem fs = TwoDayLog();
  LocationIndex index(kTestYear);
  LogFiles files = LogFiles::Open(fs, index);
  long before = fs.operations();
  files.StoreNewDay(index, day);
  return fs.operations() - before;
}

enum class Cut { kFailure, kPowerLoss };

void CutEveryOperation(const NewDay& day, Cut cut, int error) {
  FaultyFileSystem start = TwoDayLog();
  const std::vector<StoredImages> before = ReadConsistentLog(start);
  ASSERT_EQ(before.size(), 2u);
  const long total = OperationsToStore(day);
  ASSERT_GT(total, 0);
  const std::set<std::string> names{kDayFileName, kDetailFileName, kRemarksFileName,
                                    kIndexFileName};

  for (long n = 1; n <= total; ++n) {
    SCOPED_TRACE("cut at operation " + std::to_string(n) + " of " + std::to_string(total));
    FaultyFileSystem fs = start.Clone();
    {
      LocationIndex index(kTestYear);
      LogFiles files = LogFiles::Open(fs, index);
      index.SortIndex();
      fs.FailOperation(n, error);
      try {
        files.StoreNewDay(index, day);
        ADD_FAILURE() << "no error reported";
      } catch (const SystemError& e) {
        EXPECT_EQ(e.error(), error);
        EXPECT_TRUE(names.count(e.file())) << e.what();
      }
      // The counts claim only whole records that reached the files.
      EXPECT_LE(files.dayCount() * kDayRecordLength, fs.Bytes(kDayFileName).size());
      EXPECT_LE(files.detailCount() * kDetailRecordLength, fs.Bytes(kDetailFileName).size());
      EXPECT_LE(files.remarksCount() * kRemarksRecordLength, fs.Bytes(kRemarksFileName).size());
      EXPECT_LE(files.indexCount() * kIndexEntryLength, fs.Bytes(kIndexFileName).size());
      if (cut == Cut::kFailure) {
        // A write cut short leaves no part of a record behind: every file
        // holds whole records only.
        EXPECT_EQ(fs.Bytes(kDayFileName).size() % kDayRecordLength, 0u);
        EXPECT_EQ(fs.Bytes(kDetailFileName).size() % kDetailRecordLength, 0u);
        EXPECT_EQ(fs.Bytes(kRemarksFileName).size() % kRemarksRecordLength, 0u);
        EXPECT_EQ(fs.Bytes(kIndexFileName).size() % kIndexEntryLength, 0u);
        // The same run can go on storing days over whatever was left half done.
        files.StoreNewDay(index, SampleNewDay("POND", "123199", 1, 1));
      }
    }
    if (cut == Cut::kPowerLoss) fs.PowerFail();

    std::vector<StoredImages> after = ReadConsistentLog(fs);
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    if (cut == Cut::kPowerLoss) {
      ASSERT_LE(after.size(), 3u);
      if (after.size() == 3) {  // the cut came after the index entry was durable
        EXPECT_EQ(after[2].details.size(), day.details.size());
        EXPECT_EQ(after[2].remarks.size(), day.remarks.size());
      }
      // A log recovered from the cut takes the next day normally.
      {
        LocationIndex index(kTestYear);
        LogFiles files = LogFiles::Open(fs, index);
        files.StoreNewDay(index, SampleNewDay("POND", "123199", 2, 2));
      }
      EXPECT_EQ(ReadConsistentLog(fs).size(), after.size() + 1);
    } else {
      // The day stored after the failure, behind the failed one when only the
      // last sync of its index entry failed.
      ASSERT_GE(after.size(), 3u);
      ASSERT_LE(after.size(), 4u);
      if (after.size() == 4) {
        EXPECT_EQ(after[2].details.size(), day.details.size());
      }
    }
  }
}

TEST(StoreCrash, FailedOperationLeavesTheLogConsistent) {
  CutEveryOperation(SampleNewDay("TOLEDO BEND", "062191", 3, 2), Cut::kFailure, EIO);
  CutEveryOperation(SampleNewDay("TOLEDO BEND", "062191", 3, 2), Cut::kFailure, ENOSPC);
}

TEST(StoreCrash, PowerLossAtAnyPointLeavesTheLogConsistent) {
  CutEveryOperation(SampleNewDay("TOLEDO BEND", "062191", 3, 2), Cut::kPowerLoss, EIO);
  CutEveryOperation(SampleNewDay("TOLEDO", " 1 291", 0, 1), Cut::kPowerLoss, EIO);
  CutEveryOperation(SampleNewDay("TOLEDO", " 1 291", 2, 0), Cut::kPowerLoss, EIO);
}

// Lines added to a stored day: a cut never leaves the old last line linked to
// a record that is not on the disk.
TEST(StoreCrash, PowerLossWhileAddingLinesKeepsTheChainWhole) {
  FaultyFileSystem start = TwoDayLog();
  std::vector<DetailRecord> lines(2);
  lines[0].species = "NEW ONE";
  lines[1].species = "NEW TWO";
  for (long n = 1;; ++n) {
    SCOPED_TRACE("cut at operation " + std::to_string(n));
    FaultyFileSystem fs = start.Clone();
    bool finished = false;
    {
      LocationIndex index(kTestYear);
      LogFiles files = LogFiles::Open(fs, index);
      fs.FailOperation(n, EIO);
      try {
        files.AppendDetailLines(1, 2, lines);
        files.AppendRemarksLines(1, 1, {"added"});
        finished = true;
      } catch (const SystemError&) {
      }
      fs.FailOperation(0, 0);
    }
    fs.PowerFail();
    std::vector<StoredImages> after = ReadConsistentLog(fs);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_TRUE(after[0].details.size() == 2 || after[0].details.size() == 4);
    EXPECT_TRUE(after[0].remarks.size() == 1 || after[0].remarks.size() == 2);
    if (finished) {
      EXPECT_EQ(after[0].details.size(), 4u);
      EXPECT_EQ(after[0].remarks.size(), 2u);
      break;
    }
  }
}

}  // namespace
}  // namespace lunker
