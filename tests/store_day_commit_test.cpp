// The one commit of new days with more lines than one piece of writes holds:
// a failure at any operation puts the files back byte for byte, a power cut at
// any operation leaves none of the days or all of them, and a commit dropped
// before it is made takes its lines back.

#include <errno.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/system_error.h"
#include "store/day_commit.h"
#include "store/log_files.h"
#include "support/faulty_file_system.h"
#include "support/new_day.h"
#include "support/test_year.h"

namespace lunker {
namespace {

const char* const kNames[] = {kDayFileName, kDetailFileName, kRemarksFileName, kIndexFileName};

// Enough catch lines for several pieces of the line stage (about 1 MiB each).
std::vector<NewDay> ManyDays() {
  std::vector<NewDay> days;
  for (int d = 0; d < 3000; ++d)
    days.push_back(SampleNewDay("LAKE " + std::to_string(d % 7), "061591", 3, 1));
  return days;
}

// A log of one day with a partial remarks record behind it.
FaultyFileSystem OneDayLog() {
  FaultyFileSystem fs;
  {
    LocationIndex index(kTestYear);
    LogFiles files = LogFiles::Open(fs, index);
    files.StoreNewDay(index, SampleNewDay("POND", "010189", 1, 1));
  }
  std::vector<std::uint8_t> remarks = fs.Bytes(kRemarksFileName);
  remarks.resize(remarks.size() + 5, 'x');
  fs.Put(kRemarksFileName, remarks);
  return fs;
}

std::int32_t Commit(FaultyFileSystem& fs, const std::vector<NewDay>& days) {
  LocationIndex index(kTestYear);
  LogFiles files = LogFiles::Open(fs, index);
  DayCommit commit(files);
  for (const NewDay& day : days) commit.Add(day);
  commit.Commit();
  return files.dayCount();
}

TEST(StoreDayCommit, AFailureAtAnyOperationPutsEveryFileBack) {
  const FaultyFileSystem clean = OneDayLog();
  const std::vector<NewDay> days = ManyDays();
  long operations = 0;
  {
    FaultyFileSystem fs = clean.Clone();
    const long before = fs.operations();
    EXPECT_EQ(Commit(fs, days), 3001);
    operations = fs.operations() - before;
  }
  for (long n = 1; n <= operations; ++n) {
    FaultyFileSystem fs = clean.Clone();
    fs.FailOperation(n, ENOSPC);
    EXPECT_THROW(Commit(fs, days), SystemError) << "operation " << n;
    for (const char* name : kNames)
      EXPECT_EQ(fs.Bytes(name), clean.Bytes(name)) << name << " after operation " << n;
  }
}

TEST(StoreDayCommit, APowerCutAtAnyOperationLeavesNoneOrAllOfTheDays) {
  const FaultyFileSystem clean = OneDayLog();
  const std::vector<NewDay> days = ManyDays();
  bool sawNone = false, sawAll = false;
  for (long n = 1;; ++n) {
    FaultyFileSystem fs = clean.Clone();
    fs.FailFrom(n, EIO);
    bool finished = true;
    try {
      Commit(fs, days);
    } catch (const SystemError&) {
      finished = false;
    }
    fs.PowerFail();
    fs.FailOperation(0, 0);
    LocationIndex index(kTestYear);
    LogFiles files = LogFiles::Open(fs, index);
    files.CompleteInterruptedStore(index);
    ASSERT_TRUE(files.dayCount() == 1 || files.dayCount() == 3001) << "cut at operation " << n;
    EXPECT_EQ(files.indexCount(), files.dayCount()) << "cut at operation " << n;
    if (files.dayCount() == 3001) {
      // The last day whole, its lines where its record says.
      const DayRecord last = *files.ReadDay(3001);
      EXPECT_EQ(files.DetailChain(last.firstDetail).size(), 3u) << "cut at operation " << n;
      EXPECT_EQ(files.RemarksChain(last.firstRemark).size(), 1u) << "cut at operation " << n;
    }
    sawNone = sawNone || files.dayCount() == 1;
    sawAll = sawAll || files.dayCount() == 3001;
    if (finished) break;
  }
  EXPECT_TRUE(sawNone);
  EXPECT_TRUE(sawAll);
}

TEST(StoreDayCommit, ACommitDroppedBeforeItIsMadeTakesItsLinesBack) {
  const FaultyFileSystem clean = OneDayLog();
  FaultyFileSystem fs = clean.Clone();
  {
    LocationIndex index(kTestYear);
    LogFiles files = LogFiles::Open(fs, index);
    DayCommit commit(files);
    for (const NewDay& day : ManyDays()) commit.Add(day);
    // Pieces of lines are on the disk by now, and nothing names them.
    EXPECT_GT(fs.Bytes(kDetailFileName).size(), clean.Bytes(kDetailFileName).size());
  }
  for (const char* name : kNames) EXPECT_EQ(fs.Bytes(name), clean.Bytes(name)) << name;
}

}  // namespace
}  // namespace lunker
