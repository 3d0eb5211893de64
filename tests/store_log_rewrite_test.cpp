#include <errno.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "base/system_error.h"
#include "store/location_index.h"
#include "store/log_files.h"
#include "store/log_rewrite.h"
#include "support/faulty_file_system.h"
#include "support/log_builder.h"
#include "support/new_day.h"
#include "support/test_year.h"

namespace lunker {
namespace {

constexpr const char* kAside = "LUNKLDG.deleted-20260704-101500.csv";

using LogBytes = std::array<std::vector<std::uint8_t>, 4>;

LogBytes BytesOf(const FaultyFileSystem& fs) {
  LogBytes bytes;
  for (LogPart part : kLogParts) bytes[static_cast<std::size_t>(part)] = fs.Bytes(FileNameOf(part));
  return bytes;
}

// A log whose chains do not lie in order (lines added to an earlier day
// later), with ties in the index (two days of one place and month), dead
// space (a store given up half-way) and a partial record at the detail
// file's end.
FaultyFileSystem MendableLog() {
  FaultyFileSystem fs;
  LocationIndex index(kTestYear);
  LogFiles log = LogFiles::Open(fs, index);
  log.StoreNewDay(index, SampleNewDay("LAKE ERIE", " 5 726", 2, 1));
  log.StoreNewDay(index, SampleNewDay("TOLEDO BEND", " 6 126", 1, 2));
  log.StoreNewDay(index, SampleNewDay("LAKE ERIE", " 5 926", 0, 0));
  log.StoreNewDay(index, SampleNewDay("TOLEDO BEND", " 6 326", 3, 1));
  log.StoreNewDay(index, SampleNewDay("AMISTAD", "101225", 1, 0));
  // Day 1 gets a further line and remark at the ends of their files.
  log.AppendDetailLines(1, log.ReadDay(1)->firstDetail + 1, {Catch("PERCH", 4)});
  log.AppendRemarksLines(1, log.ReadDay(1)->firstRemark, {"an added remark"});
  // Lines of a day whose store stopped before its day record.
  fs.FailOperation(0, 0);
  std::vector<std::uint8_t> details = fs.Bytes(kDetailFileName);
  const DetailImage dead = Encode(Catch("DEAD", 1));
  details.insert(details.end(), dead.begin(), dead.end());
  details.insert(details.end(), {1, 2, 3});
  fs.Put(kDetailFileName, details);
  return fs;
}

// What a reader of the log sees of a day: every byte of its records but the links.
struct SeenDay {
  std::vector<std::uint8_t> day;
  std::vector<std::vector<std::uint8_t>> details, remarks;
  friend bool operator==(const SeenDay&, const SeenDay&) = default;
};

template <std::size_t N>
std::vector<std::uint8_t> WithoutLinks(const std::array<std::uint8_t, N>& image,
                                       std::size_t links) {
  return std::vector<std::uint8_t>(image.begin(),
                                   image.begin() + static_cast<std::ptrdiff_t>(links));
}

// The days in the order of the index file, the start-up sort's input.
std::vector<SeenDay> Listed(FaultyFileSystem& fs) {
  LocationIndex index(kTestYear);
  LogFiles log = LogFiles::Open(fs, index, LogAccess::ReadOnly);
  std::vector<SeenDay> days;
  for (int p = 1; p <= index.count(); ++p) {
    const DayRecord day = *log.ReadDay(index.at(p).dayRecord);
    SeenDay seen{WithoutLinks(Encode(day), 113), {}, {}};
    for (const auto& [n, line] : log.DetailChain(day.firstDetail))
      seen.details.push_back(WithoutLinks(Encode(line), 116));
    for (const auto& [n, line] : log.RemarksChain(day.firstRemark))
      seen.remarks.push_back(WithoutLinks(Encode(line), 75));
    days.push_back(std::move(seen));
  }
  return days;
}

RewritePlan DropPlan(std::vector<std::int32_t> drop) {
  RewritePlan plan;
  plan.drop = [drop](std::int32_t d) {
    return std::find(drop.begin(), drop.end(), d) != drop.end();
  };
  if (!drop.empty()) {
    plan.asideName = kAside;
    plan.begin = [](AsideSink& out) { out.Write("days\n"); };
    plan.aside = [](const LoggedDay& day, AsideSink& out) {
      out.Write(std::to_string(day.number) + " " + day.day.location + " " +
                std::to_string(day.lines.size()) + " " + std::to_string(day.remarks.size()) + "\n");
    };
  }
  return plan;
}

RewriteOutcome Rewrite(FaultyFileSystem& fs, const RewritePlan& plan) {
  return RewriteLog(fs, LogFiles::OpenExisting(fs, LogAccess::Repair), plan);
}

bool NothingNewBeside(const FaultyFileSystem& fs) {
  for (LogPart part : kLogParts) {
    if (fs.Exists(TemporaryNameOf(part))) return false;
  }
  return !fs.Exists(kAsideTemporaryName) && !fs.Exists(kRewriteRecordName) && !fs.Exists(kAside);
}

TEST(LogRewrite, DeletesDaysRenumberingWhatIsKeptAndIndexesItInTheOldOrder) {
  FaultyFileSystem fs = MendableLog();
  const std::vector<SeenDay> before = Listed(fs);
  std::vector<std::uint8_t> dropped;
  {
    LogFiles log = LogFiles::OpenExisting(fs, LogAccess::ReadOnly);
    dropped = WithoutLinks(Encode(*log.ReadDay(2)), 113);
  }
  const RewriteOutcome outcome = Rewrite(fs, DropPlan({2}));
  EXPECT_EQ(outcome.dropped, 1);
  EXPECT_EQ(outcome.days, 4);
  EXPECT_EQ(outcome.deadDetails, 1);

  // The old index without the day dropped, every other byte of each day kept.
  std::vector<SeenDay> expected;
  for (const SeenDay& day : before) {
    if (day.day != dropped) expected.push_back(day);
  }
  EXPECT_EQ(Listed(fs), expected);

  LocationIndex index(kTestYear);
  LogFiles log = LogFiles::Open(fs, index);
  EXPECT_EQ(log.dayCount(), 4);
  EXPECT_EQ(log.detailCount(), 2 + 1 + 0 + 3 + 1);
  EXPECT_EQ(log.remarksCount(), 2 + 0 + 1 + 0);
  EXPECT_EQ(log.TrailingBytes(LogPart::Detail), 0u);
  // The records kept in their files' order, linked to their new numbers:
  // day 1's line added later is still last in its file, and still its day's.
  EXPECT_EQ(log.ReadDay(1)->firstDetail, 1);
  EXPECT_EQ(log.ReadDetail(2)->nextDetail, 7);
  EXPECT_EQ(log.ReadDetail(7)->species.substr(0, 5), "PERCH");
  EXPECT_EQ(log.ReadDetail(7)->dayRecord, 1);
  EXPECT_EQ(log.ReadDetail(7)->nextDetail, 0);
  EXPECT_EQ(log.ReadDay(3)->firstDetail, 3);
  EXPECT_EQ(log.ReadDetail(3)->dayRecord, 3);
  EXPECT_EQ(log.ReadDay(4)->firstDetail, 6);
  EXPECT_EQ(log.ReadRemark(1)->nextRemark, 3);
  EXPECT_EQ(log.ReadRemark(3)->text.substr(0, 15), "an added remark");
  EXPECT_EQ(log.ReadDay(3)->firstRemark, 2);
  const std::vector<std::uint8_t> aside = fs.Bytes(kAside);
  EXPECT_EQ(std::string(aside.begin(), aside.end()), "days\n2 TOLEDO BEND               1 2\n");
  EXPECT_FALSE(fs.Exists(kRewriteRecordName));
  EXPECT_FALSE(fs.Exists(TemporaryNameOf(LogPart::Day)));
}

TEST(LogRewrite, CompactingALogWithoutDeadSpaceKeepsEveryByte) {
  FaultyFileSystem fs;
  {
    LocationIndex index(kTestYear);
    LogFiles log = LogFiles::Open(fs, index);
    log.StoreNewDay(index, SampleNewDay("LAKE ERIE", " 5 726", 2, 1));
    log.StoreNewDay(index, SampleNewDay("AMISTAD", " 5 826", 1, 1));
  }
  // An index month stored with a leading blank, as another encoder writes it.
  std::vector<std::uint8_t> index = fs.Bytes(kIndexFileName);
  index[27] = ' ';
  fs.Put(kIndexFileName, index);
  const LogBytes before = BytesOf(fs);
  Rewrite(fs, DropPlan({}));
  EXPECT_EQ(BytesOf(fs), before);
}

TEST(LogRewrite, RefusesADamagedLogAndLeavesNothingBehind) {
  FaultyFileSystem fs = MendableLog();
  // Day 4's chain leads back into itself.
  LogFiles log = LogFiles::OpenExisting(fs, LogAccess::Repair);
  DetailRecord last = *log.ReadDetail(log.ReadDay(4)->firstDetail + 2);
  last.nextDetail = log.ReadDay(4)->firstDetail;
  log.WriteDetail(log.ReadDay(4)->firstDetail + 2, last);
  const LogBytes before = BytesOf(fs);
  EXPECT_THROW(RewriteLog(fs, std::move(log), DropPlan({1})), DamagedLog);
  EXPECT_EQ(BytesOf(fs), before);
  EXPECT_TRUE(NothingNewBeside(fs));
}

TEST(LogRewrite, ACommitRecordNamesOnlyTheLogsOwnFiles) {
  const std::vector<std::pair<std::string, std::string>> names{{"LUNKLDG.HDR.new", "LUNKLDG.HDR"},
                                                               {"LUNKLDG.aside.new", kAside}};
  const std::string text = CommitRecordText(names);
  EXPECT_EQ(ParseCommitRecord(text), names);
  // Cut short, or changed by a byte.
  EXPECT_FALSE(ParseCommitRecord(text.substr(0, text.size() - 1)));
  std::string changed = text;
  changed[25] ^= 1;
  EXPECT_FALSE(ParseCommitRecord(changed));
  // Well formed, but renaming what a rewrite never writes.
  for (const auto& bad :
       std::vector<std::pair<std::string, std::string>>{{"LUNKLDG.HDR.new", "LUNKLDG.DTL"},
                                                        {"LUNKLDG.aside.new", "../elsewhere"},
                                                        {"LUNKLDG.aside.new", "LUNKLDG.IDX"},
                                                        {"notes.txt", "LUNKLDG.HDR"}}) {
    EXPECT_FALSE(ParseCommitRecord(CommitRecordText({bad}))) << bad.first << " " << bad.second;
  }
}

// A deletion and a compaction, cut by a failure and by a power cut at every
// operation, then opened: the log is exactly the old one or the new one, the
// deleted days' file whole whenever the log is the new one, and nothing of
// the other left beside it.
void WalkEveryOperation(const RewritePlan& plan, const char* what) {
  const FaultyFileSystem start = MendableLog();
  FaultyFileSystem clean = start.Clone();
  const long first = clean.operations();
  Rewrite(clean, plan);
  const long total = clean.operations() - first;
  ASSERT_GT(total, 30);
  const LogBytes oldLog = BytesOf(start), newLog = BytesOf(clean);
  const std::vector<std::uint8_t> aside = clean.Bytes(kAside);
  ASSERT_NE(oldLog, newLog);

  for (const bool power : {false, true}) {
    for (const int error : power ? std::vector<int>{EIO} : std::vector<int>{EIO, ENOSPC, EFBIG}) {
      for (long n = 1; n <= total; ++n) {
        SCOPED_TRACE(std::string(what) + (power ? ": power cut" : ": failed") + " at operation " +
                     std::to_string(n) + " of " + std::to_string(total) + ", errno " +
                     std::to_string(error));
        FaultyFileSystem fs = start.Clone();
        std::optional<LogFiles> log;
        log.emplace(LogFiles::OpenExisting(fs, LogAccess::Repair));
        if (power) {
          fs.FailFrom(n, error);
        } else {
          fs.FailOperation(n, error);
        }
        bool failed = false;
        try {
          RewriteLog(fs, std::move(*log), plan);
        } catch (const SystemError& e) {
          failed = true;
          if (!power) {
            EXPECT_EQ(e.error(), error) << e.what();
          }
        }
        log.reset();
        fs.FailOperation(0, 0);
        if (power) fs.PowerFail();
        // A failure the rewrite reports before its commit leaves the old log as it was.
        if (failed && !power && BytesOf(fs) == oldLog && !fs.Exists(kRewriteRecordName)) {
          EXPECT_TRUE(NothingNewBeside(fs));
        }
        {
          LocationIndex index(kTestYear);
          LogFiles reopened = LogFiles::Open(fs, index);
        }
        const LogBytes now = BytesOf(fs);
        EXPECT_TRUE(now == oldLog || now == newLog);
        if (now == newLog && !plan.asideName.empty()) {
          EXPECT_EQ(fs.Bytes(kAside), aside);
        }
        if (now == oldLog) {
          EXPECT_TRUE(NothingNewBeside(fs));
        }
        EXPECT_FALSE(fs.Exists(kRewriteRecordName));
        for (LogPart part : kLogParts) EXPECT_FALSE(fs.Exists(TemporaryNameOf(part)));
        if (!failed && !power) {
          EXPECT_EQ(now, newLog);
        }
      }
    }
  }
}

TEST(LogRewrite, ADeletionCutAtEveryOperationLeavesTheOldLogOrTheNewOne) {
  WalkEveryOperation(DropPlan({2, 4}), "deleting days 2 and 4");
}

TEST(LogRewrite, ACompactionCutAtEveryOperationLeavesTheOldLogOrTheNewOne) {
  WalkEveryOperation(DropPlan({}), "compacting");
}

// The log as a power cut during a deletion of day 2 leaves it, at the first
// operation where it is in the state wanted.
template <class Wanted>
FaultyFileSystem CutWhere(Wanted wanted) {
  const FaultyFileSystem start = MendableLog();
  for (long n = 1;; ++n) {
    FaultyFileSystem fs = start.Clone();
    fs.FailFrom(n, EIO);
    try {
      Rewrite(fs, DropPlan({2}));
      ADD_FAILURE() << "no such state";
      return fs;
    } catch (const SystemError&) {
    }
    fs.FailOperation(0, 0);
    fs.PowerFail();
    if (wanted(fs)) return fs;
  }
}

TEST(LogRewrite, ALogThatCanOnlyBeReadSaysSoAndReadsTheLogTheCommitChose) {
  const FaultyFileSystem old = MendableLog();
  FaultyFileSystem done = old.Clone();
  Rewrite(done, DropPlan({2}));

  // New files written, no commit yet: the old log is read.
  FaultyFileSystem uncommitted = CutWhere([](const FaultyFileSystem& fs) {
    return fs.Exists(TemporaryNameOf(LogPart::Index)) && !fs.Exists(kRewriteRecordName);
  });
  uncommitted.SetReadOnlyMedia(true);
  {
    LocationIndex index(kTestYear);
    LogFiles log = LogFiles::Open(uncommitted, index);
    EXPECT_TRUE(log.readOnly());
    EXPECT_EQ(log.rewriteState(), RewriteState::Uncommitted);
    EXPECT_EQ(log.dayCount(), 5);
  }
  // Committed, the day file already renamed: the new log is read, from the
  // new files where they are not renamed yet.
  FaultyFileSystem committed = CutWhere([](const FaultyFileSystem& fs) {
    return fs.Exists(kRewriteRecordName) && !fs.Exists(TemporaryNameOf(LogPart::Day)) &&
           fs.Exists(TemporaryNameOf(LogPart::Detail));
  });
  committed.SetReadOnlyMedia(true);
  {
    LocationIndex index(kTestYear);
    LogFiles log = LogFiles::Open(committed, index);
    EXPECT_EQ(log.rewriteState(), RewriteState::Committed);
    EXPECT_EQ(log.dayCount(), 4);
    EXPECT_EQ(log.Bytes(LogPart::Detail), done.Bytes(kDetailFileName));
    EXPECT_EQ(log.Bytes(LogPart::Index), done.Bytes(kIndexFileName));
  }
  EXPECT_NE(RewriteNote(RewriteState::Committed), "");
  // Once it may write, the open completes the rewrite and says so.
  committed.SetReadOnlyMedia(false);
  {
    LocationIndex index(kTestYear);
    LogFiles log = LogFiles::Open(committed, index);
    EXPECT_EQ(log.rewriteState(), RewriteState::RolledForward);
    EXPECT_FALSE(log.readOnly());
  }
  EXPECT_EQ(BytesOf(committed), BytesOf(done));
  EXPECT_EQ(committed.Bytes(kAside), done.Bytes(kAside));
}

}  // namespace
}  // namespace lunker
