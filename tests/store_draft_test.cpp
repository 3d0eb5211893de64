// The draft of a day being typed: its bytes in the log's record layouts, what
// a reader refuses, and its replacement whole or not at all, whatever fails.

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "base/system_error.h"
#include "store/draft.h"
#include "store/log.h"
#include "support/day_typing.h"
#include "support/faulty_file_system.h"
#include "support/temp_dir.h"
#include "support/test_year.h"

namespace lunker {
namespace {

// The names a draft is written under are left out of this list, so a LogBytes comparison shows
// whether draft work touched the log itself, whatever became of the draft.
const char* const kLogFileNames[] = {kDayFileName, kDetailFileName, kRemarksFileName,
                                     kIndexFileName};

// Links and day numbers are not filled in here; EncodeDraft works them out from the counts it is
// given. Different counts of lines or another comment give different bytes, which is how the tests
// below tell one draft from another.
NewDay TypedDay(int details, int remarks, const std::string& comment = "good day") {
  NewDay day;
  day.day = ExpectedDay();
  day.day.comment = comment;
  for (int k = 0; k < details; ++k) {
    day.details.push_back(SampleDetail(static_cast<std::int16_t>(700 + k), "bass", 2));
  }
  for (int k = 0; k < remarks; ++k) day.remarks.push_back("remark " + std::to_string(k));
  return day;
}

// The records of a day as the store writes them: each at its full width.
std::vector<std::uint8_t> Images(const NewDay& day) { return EncodeDraft(day, {}); }

// Keyed by file name, so one comparison of two maps covers the four files and a mismatch shows
// which of them changed.
std::map<std::string, std::vector<std::uint8_t>> LogBytes(const FaultyFileSystem& fs) {
  std::map<std::string, std::vector<std::uint8_t>> bytes;
  for (const char* name : kLogFileNames) bytes[name] = fs.Bytes(name);
  return bytes;
}

// The counts are what the log already holds: 5 days, 10 catch lines and 20 remarks lines make the
// next free records 6, 11 and 21. With two catch lines and three remarks the day points at 11 and
// 21, the catch lines link 12 then 0, and the remarks link 22, 23, then 0.
TEST(Draft, HoldsTheDayInTheLogsOwnRecordsNumberedAtItsNextFreeOnes) {
  const DraftCounts counts{5, 10, 20};
  for (const auto& [details, remarks] :
       std::vector<std::pair<int, int>>{{0, 0}, {2, 0}, {0, 3}, {2, 3}}) {
    SCOPED_TRACE(std::to_string(details) + " catch lines, " + std::to_string(remarks) +
                 " remarks lines");
    const NewDay typed = TypedDay(details, remarks);
    const std::vector<std::uint8_t> bytes = EncodeDraft(typed, counts);
    // The records stand back to back with nothing before, between or after them, so the offsets
    // used below follow from the record lengths alone.
    ASSERT_EQ(bytes.size(),
              kDayRecordLength + details * kDetailRecordLength + remarks * kRemarksRecordLength);

    DayRecord day = typed.day;
    // Zero stands for no chain, so a day without catch lines must not point at record 11, which
    // some later day would fill.
    day.firstDetail = details ? 11 : 0;
    day.firstRemark = remarks ? 21 : 0;
    const DayImage dayImage = Encode(day);
    EXPECT_TRUE(std::equal(dayImage.begin(), dayImage.end(), bytes.begin()));
    for (int k = 0; k < details; ++k) {
      DetailRecord line = typed.details[k];
      line.dayRecord = 6;
      line.nextDetail = k + 1 < details ? 12 + k : 0;
      const DetailImage image = Encode(line);
      EXPECT_TRUE(std::equal(image.begin(), image.end(),
                             bytes.begin() + kDayRecordLength + k * kDetailRecordLength));
    }
    for (int k = 0; k < remarks; ++k) {
      const RemarksImage image =
          Encode(RemarksRecord{typed.remarks[k], 6, k + 1 < remarks ? 22 + k : 0});
      EXPECT_TRUE(std::equal(image.begin(), image.end(),
                             bytes.begin() + kDayRecordLength + details * kDetailRecordLength +
                                 k * kRemarksRecordLength));
    }

    const DraftReading reading = DecodeDraft(bytes, counts);
    ASSERT_EQ(reading.state, DraftReading::State::Whole) << reading.reason;
    // Both sides are encoded again with the same counts, so the comparison is of what was typed
    // and not of the record numbers.
    EXPECT_EQ(Images(reading.day), Images(typed));
    // The day's number is carried by its catch lines and remarks, not by the day record, so a
    // draft of a day alone reads back as 0.
    EXPECT_EQ(reading.dayRecord, details || remarks ? 6 : 0);
    EXPECT_EQ(reading.day.day.firstDetail, 0);  // the store gives the links
  }
}

TEST(Draft, ADraftCutShortAnywhereIsNeverReadAsADay) {
  const std::vector<std::uint8_t> bytes = EncodeDraft(TypedDay(2, 2), {3, 4, 5});
  // Some cuts fall exactly between two records, where the length looks right and the links must
  // tell: after the first remark, its link names record 7 but nothing follows. Size 0 counts too:
  // an empty draft is unreadable, not absent.
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + size);
    EXPECT_EQ(DecodeDraft(cut, {3, 4, 5}).state, DraftReading::State::Unreadable)
        << "cut to " << size << " bytes";
  }
}

