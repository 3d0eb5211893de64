/*
 * Tests the check and the repair of a stored log by starting from a small sound log and damaging
 * it in known ways. LogRecords builds the records, a test alters them, and PutInto encodes them
 * into a FaultyFileSystem. Check and Repair each open the log afresh from there, so a check after
 * a repair judges what the repair left in the files. A table of DamageCase rows drives one
 * parameterised test; the tests after it cover unreached records, a missing file, failures in
 * mid-repair, interrupted stores and drafts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/system_error.h"
#include "store/draft.h"
#include "store/log.h"
#include "store/log_files.h"
#include "store/records.h"
#include "support/faulty_file_system.h"
#include "support/test_year.h"
#include "tools/check/check.h"

namespace lunker {
namespace {

// A small sound log as records: day 1 has details 1, 2 and remarks 1; day 2
// has no details and remarks 2, 3; day 3 has detail 3 and no remarks.
struct LogRecords {
  std::vector<DayRecord> days;
  std::vector<DetailRecord> details;
  std::vector<RemarksRecord> remarks;
  std::vector<IndexEntry> index;
  // Raw bytes that PutInto appends after the whole records, to leave a file ending in a partial
  // record.
  std::vector<std::uint8_t> extraRemarksBytes;
  std::vector<std::uint8_t> extraIndexBytes;

  // Links are record numbers counted from 1, and 0 ends a chain or says that a day has none.
  LogRecords() {
    auto day = [](const char* location, const char* date, std::int32_t detail,
                  std::int32_t remark) {
      DayRecord d;
      d.location = location;
      d.date = date;
      d.majorHi = " 930";
      d.firstDetail = detail;
      d.firstRemark = remark;
      return d;
    };
    days = {day("TOLEDO BEND", "062191", 1, 1), day("LAKE FORK", " 61591", 0, 2),
            day("TOLEDO BEND", "070291", 3, 0)};
    auto detail = [](const char* species, std::int32_t dayRecord, std::int32_t next) {
      DetailRecord r;
      r.species = species;
      r.time = 930;
      r.dayRecord = dayRecord;
      r.nextDetail = next;
      return r;
    };
    // Day 1's chain runs 1, 2, end; day 3's is record 3 alone. Each record also names its day,
    // which lets the check compare the chain that reaches a record with the day it claims.
    details = {detail("BASS", 1, 2), detail("CRAPPIE", 1, 0), detail("PERCH", 3, 0)};
    remarks = {{"windy", 1, 0}, {"slow", 2, 3}, {"then fast", 2, 0}};
    // The entries are derived from the days, so they agree with them until a test changes one
    // side. Record numbers are k + 1: days[0] is day 1.
    for (std::size_t k = 0; k < days.size(); ++k) {
      index.push_back(IndexEntryOf(days[k], static_cast<std::int32_t>(k + 1)));
    }
  }

  // The records' images lie end to end with no header, so record n starts at (n - 1) times the
  // record length.
  template <class Record>
  static std::vector<std::uint8_t> Bytes(const std::vector<Record>& records) {
    std::vector<std::uint8_t> bytes;
    for (const Record& r : records) {
      auto image = Encode(r);
      bytes.insert(bytes.end(), image.begin(), image.end());
    }
    return bytes;
  }

  // Writes all four files, so damage must be done to the records before this call. It leaves the
  // records as they are, and one LogRecords can fill several file systems.
  void PutInto(FaultyFileSystem& fs) const {
    fs.Put(kDayFileName, Bytes(days));
    fs.Put(kDetailFileName, Bytes(details));
    auto remarksBytes = Bytes(remarks);
    remarksBytes.insert(remarksBytes.end(), extraRemarksBytes.begin(), extraRemarksBytes.end());
    fs.Put(kRemarksFileName, remarksBytes);
    auto indexBytes = Bytes(index);
    indexBytes.insert(indexBytes.end(), extraIndexBytes.begin(), extraIndexBytes.end());
    fs.Put(kIndexFileName, indexBytes);
  }
};

CheckResult Check(FaultyFileSystem& fs) {
  LogFiles log = LogFiles::OpenExisting(fs, LogAccess::ReadOnly);
  return CheckLog(log);
}

// The findings RepairLog works from are taken on the same open log that it then changes, so
// nothing can come between the check and the repair.
std::vector<std::string> Repair(FaultyFileSystem& fs) {
  LogFiles log = LogFiles::OpenExisting(fs, LogAccess::Repair);
  return RepairLog(fs, log, CheckLog(log));
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// n counts from 1 and must name a whole record in the file, as the offset is not checked: record 2
// starts one record length in. The local copy of the bytes has to outlive the span that is decoded
// from it.
DetailRecord DetailIn(const FaultyFileSystem& fs, std::int32_t n) {
  auto bytes = fs.Bytes(kDetailFileName);
  return DecodeDetailRecord(std::span<const std::uint8_t, kDetailRecordLength>(
      bytes.data() + (n - 1) * kDetailRecordLength, kDetailRecordLength));
}

DayRecord DayIn(const FaultyFileSystem& fs, std::int32_t n) {
  auto bytes = fs.Bytes(kDayFileName);
  return DecodeDayRecord(std::span<const std::uint8_t, kDayRecordLength>(
      bytes.data() + (n - 1) * kDayRecordLength, kDayRecordLength));
}

RemarksRecord RemarkIn(const FaultyFileSystem& fs, std::int32_t n) {
  auto bytes = fs.Bytes(kRemarksFileName);
  return DecodeRemarksRecord(std::span<const std::uint8_t, kRemarksRecordLength>(
      bytes.data() + (n - 1) * kRemarksRecordLength, kRemarksRecordLength));
}

TEST(ToolsCheck, SmallLogIsSoundAndItsRepairChangesNoByte) {
  FaultyFileSystem fs;
  LogRecords().PutInto(fs);
  // Repair works on fs in place, so the comparison needs a copy taken beforehand.
  const FaultyFileSystem before = fs.Clone();

  const CheckResult result = Check(fs);
  EXPECT_TRUE(result.sound()) << Joined(result.problems);
  EXPECT_TRUE(result.notes.empty()) << Joined(result.notes);
  // An empty list of actions is the repair's way of saying it did nothing; the byte comparison
  // below holds it to that.
  EXPECT_TRUE(Repair(fs).empty());

  for (const char* name : {kDayFileName, kDetailFileName, kRemarksFileName, kIndexFileName}) {
    EXPECT_EQ(fs.Bytes(name), before.Bytes(name)) << name;
  }
  // A backup appears when the index is written anew, which a sound log must not cause.
  EXPECT_FALSE(fs.Exists(kIndexBackupName));
}

// One kind of damage each: what the check says, and what the repair leaves.
struct DamageCase {
  const char* name;
  // Applied to a fresh LogRecords before it is encoded, so no case sees another's damage.
  std::function<void(LogRecords&)> damage;
  std::vector<std::string> found;    // exactly the problem lines
  std::vector<std::string> actions;  // exactly what the repair says it did
  // Checks particular to the case, run after the general ones have found the repaired log sound.
  std::function<void(const FaultyFileSystem&)> repaired;
};

// GoogleTest finds this by its name and signature and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

class ToolsDamage : public ::testing::TestWithParam<DamageCase> {};

// Takes each case through check, repair and a second check. The problem and action lists are
// compared whole, so an extra line, a missing one or a different order fails as well.
TEST_P(ToolsDamage, IsFoundAndMended) {
  LogRecords records;
  GetParam().damage(records);
  FaultyFileSystem fs;
  records.PutInto(fs);

  EXPECT_EQ(Check(fs).problems, GetParam().found);
  // Taken after the check and before the repair, so every difference found below is the repair's
  // doing.
  const FaultyFileSystem before = fs.Clone();
  EXPECT_EQ(Repair(fs), GetParam().actions);
  // A record the repair names is one it changed, and one it changed is named.
  for (const char* name : {kDayFileName, kDetailFileName, kRemarksFileName}) {
    const std::vector<std::uint8_t> old = before.Bytes(name), now = fs.Bytes(name);
    const std::size_t length = name == kDayFileName      ? kDayRecordLength
                               : name == kDetailFileName ? kDetailRecordLength
                                                         : kRemarksRecordLength;
    const std::string word = name == kDayFileName      ? "day "
                             : name == kDetailFileName ? "detail record "
                                                       : "remarks record ";
    // Goes over the whole records of the old file only; a partial one at the end has no full image
    // to compare, and the case's own checks deal with it.
    for (std::size_t n = 1; n * length <= old.size(); ++n) {
      // A record past the new end counts as changed. Testing this first also keeps std::equal from
      // reading beyond now.
      const bool changed = n * length > now.size() ||
                           !std::equal(old.begin() + (n - 1) * length, old.begin() + n * length,
                                       now.begin() + (n - 1) * length);
      const bool named = std::any_of(GetParam().actions.begin(), GetParam().actions.end(),
                                     [&](const std::string& action) {
                                       // The colon ends the number, so a line about record 12 is
                                       // not taken for one about record 1. Position 0 makes the
                                       // match a prefix: "day 3: first detail link cleared" names
                                       // day 3, while a remarks line that mentions a day further
                                       // on does not.
                                       return action.rfind(word + std::to_string(n) + ":", 0) == 0;
                                     });
      EXPECT_EQ(changed, named) << name << " record " << n;
    }
  }
  const CheckResult after = Check(fs);
  EXPECT_TRUE(after.sound()) << Joined(after.problems);
  GetParam().repaired(fs);
  // Every day stays readable with its general section untouched.
  for (std::int32_t d = 1; d <= 3; ++d)
    EXPECT_EQ(DayIn(fs, d).location, FitText(records.days[d - 1].location, 25));
}

// The index the repair writes: one entry per day, in day order.
void IndexIsRebuilt(const FaultyFileSystem& fs) {
  // The expected bytes come from undamaged records, so this fits only cases that leave the day
  // file's contents alone.
  EXPECT_EQ(fs.Bytes(kIndexFileName), LogRecords::Bytes(LogRecords().index));
  EXPECT_TRUE(fs.Exists(kIndexBackupName));
  // The repair must not leave the name with .new behind once the index is in place.
  EXPECT_FALSE(fs.Exists(std::string(kIndexFileName) + ".new"));
}

const DamageCase kDamage[] = {
    {"PartialTrailingRecord",
     [](LogRecords& r) {
       // Three whole records of 83 bytes take 249 bytes; these four make 253, so record 4 has 4 of
       // its 83 bytes.
       r.extraRemarksBytes = {'t', 'o', 'r', 'n'};
     },
     {"LUNKLDG.REM: record 4 is partial (4 of 83 bytes)"},
     {"LUNKLDG.REM: partial record 4 cut off"},
     [](const FaultyFileSystem& fs) {
       // Cutting the tail gives back exactly the three whole records, and since the index was not
       // at fault it is neither rewritten nor backed up.
       EXPECT_EQ(fs.Bytes(kRemarksFileName), LogRecords::Bytes(LogRecords().remarks));
       EXPECT_FALSE(fs.Exists(kIndexBackupName));
     }},
    {"IndexEntryOutsideTheDayFile",
     [](LogRecords& r) { r.index[2].dayRecord = 9; },
     {"index entry 3: names day 9, outside the day file (3 days)", "day 3: no index entry"},
     {"LUNKLDG.IDX: written anew from the day file, 3 entries; the old one kept as "
      "LUNKLDG.IDX.bak"},
     IndexIsRebuilt},
    {"DayWithoutIndexEntry",
     [](LogRecords& r) { r.index.erase(r.index.begin() + 1); },
     {"day 2: no index entry"},
     {"LUNKLDG.IDX: written anew from the day file, 3 entries; the old one kept as "
      "LUNKLDG.IDX.bak"},
     IndexIsRebuilt},
    {"DayWithTwoIndexEntries",
     [](LogRecords& r) { r.index.push_back(r.index[0]); },
     {"day 1: 2 index entries (1 and 4)"},
     {"LUNKLDG.IDX: written anew from the day file, 3 entries; the old one kept as "
      "LUNKLDG.IDX.bak"},
     [](const FaultyFileSystem& fs) {
       IndexIsRebuilt(fs);
       // The old index had day 1 twice, four entries in all. The backup must keep all four, though
       // the new index has three.
       EXPECT_EQ(fs.Bytes(kIndexBackupName).size(), 4 * kIndexEntryLength);
     }},
    {"IndexKeyDiffersFromItsDay",
     [](LogRecords& r) {
       // Entry 2 differs in one field and entry 3 in two. The check reports by entry, so the three
       // differences make two lines, the second joining location and year.
       r.index[1].month = "07";
       r.index[2].location = "TOLEDO";
       r.index[2].year = "90";
     },
     {"index entry 2: month \"07\" differs from day 2's \"06\"",
      "index entry 3: location \"TOLEDO\" differs from day 3's \"TOLEDO BEND\", year \"90\" "
      "differs from day 3's \"91\""},
     {"LUNKLDG.IDX: written anew from the day file, 3 entries; the old one kept as "
      "LUNKLDG.IDX.bak"},
     IndexIsRebuilt},
    {"FirstLinkOutsideItsFile",
     [](LogRecords& r) { r.days[2].firstDetail = 99; },
     {"day 3: first detail link 99 is outside the detail file (3 records)"},
     {"day 3: first detail link cleared"},
     [](const FaultyFileSystem& fs) { EXPECT_EQ(DayIn(fs, 3).firstDetail, 0); }},
    {"NextLinkOutsideItsFile",
     [](LogRecords& r) { r.remarks[1].nextRemark = -4; },
     {"remarks record 2: next link -4 is outside the remarks file (3 records), in day 2's "
      "chain"},
     {"remarks record 2: next link cleared"},
     [](const FaultyFileSystem& fs) { EXPECT_EQ(RemarkIn(fs, 2).nextRemark, 0); }},
    {"Cycle",
     [](LogRecords& r) { r.details[1].nextDetail = 1; },
     {"detail record 2: next link 1 leads back into the chain (a cycle), in day 1's chain"},
     {"detail record 2: next link cleared"},
     [](const FaultyFileSystem& fs) {
       // The chain ran 1, 2, 1. Only the link that leads back is cleared, so both records stay
       // reachable from day 1.
       EXPECT_EQ(DetailIn(fs, 1).nextDetail, 2);
       EXPECT_EQ(DetailIn(fs, 2).nextDetail, 0);
     }},
    {"SelfCycle",
     [](LogRecords& r) { r.details[2].nextDetail = 3; },
     {"detail record 3: next link 3 leads back into the chain (a cycle), in day 3's chain"},
     {"detail record 3: next link cleared"},
     [](const FaultyFileSystem& fs) { EXPECT_EQ(DetailIn(fs, 3).nextDetail, 0); }},
    // Day 3's first link lands in day 1's lines: day 1, which they name, keeps them.
    {"RecordReachedFromTwoDays",
     [](LogRecords& r) { r.days[2].firstDetail = 2; },
     {"detail record 2: reached from days 1 and 3"},
     {"day 3: first detail link cleared"},
     [](const FaultyFileSystem& fs) {
       // Detail 2 names day 1, so day 3 loses its link and day 1's chain stays whole. Day 3's own
       // detail 3 is then reached by no chain, which still counts as sound.
       EXPECT_EQ(DayIn(fs, 3).firstDetail, 0);
       EXPECT_EQ(DetailIn(fs, 1).nextDetail, 2);
     }},
    // Day 1's last line links into day 3's: the named day wins over the earlier one.
    {"SharedTailStaysWithTheDayItNames",
     [](LogRecords& r) { r.details[1].nextDetail = 3; },
     {"detail record 3: reached from days 1 and 3"},
     {"detail record 2: next link cleared"},
     [](const FaultyFileSystem& fs) {
       // Detail 3 names day 3, so the cut falls on the link from detail 2 and day 3's first link
       // stays. Preferring the lower day number would have given the record to day 1.
       EXPECT_EQ(DetailIn(fs, 2).nextDetail, 0);
       EXPECT_EQ(DayIn(fs, 3).firstDetail, 3);
     }},
    {"RecordNamesAnotherDay",
     [](LogRecords& r) { r.remarks[0].dayRecord = 2; },
     {"remarks record 1: reached from day 1 but names day 2"},
     {"remarks record 1: day 2 changed to 1, the day that reaches it"},
     [](const FaultyFileSystem& fs) {
       // Just one chain reaches the record, so the chain is believed over the number in the
       // record, and the text must come through the change.
       EXPECT_EQ(RemarkIn(fs, 1).dayRecord, 1);
       EXPECT_EQ(RemarkIn(fs, 1).text.substr(0, 5), "windy");
     }},
    // The index is written anew: its partial record is not cut first, so the
    // backup keeps the old file byte for byte.
    {"DamagedIndexEndingInAPartialRecord",
     [](LogRecords& r) {
       // Two kinds of index damage at once: entry 3 names a day that is not there, and four bytes
       // of a fourth entry follow.
       r.index[2].dayRecord = 9;
       r.extraIndexBytes = {'p', 'a', 'r', 't'};
     },
     {"LUNKLDG.IDX: record 4 is partial (4 of 31 bytes)",
      "index entry 3: names day 9, outside the day file (3 days)", "day 3: no index entry"},
     {"LUNKLDG.IDX: written anew from the day file, 3 entries; the old one kept as "
      "LUNKLDG.IDX.bak"},
     [](const FaultyFileSystem& fs) {
       IndexIsRebuilt(fs);
       // Builds the damaged index a second time from fresh records, so the backup is compared with
       // what was put in and not with something read back after the repair.
       LogRecords old;
       old.index[2].dayRecord = 9;
       std::vector<std::uint8_t> bytes = LogRecords::Bytes(old.index);
       bytes.insert(bytes.end(), {'p', 'a', 'r', 't'});
       EXPECT_EQ(fs.Bytes(kIndexBackupName), bytes);
     }},
};

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, ToolsDamage, ::testing::ValuesIn(kDamage),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ToolsCheck, RecordsNoChainReachesAreCountedButAreNoDamage) {
  LogRecords records;
  // The copy becomes detail 4. It names day 1 and links on to detail 2, but no link leads to it,
  // so detail 2 is not counted as reached twice.
  records.details.push_back(records.details[0]);  // a day stored only in part
  // Names day 9, which does not exist. As no chain reaches the record, that is not a problem
  // either.
  records.remarks.push_back({"left over", 9, 0});
  FaultyFileSystem fs;
  records.PutInto(fs);

  const CheckResult result = Check(fs);
  EXPECT_TRUE(result.sound()) << Joined(result.problems);
  EXPECT_EQ(result.notes,
            (std::vector<std::string>{
                "1 detail record is reached by no chain (dead space, left as it is)",
                "1 remarks record is reached by no chain (dead space, left as it is)"}));
}

TEST(ToolsCheck, MissingFileIsNamedAndNothingIsCreated) {
  FaultyFileSystem fs;
  LogRecords().PutInto(fs);
  FaultyFileSystem partial;
  for (const char* name : {kDayFileName, kDetailFileName, kIndexFileName}) {
    // Copies three of the four files, leaving the remarks file as the one that must be named.
    partial.Put(name, fs.Bytes(name));
  }
  try {
    LogFiles log = LogFiles::OpenExisting(partial, LogAccess::ReadOnly);
    FAIL() << "opened a log without its remarks file";
  } catch (const MissingLogFile& error) {
    EXPECT_EQ(error.file(), kRemarksFileName);
  }
  // A failed open for reading must not leave an empty remarks file, which would hide the loss from
  // the next open.
  EXPECT_FALSE(partial.Exists(kRemarksFileName));
}

// A stop at any point of an index repair leaves an index file behind, old or
// new, and the days untouched.
TEST(ToolsCheck, IndexRepairStoppedAnywhereLeavesAnIndex) {
  LogRecords damaged;
  // The middle entry goes, not the last: a last day without its entry would be taken for an
  // interrupted store and completed, where this test needs the index written anew.
  damaged.index.erase(damaged.index.begin() + 1);
  FaultyFileSystem pristine;
  damaged.PutInto(pristine);
  const auto oldIndex = pristine.Bytes(kIndexFileName);
  const auto newIndex = LogRecords::Bytes(LogRecords().index);

  bool finished = false;
  // Each round starts from the same damaged log and fails a later operation, until a repair gets
  // through with no failure. The limit of 200 only stops the loop if that never happens, and the
  // last expectation then fails.
  for (long failAt = 1; !finished && failAt < 200; ++failAt) {
    FaultyFileSystem fs = pristine.Clone();
    LogFiles log = LogFiles::OpenExisting(fs, LogAccess::Repair);
    const CheckResult check = CheckLog(log);
    // Set after the open and the check, so that neither of them can meet the failure and it falls
    // in the repair.
    fs.FailOperation(failAt, EIO);
    try {
      RepairLog(fs, log, check);
      finished = true;
    } catch (const SystemError&) {
    }
    // Done after a finished repair too, so the new index has to survive a power cut as well as an
    // error.
    fs.PowerFail();
    const auto index = fs.Bytes(kIndexFileName);
    // Only the complete old or the complete new bytes will do; a half-written index or a missing
    // one fails.
    EXPECT_TRUE(index == oldIndex || index == newIndex) << "failing operation " << failAt;
    EXPECT_EQ(fs.Bytes(kDayFileName), pristine.Bytes(kDayFileName));
  }
  EXPECT_TRUE(finished);
}

// A partial record cut off stays cut off when the power fails right after
// the repair: the cut is synced before the repair goes on.
TEST(ToolsCheck, PartialRecordCutOffSurvivesAPowerCut) {
  LogRecords records;
  records.extraRemarksBytes = {'t', 'o', 'r', 'n'};
  FaultyFileSystem fs;
  records.PutInto(fs);
  // Without a reported action there would be no cut to test, so the test stops here.
  ASSERT_FALSE(Repair(fs).empty());
  fs.PowerFail();
  EXPECT_EQ(fs.Bytes(kRemarksFileName), LogRecords::Bytes(LogRecords().remarks));
  EXPECT_TRUE(Check(fs).sound());
}

// A stop after the last day's sync and before its index entry's: the check
// calls it no damage, and the repair completes it as the program's start does.
TEST(ToolsCheck, InterruptedStoreIsNoDamageAndIsCompletedAsAStartWould) {
  // Both rounds lack the last day's entry. The torn round adds three bytes of it, as if the write
  // had stopped part way: two whole entries of 31 bytes, then record 3 with 3 of 31.
  for (const bool torn : {false, true}) {
    SCOPED_TRACE(torn ? "with a torn index entry" : "without");
    LogRecords records;
    records.index.pop_back();
    if (torn) records.extraIndexBytes = {'T', 'O', 'L'};
    FaultyFileSystem fs;
    records.PutInto(fs);
    // Copied before the repair, so the repair and the program's own start each complete the same
    // interrupted store.
    FaultyFileSystem started = fs.Clone();

    const CheckResult result = Check(fs);
    EXPECT_EQ(result.interruptedDay, 3);
    EXPECT_EQ(result.notes, std::vector<std::string>{
                                "day 3: stored whole but not yet indexed (a store cut short); the "
                                "next start of the program completes it"});
    // The missing entry is a note in both rounds; the torn bytes alone count as a problem.
    if (torn) {
      EXPECT_EQ(result.problems,
                std::vector<std::string>{"LUNKLDG.IDX: record 3 is partial (3 of 31 bytes)"});
    } else {
      EXPECT_TRUE(result.sound()) << Joined(result.problems);
    }

    std::vector<std::string> expected;
    // The cut comes first, so that the whole entry 3 goes where the partial one began.
    if (torn) expected.push_back("LUNKLDG.IDX: partial record 3 cut off");
    expected.push_back("LUNKLDG.IDX: entry 3 written for day 3, completing its interrupted store");
    EXPECT_EQ(Repair(fs), expected);
    const CheckResult after = Check(fs);
    EXPECT_TRUE(after.sound()) << Joined(after.problems);
    EXPECT_TRUE(after.notes.empty()) << Joined(after.notes);
    EXPECT_EQ(fs.Bytes(kIndexFileName), LogRecords::Bytes(LogRecords().index));
    // The entry is added to the index in place, which needs no backup.
    EXPECT_FALSE(fs.Exists(kIndexBackupName));

    // The program's start leaves the same index.
    { Log log(started, kTestYear); }
    // The Log above is closed by the end of its block before its index is read.
    EXPECT_EQ(started.Bytes(kIndexFileName), fs.Bytes(kIndexFileName));
  }
}

// The check tells of a draft as the program will take it: offered when it
// reads whole against this log, set aside when it does not; never damage.
TEST(ToolsCheck, ADraftIsToldAsTheProgramWillTakeIt) {
  // One draft serves all cases: it is used whole, shortened, and encoded against other counts.
  NewDay typed;
  typed.day.location = "CADDO LAKE";
  typed.day.date = "080291";
  typed.details.resize(1);
  typed.details[0].species = "BASS";
  typed.remarks = {"foggy"};
  // The threes match the small log, which has three records in each file. The last case encodes a
  // 5 in their place and must be refused as not written for this log.
  const std::vector<std::uint8_t> whole = EncodeDraft(typed, {3, 3, 3});
  // Ten bytes off the end are enough for the draft not to read whole.
  const std::vector<std::uint8_t> cut(whole.begin(), whole.end() - 10);
  const std::string aside = "LUNKLDG.DFT: a day typed but not stored that cannot be read whole (";
  struct Case {
    const char* name;
    std::optional<std::vector<std::uint8_t>> draft;
    std::optional<std::string> note;
  };
  const Case cases[] = {
      {"none", std::nullopt, std::nullopt},
      {"whole", whole,
       "LUNKLDG.DFT: a day typed but not stored; the program offers it at its next start"},
      {"cut short", cut, aside + "cut short); the program sets it aside at its next start"},
      {"from a larger log", EncodeDraft(typed, {5, 3, 3}),
       aside + "it was not written for this log); the program sets it aside at its next start"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaultyFileSystem fs;
    LogRecords().PutInto(fs);
    // With no draft the file is not created at all, and the expected note is nullopt, not an empty
    // string.
    if (c.draft) fs.Put(kDraftFileName, *c.draft);
    LogFiles log = LogFiles::OpenExisting(fs, LogAccess::ReadOnly);
    EXPECT_EQ(DraftNote(fs, log), c.note);
    // Holds for the unreadable drafts too: a draft gets a note and never makes the log unsound.
    EXPECT_TRUE(CheckLog(log).sound());
  }
}

}  // namespace
}  // namespace lunker