TEST(Draft, DamageAndADraftOfAnotherLogAreRefused) {
  const DraftCounts counts{3, 4, 5};
  const std::vector<std::uint8_t> sound = EncodeDraft(TypedDay(2, 2), counts);
  struct Case {
    const char* what;
    std::size_t offset;
    std::uint8_t byte;
  };
  // Offsets of the first catch line and the first remark. The second depends on the draft having
  // two catch lines, so it must follow the TypedDay call above.
  const std::size_t detail = kDayRecordLength, remark = detail + 2 * kDetailRecordLength;
  const Case cases[] = {
      {"a reserved byte of the day", 113, 1},
      {"a byte in the location no key types", 3, 255},
      {"a tilde, which no field takes", 4, '~'},
      {"a letter in the date", 26, 'x'},
      {"a tendency other than + - or blank", 50, '*'},
      {"the first catch line's link past its neighbour", detail + 124, 9},
      {"a catch line naming another day", detail + 120, 2},
      {"a remarks line naming another day", remark + 75, 9},
      {"a reserved byte of a catch line", detail + 116, 7},
      {"the last remarks line linked on", remark + kRemarksRecordLength + 79, 8},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that a refusal comes from this one byte and not from an
    // earlier case's damage.
    std::vector<std::uint8_t> bytes = sound;
    bytes[c.offset] = c.byte;
    EXPECT_EQ(DecodeDraft(bytes, counts).state, DraftReading::State::Unreadable) << c.what;
  }
  std::vector<std::uint8_t> longer = sound;
  longer.push_back(0);
  EXPECT_EQ(DecodeDraft(longer, counts).state, DraftReading::State::Unreadable) << "a byte more";
  // Numbers beyond this log's next free ones: written for a larger log.
  for (const DraftCounts smaller : {DraftCounts{2, 4, 5}, {3, 3, 5}, {3, 4, 4}}) {
    // Each of the three has one count too small by one. With 2 days the next is day 3 but the
    // draft says 4; with 3 catch lines the next is 4 but its first is 5; with 4 remarks the next
    // is 5 but its first is 6.
    EXPECT_EQ(DecodeDraft(sound, smaller).state, DraftReading::State::Unreadable);
  }
  // A log that grew since (a day stored after "later") still reads it.
  EXPECT_EQ(DecodeDraft(sound, {9, 9, 9}).state, DraftReading::State::Whole);
}

// Letters beyond ASCII are typed as their code page 437 bytes, so a draft holds them.
TEST(Draft, LettersBeyondAsciiAreReadBack) {
  NewDay typed = TypedDay(1, 1, "caf\x82 au lait");
  typed.day.location = FitText("LAC L\x82MAN", kLocationWidth);
  // The literal is split because a hex escape takes in every hex digit after it: written in one
  // piece, the a of "and" would become part of the escape.
  typed.details[0].species = FitText(
      "\xA4"
      "and\xA3",
      kSpeciesWidth);
  typed.remarks[0] = "\xF8 and \xE1";
  const DraftReading reading = DecodeDraft(EncodeDraft(typed, {3, 4, 5}), {3, 4, 5});
  ASSERT_EQ(reading.state, DraftReading::State::Whole) << reading.reason;
  EXPECT_EQ(Images(reading.day), Images(typed));
}

// Every byte a field takes is read back, the first and the last of each run
// included (0x20, 0x7D, 0x80, 0xFE): in the day, a catch line and a remark,
// through the file as the program keeps it. Their neighbours no key types.
TEST(Draft, TheEdgesOfWhatAFieldTakesAreReadBackWhole) {
  // The three orders put different edge bytes first and last in a field, and the third also starts
  // with a blank, so trimming or an off-by-one at either end would show.
  for (const char* edges : {"\x80\xFE", "\xFE\x80", " }\x80\xFE"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(edges)));
    NewDay typed = TypedDay(2, 2, std::string("pike ") + edges);
    typed.day.location = FitText(std::string("LAC ") + edges, kLocationWidth);
    typed.day.sky = FitText(edges, kSkyWidth);
    typed.details[1].lure = FitText(std::string(edges) + " spoon", kLureWidth);
    typed.remarks[1] = std::string(edges) + " at dusk";
    const DraftReading decoded = DecodeDraft(EncodeDraft(typed, {3, 4, 5}), {3, 4, 5});
    ASSERT_EQ(decoded.state, DraftReading::State::Whole) << decoded.reason;
    EXPECT_EQ(Images(decoded.day), Images(typed));

    // The same day now goes through the file, in a log with no days, so the numbering differs from
    // the decoding above.
    FaultyFileSystem fs;
    Log log(fs, kTestYear);
    log.KeepDraft(typed);
    const DraftReading read = log.ReadDraft();
    ASSERT_EQ(read.state, DraftReading::State::Whole) << read.reason;
    EXPECT_EQ(Images(read.day), Images(typed));
  }
  const std::vector<std::uint8_t> sound = EncodeDraft(TypedDay(1, 1), {3, 4, 5});
  for (const std::uint8_t byte : {0x1F, 0x7F, 0xFF}) {
    // One offset in the day, one in the catch line and one in the text of the remark, which begins
    // right after the single catch line.
    for (const std::size_t offset : {std::size_t{3}, kDayRecordLength + 40,
                                     kDayRecordLength + kDetailRecordLength + 10}) {
      std::vector<std::uint8_t> bytes = sound;
      bytes[offset] = byte;
      EXPECT_EQ(DecodeDraft(bytes, {3, 4, 5}).state, DraftReading::State::Unreadable)
          << int(byte) << " at " << offset;
    }
  }
}

// A log of one stored day on the faulty disk, with the draft old already written.
struct DraftDisk {
  // A null old leaves the disk without a draft. The Log is local to the constructor, so it is
  // closed before a test clones the file system.
  explicit DraftDisk(const NewDay* old) {
    Log log(fs, kTestYear);
    StoreSampleDay(log, "OLD LAKE", "010189", {SampleDetail()}, {"old remark"});
    if (old) log.KeepDraft(*old);
  }
  FaultyFileSystem fs;
};

// Every operation of one draft write failed in turn, and the power cut at each:
// a start then finds the old draft or the new one, whole, and the four log
// files as they were.
TEST(Draft, AFailureOrAPowerCutAtAnyOperationLeavesTheOldDraftOrTheNewOneWhole) {
  const NewDay older = TypedDay(1, 0, "first");
  const NewDay newer = TypedDay(2, 1, "second");
  for (const NewDay* old : {static_cast<const NewDay*>(nullptr), &older}) {
    SCOPED_TRACE(old ? "replacing a draft" : "the first draft");
    const DraftDisk start(old);
    const auto logBefore = LogBytes(start.fs);

    long total = 0;
    {
      FaultyFileSystem fs = start.fs.Clone();
      Log log(fs, kTestYear);
      // Counted once the log is open, just as the faults below are set after opening, so operation
      // n means the same step of KeepDraft in both places.
      const long before = fs.operations();
      log.KeepDraft(newer);
      total = fs.operations() - before;
    }
    // Also guards the loops below, which would pass without testing anything if no operations were
    // counted.
    ASSERT_GE(total, 4);  // create, write, sync, rename

    for (const bool powerCut : {false, true}) {
      for (long n = 1; n <= total; ++n) {
        SCOPED_TRACE((powerCut ? "power cut at operation " : "failed operation ") +
                     std::to_string(n) + " of " + std::to_string(total));
        FaultyFileSystem fs = start.fs.Clone();
        {
          Log log(fs, kTestYear);
          if (powerCut) {
            fs.FailFrom(n, EIO);
          } else {
            fs.FailOperation(n, EIO);
          }
          // The Log goes out of scope with the fault still set, so after a power cut its closing
          // cannot reach the disk either.
          EXPECT_THROW(log.KeepDraft(newer), SystemError);
        }
        fs.FailOperation(0, 0);
        if (powerCut) fs.PowerFail();

        Log next(fs, kTestYear);  // the next start
        EXPECT_EQ(LogBytes(fs), logBefore);
        const DraftReading reading = next.ReadDraft();
        if (reading.state == DraftReading::State::Absent) {
          // No draft at all is acceptable just when there was none to begin with.
          EXPECT_FALSE(old) << "the old draft is gone";
        } else {
          ASSERT_EQ(reading.state, DraftReading::State::Whole) << reading.reason;
          const auto images = Images(reading.day);
          // The new draft is accepted although KeepDraft threw, since the failure may come after
          // the replacement has taken effect.
          EXPECT_TRUE((old && images == Images(*old)) || images == Images(newer));
        }
        // Whatever the cut left under the new file's name, the next write succeeds.
        next.KeepDraft(newer);
        EXPECT_EQ(Images(next.ReadDraft().day), Images(newer));
        EXPECT_FALSE(fs.Exists(kDraftNewName));
        EXPECT_EQ(LogBytes(fs), logBefore);
      }
    }
  }
}

TEST(Draft, ADraftAlreadyStoredWholeIsRemovedNotOfferedAgain) {
  // The second day has no catch lines or remarks, so its draft carries no day number to recognise
  // it by.
  for (const NewDay& typed : {TypedDay(2, 1), TypedDay(0, 0)}) {
    FaultyFileSystem fs;
    Log log(fs, kTestYear);
    StoreSampleDay(log, "OLD LAKE", "010189", {SampleDetail()}, {});
    log.KeepDraft(typed);
    log.StoreNewDay(typed);  // and the run stops before the draft goes
    EXPECT_EQ(log.ReadDraft().state, DraftReading::State::Absent);
    EXPECT_FALSE(fs.Exists(kDraftFileName));
  }
  // A different day stored meanwhile leaves the draft waiting.
  FaultyFileSystem fs;
  Log log(fs, kTestYear);
  log.KeepDraft(TypedDay(1, 1, "waiting"));
  // The stored day takes the very record numbers the draft was written for, and differs from it in
  // the comment alone, so matching numbers must not be enough to drop the draft.
  log.StoreNewDay(TypedDay(1, 1, "another"));
  EXPECT_EQ(log.ReadDraft().state, DraftReading::State::Whole);
}

TEST(Draft, IsWrittenOnlyInTheLogsFolderNeverThroughALink) {
  TempDir dir, elsewhere;
  const std::filesystem::path outside = elsewhere.path() / "precious";
  std::ofstream(outside) << "keep me";
  PosixFileSystem fs(dir.str());
  Log log(fs, kTestYear);
  // Links left where the new draft and the draft go: each is replaced, not followed.
  std::filesystem::create_symlink(outside, dir.path() / kDraftNewName);
  log.KeepDraft(TypedDay(1, 0));
  // The draft just written has to go first, because a link cannot be created over an existing
  // name.
  std::filesystem::remove(dir.path() / kDraftFileName);
  std::filesystem::create_symlink(outside, dir.path() / kDraftFileName);
  log.KeepDraft(TypedDay(1, 1));
  // symlink_status looks at the link itself. Asking about the path directly would follow a link to
  // the regular file outside and pass wrongly.
  EXPECT_TRUE(std::filesystem::is_regular_file(
      std::filesystem::symlink_status(dir.path() / kDraftFileName)));
  std::ifstream in(outside);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");
  EXPECT_EQ(Images(log.ReadDraft().day), Images(TypedDay(1, 1)));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / kDraftNewName));
}

TEST(Draft, SetAsideNamedByItsTimeAndNeverOverAnotherFile) {
  TempDir dir;
  PosixFileSystem fs(dir.str());
  const std::time_t written = 1700000000;
  // The expected name is built from local time, so the test holds in any time zone.
  struct tm local {};
  localtime_r(&written, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string expected = std::string("LUNKLDG.DFT.") + stamp;

  // Both rounds give the draft the same time. The first takes the plain name, so the second finds
  // it in use and gets -2.
  for (const std::string& name : {expected, expected + "-2"}) {
    std::ofstream(dir.path() / kDraftFileName) << "cut";
    const struct timespec times[2] = {{written, 0}, {written, 0}};
    // Set after the file is written and closed, since writing would move the modification time
    // again.
    ASSERT_EQ(utimensat(AT_FDCWD, (dir.path() / kDraftFileName).c_str(), times, 0), 0);
    EXPECT_EQ(SetDraftAside(fs), name);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / kDraftFileName));
  }
  EXPECT_TRUE(std::filesystem::exists(dir.path() / expected));
}

TEST(Draft, ALogThatCanOnlyBeReadHasNoneWrittenRemovedOrOffered) {
  FaultyFileSystem fs;
  {
    Log log(fs, kTestYear);
    log.KeepDraft(TypedDay(1, 0));
  }
  const std::vector<std::uint8_t> before = fs.Bytes(kDraftFileName);
  Log log(fs, kTestYear, LogAccess::ReadOnly);
  // Counted after opening, so it covers the calls below. It would also catch a rewrite with
  // identical bytes, which comparing the contents misses.
  const long changes = fs.changes();
  EXPECT_EQ(log.ReadDraft().state, DraftReading::State::Absent);
  EXPECT_FALSE(log.DraftWaiting());
  // On a read-only log this returns without an exception and without writing.
  log.KeepDraft(TypedDay(2, 2));
  EXPECT_FALSE(log.DropDraft());
  EXPECT_EQ(fs.changes(), changes);
  EXPECT_EQ(fs.Bytes(kDraftFileName), before);
}

}  // namespace
}  // namespace lunker
