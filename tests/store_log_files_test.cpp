/*
 * Exercises the on-disk fishing log, which is four files of fixed-size records for days, detail
 * lines, remarks lines and index entries, against real files in a temporary folder. A test lays
 * down raw bytes, encoded records or the foreign-log fixture, opens the log through LogFiles, then
 * checks record counts, decoded records, chains and the bytes left behind. Opening also loads the
 * index file into a LocationIndex that the caller owns. Record numbers start at 1 and a link of 0
 * ends a chain. The order matters: files must be in place before the open, and one instance must
 * be closed before the next can open.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/system_error.h"
#include "store/file_io.h"
#include "store/log_files.h"
#include "support/new_day.h"
#include "support/temp_dir.h"
#include "support/test_year.h"

namespace lunker {
namespace {

namespace fs = std::filesystem;

const char* const kAllFiles[] = {kDayFileName, kDetailFileName, kRemarksFileName, kIndexFileName};

// A temporary log folder together with what an open needs: the file system over it and the index
// to be filled. Tests put bytes in with Write, Append or FillInEmpty first, then call Open.
class LogDir {
 public:
  LogDir() : files(dir.str()) {}

  LogFiles Open() {
    LogFiles opened = LogFiles::Open(files, index);
    // The welcome is not shown here. Counting openedEmpty() stands in for it, so a test can tell
    // an open that found no days from one that did.
    if (opened.openedEmpty()) ++welcomes;
    return opened;
  }
  // Replaces the whole file, so an empty vector creates an empty file or cuts an existing one to
  // nothing.
  void Write(const char* name, const std::vector<std::uint8_t>& bytes) const {
    std::ofstream out(dir.path() / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  // Adds to the end and creates the file if needed, so the first record appended to a new file is
  // record 1.
  void Append(const char* name, std::span<const std::uint8_t> bytes) const {
    std::ofstream out(dir.path() / name, std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<std::uint8_t> Bytes(const char* name) const {
    std::ifstream in(dir.path() / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The files a test did not write, empty: a whole log around the ones it did.
  void FillInEmpty() const {
    for (const char* name : kAllFiles) {
      // Files that exist are left alone, so this must run after the test's own writes. Without it
      // the open would be refused, because some but not all of the four files count as an
      // incomplete log.
      if (!fs::exists(dir.path() / name)) Write(name, {});
    }
  }

  // Must stay ahead of files: members are initialised in declaration order and the constructor
  // builds files from dir.str(). Destruction runs in reverse, so the folder also outlives the file
  // system object.
  TempDir dir;
  PosixFileSystem files;
  LocationIndex index{kTestYear};
  int welcomes = 0;
};

std::vector<std::uint8_t> Zeros(std::size_t n) { return std::vector<std::uint8_t>(n, 0); }

TEST(StoreLogFiles, EmptyFolderGetsFourEmptyFilesAndTheWelcome) {
  LogDir log;
  // The umask can only be read by setting it, so a throwaway value goes in and the old one is put
  // back at once, before any file is created.
  mode_t mask = ::umask(022);
  ::umask(mask);
  LogFiles files = log.Open();
  EXPECT_EQ(log.welcomes, 1);
  EXPECT_EQ(files.dayCount() + files.detailCount() + files.remarksCount() + files.indexCount(), 0);
  EXPECT_EQ(log.index.count(), 0);
  EXPECT_FALSE(files.LogFull());
  for (const char* name : kAllFiles) {
    struct stat st {};
    ASSERT_EQ(::stat((log.dir.path() / name).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_size, 0) << name;
    // New files ask for 0644 and the process umask takes bits away. With a mask of 027, for
    // example, 0640 is expected.
    EXPECT_EQ(st.st_mode & 0777, 0644 & ~mask) << name;
  }
}

TEST(StoreLogFiles, CountsIgnoreTrailingPartialRecords) {
  // File sizes in bytes, then the whole records expected from them. A day or detail record takes
  // 128 bytes, a remarks record 83 and an index entry 31.
  struct Case {
    std::size_t day, detail, remarks, index;
    int dayCount, detailCount, remarksCount, indexCount, welcomes;
  };
  // The count is the size divided by the record size, rounded down. In the second case 300 / 128
  // gives 2 days, 255 / 128 gives 1 detail line, 248 / 83 gives 2 remarks and 30 / 31 gives no
  // index entry. In the third, 127 bytes fall one short of a day, so the welcome is due although
  // the other files hold records.
  for (const Case& c :
       {Case{3 * 128, 0, 0, 3 * 31, 3, 0, 0, 3, 0}, Case{300, 255, 83 * 2 + 82, 30, 2, 1, 2, 0, 0},
        Case{127, 128, 83, 2 * 31, 0, 1, 1, 2, 1}}) {
    LogDir log;
    log.Write(kDayFileName, Zeros(c.day));
    log.Write(kDetailFileName, Zeros(c.detail));
    log.Write(kRemarksFileName, Zeros(c.remarks));
    log.Write(kIndexFileName, Zeros(c.index));
    LogFiles files = log.Open();
    EXPECT_EQ(files.dayCount(), c.dayCount) << c.day;
    EXPECT_EQ(files.detailCount(), c.detailCount) << c.detail;
    EXPECT_EQ(files.remarksCount(), c.remarksCount) << c.remarks;
    EXPECT_EQ(files.indexCount(), c.indexCount) << c.index;
    // An empty day file still shows the welcome and still loads the index.
    EXPECT_EQ(log.welcomes, c.welcomes);
    EXPECT_EQ(log.index.count(), c.indexCount);
  }
}

TEST(StoreLogFiles, ForeignLogLoadsInFileOrderWithItsChains) {
  LogDir log;
  // The fixture is copied, so tests that store days or resize files never touch the original.
  log.dir.CopyFrom(fs::path(LUNKER_FIXTURES) / "foreign-log");
  LogFiles files = log.Open();
  EXPECT_EQ(log.welcomes, 0);
  EXPECT_EQ(files.dayCount(), 4);
  EXPECT_EQ(files.detailCount(), 6);
  EXPECT_EQ(files.remarksCount(), 4);  // the torn trailing bytes are not a record
  EXPECT_EQ(files.indexCount(), 4);
  ASSERT_EQ(log.index.count(), 4);
  // A key's text is the location padded to 25 characters, then the two-digit year and two-digit
  // month.
  const std::string tb = FitText("TOLEDO BEND", 25);
  EXPECT_EQ(log.index.at(1).key.Text(), tb + "9106");
  EXPECT_EQ(log.index.at(2).key.Text(), tb + "9106");  // month stored as " 6"
  EXPECT_EQ(log.index.at(2).dayRecord, 2);
  // Only the key in memory turns the blank in " 6" into a zero. The entry read from the file keeps
  // the month as it was stored.
  EXPECT_EQ(files.ReadIndexEntry(2)->month, " 6");

  log.index.SortIndex();
  // Padding decides this order: after "TOLEDO" comes a blank, which sorts before the "B" of
  // "TOLEDO BEND" once both reach the eighth character.
  EXPECT_EQ(log.index.at(1).key.Text(), FitText("LAKE O THE PINES", 25) + "9012");
  EXPECT_EQ(log.index.at(2).key.Text(), FitText("TOLEDO", 25) + "9101");
  EXPECT_EQ(log.index.at(3).key.Text(), tb + "9106");
  EXPECT_EQ(log.index.at(4).key.Text(), tb + "9106");
  // The start-up sort of a fresh run leaves the two TOLEDO BEND days as 1, 2.
  std::vector<std::int16_t> order;
  for (int p = 1; p <= log.index.count(); ++p) order.push_back(log.index.at(p).dayRecord);
  EXPECT_EQ(order, (std::vector<std::int16_t>{3, 4, 1, 2}));

  std::vector<std::int32_t> numbers;
  std::vector<std::int16_t> quantities;
  // A chain walk yields pairs of record number and decoded record. Day 1 runs 1, 2, 6, so its
  // lines are not next to each other in the file and must be found through the links.
  for (const auto& [n, line] : files.DetailChain(files.ReadDay(1)->firstDetail)) {
    numbers.push_back(n);
    quantities.push_back(line.quantity);
  }
  EXPECT_EQ(numbers, (std::vector<std::int32_t>{1, 2, 6}));
  EXPECT_EQ(quantities, (std::vector<std::int16_t>{4, 1, 2}));
  numbers.clear();
  for (const auto& [n, line] : files.RemarksChain(files.ReadDay(1)->firstRemark)) {
    numbers.push_back(n);
  }
  EXPECT_EQ(numbers, (std::vector<std::int32_t>{1, 2, 4}));
  auto third = files.DetailChain(files.ReadDay(3)->firstDetail);
  ASSERT_EQ(third.size(), 1u);
  EXPECT_EQ(third[0].second.time, 2405);
  EXPECT_EQ(third[0].second.quantity, 22);
  // Days 2 and 4 hold 0 as first remark, and day 2 also as first detail. A walk that starts at 0
  // returns nothing.
  EXPECT_TRUE(files.DetailChain(files.ReadDay(2)->firstDetail).empty());
  EXPECT_TRUE(files.RemarksChain(files.ReadDay(2)->firstRemark).empty());
  EXPECT_TRUE(files.RemarksChain(files.ReadDay(4)->firstRemark).empty());
  numbers.clear();
  for (const auto& [n, line] : files.DetailChain(files.ReadDay(4)->firstDetail)) {
    numbers.push_back(n);
  }
  EXPECT_EQ(numbers, (std::vector<std::int32_t>{4, 5}));
}

// Every field the foreign log's description names, read through the open log.
TEST(StoreLogFiles, ForeignLogDecodesEveryDescribedField) {
  LogDir log;
  log.dir.CopyFrom(fs::path(LUNKER_FIXTURES) / "foreign-log");
  LogFiles files = log.Open();
  // Text fields come back at their full width with trailing blanks, so expected values have to be
  // padded the same way.
  auto text = [](const char* s, std::size_t width) { return FitText(s, width); };

  DayRecord d1 = *files.ReadDay(1);
  EXPECT_EQ(d1.location, text("TOLEDO BEND", 25));
  EXPECT_EQ(d1.date, "062191");
  EXPECT_EQ(d1.airTemp, 88);
  EXPECT_EQ(d1.sky, text("hazy", 15));
  EXPECT_EQ(d1.barometer, 2995);
  EXPECT_EQ(d1.baroTrend, '-');
  EXPECT_EQ(d1.windDirection, "SE");
  EXPECT_EQ(d1.windVelocity, " 5");
  EXPECT_EQ(d1.waterTemp, "84");
  EXPECT_EQ(d1.waterLevel, -3);
  EXPECT_EQ(d1.levelTrend, '-');
  EXPECT_EQ(d1.waterColor, text("green", 10));
  EXPECT_EQ(d1.majorHi, "1130");
  EXPECT_EQ(d1.majorLo, " 5  ");
  EXPECT_EQ(d1.minorHi, "2410");
  EXPECT_EQ(d1.minorLo, "    ");
  EXPECT_EQ(d1.moon, "fq");
  EXPECT_EQ(d1.comment, text("topwater at dawn", 25));
  EXPECT_EQ(d1.firstDetail, 1);
  EXPECT_EQ(d1.firstRemark, 1);

  DayRecord d2 = *files.ReadDay(2);
  EXPECT_EQ(d2.location, text("TOLEDO BEND", 25));
  // Dates are month, day, year in two characters each, and a leading blank is kept as stored. This
  // one is month " 6", day "15", year "91".
  EXPECT_EQ(d2.date, " 61591");
  // Number fields left blank in a record decode as 0, and the trend characters below stay a blank.
  EXPECT_EQ(d2.airTemp, 0);
  EXPECT_EQ(d2.barometer, 0);
  EXPECT_EQ(d2.waterLevel, 0);
  EXPECT_EQ(d2.baroTrend, ' ');
  EXPECT_EQ(d2.levelTrend, ' ');
  for (const std::string* field :
       {&d2.sky, &d2.windDirection, &d2.windVelocity, &d2.waterTemp, &d2.waterColor, &d2.majorHi,
        &d2.majorLo, &d2.minorHi, &d2.minorLo, &d2.moon, &d2.comment}) {
    // The expected blanks take their length from the field itself, so this checks the content and
    // not the width.
    EXPECT_EQ(*field, std::string(field->size(), ' '));
  }
  EXPECT_EQ(d2.firstDetail, 0);
  EXPECT_EQ(d2.firstRemark, 0);

  DayRecord d3 = *files.ReadDay(3);
  EXPECT_EQ(d3.location, text("LAKE O THE PINES", 25));
  EXPECT_EQ(d3.date, "123190");
  EXPECT_EQ(d3.airTemp, -7);
  EXPECT_EQ(d3.barometer, 3050);
  EXPECT_EQ(d3.baroTrend, '+');
  EXPECT_EQ(d3.waterLevel, 12);
  EXPECT_EQ(d3.levelTrend, '+');
  EXPECT_EQ(d3.majorHi, " 7 5");
  EXPECT_EQ(d3.firstDetail, 3);
  EXPECT_EQ(d3.firstRemark, 3);

  DayRecord d4 = *files.ReadDay(4);
  EXPECT_EQ(d4.location, text("TOLEDO", 25));
  EXPECT_EQ(d4.date, " 1 291");
  EXPECT_EQ(d4.firstDetail, 4);
  EXPECT_EQ(d4.firstRemark, 0);

  struct Line {
    std::int32_t n;
    const char* species;
    std::int16_t time, quantity;
    std::int32_t dayRecord, nextDetail;
  };
  // The links form three chains: 1 to 2 to 6 for day 1, record 3 alone for day 3, and 4 to 5 for
  // day 4. Species keep their stored upper and lower case, and the time 2405 comes back unchanged
  // although it is past 2359.
  for (const Line& want : {Line{1, "Bass", 545, 4, 1, 2}, Line{2, "BASS", 1315, 1, 1, 6},
                           Line{3, "crappie", 2405, 22, 3, 0}, Line{4, "", 0, 0, 4, 5},
                           Line{5, "white bass", 1200, 10, 4, 0}, Line{6, "bass", 1950, 2, 1, 0}}) {
    DetailRecord line = *files.ReadDetail(want.n);
    EXPECT_EQ(line.species, text(want.species, 10)) << want.n;
    EXPECT_EQ(line.time, want.time) << want.n;
    EXPECT_EQ(line.quantity, want.quantity) << want.n;
    EXPECT_EQ(line.dayRecord, want.dayRecord) << want.n;
    EXPECT_EQ(line.nextDetail, want.nextDetail) << want.n;
  }
  DetailRecord first = *files.ReadDetail(1);
  EXPECT_EQ(first.area, text("pirates cove", 30));
  EXPECT_EQ(first.fishSize, text("2lb", 5));
  EXPECT_EQ(first.method, text("topwater", 15));
  EXPECT_EQ(first.depth, 2);
  EXPECT_EQ(first.tackle, text("baitcast", 15));
  EXPECT_EQ(first.lure, text("buzzbait", 15));
  EXPECT_EQ(first.lureColor, text("white", 15));
  EXPECT_EQ(first.lureSize, text("3/8", 5));
  DetailRecord blank = *files.ReadDetail(4);  // an entirely blank line
  for (const std::string* field : {&blank.area, &blank.fishSize, &blank.method, &blank.tackle,
                                   &blank.lure, &blank.lureColor, &blank.lureSize}) {
    // The blank line still belongs to day 4 and links on to record 5, so blank text does not mean
    // an unused record.
    EXPECT_EQ(*field, std::string(field->size(), ' '));
  }
  EXPECT_EQ(blank.depth, 0);

  RemarksRecord slow = *files.ReadRemark(3);
  EXPECT_EQ(slow.text, text("Slow.", 75));
  EXPECT_EQ(slow.dayRecord, 3);
  EXPECT_EQ(slow.nextRemark, 0);
  EXPECT_EQ(files.ReadRemark(2)->text, text("up. Big one came off the brush pile in 11 ft.", 75));
  EXPECT_EQ(files.ReadRemark(4)->dayRecord, 1);

  // The index file in storage order, months as stored.
  struct Entry {
    const char* location;
    const char* year;
    const char* month;
    std::int16_t dayRecord;
  };
  std::int32_t n = 1;
  // The position in this list is the record number, which n follows from 1. These months come from
  // the index file alone: day 4 has " 1" in its date but "01" here.
  for (const Entry& want :
       {Entry{"TOLEDO BEND", "91", "06", 1}, Entry{"TOLEDO BEND", "91", " 6", 2},
        Entry{"LAKE O THE PINES", "90", "12", 3}, Entry{"TOLEDO", "91", "01", 4}}) {
    IndexEntry entry = *files.ReadIndexEntry(n);
    EXPECT_EQ(entry.location, text(want.location, 25)) << n;
    EXPECT_EQ(entry.year, want.year) << n;
    EXPECT_EQ(entry.month, want.month) << n;
    EXPECT_EQ(entry.dayRecord, want.dayRecord) << n;
    ++n;
  }
}

TEST(StoreLogFiles, RecordNumbersOutsideTheFileReadAsNoRecord) {
  LogDir log;
  log.dir.CopyFrom(fs::path(LUNKER_FIXTURES) / "foreign-log");
  LogFiles files = log.Open();
  // With four days, remarks and index entries, 5 is the first number past the end. 1 << 30 times
  // 128 bytes would wrap to 0 in 32 bits and land on the first record, so the number itself has to
  // be checked against the count.
  for (std::int32_t n : {0, -1, 5, 1 << 30}) {
    EXPECT_FALSE(files.ReadDay(n)) << n;
    EXPECT_FALSE(files.ReadRemark(n)) << n;
    EXPECT_FALSE(files.ReadIndexEntry(n)) << n;
  }
  EXPECT_TRUE(files.ReadDetail(6));
  EXPECT_FALSE(files.ReadDetail(7));
  // Rewriting a record that is not there is a programmer's error.
  EXPECT_DEBUG_DEATH(files.WriteDay(5, DayRecord{}), "Existing");
  // When NDEBUG is defined, EXPECT_DEBUG_DEATH simply runs its statement in this process. The size
  // check therefore also requires that WriteDay adds no fifth record in such a build.
  EXPECT_EQ(log.Bytes(kDayFileName).size(), 4u * 128);
  EXPECT_TRUE(files.HoldsDay(4));
  EXPECT_FALSE(files.HoldsDay(5));
  EXPECT_FALSE(files.HoldsDay(0));
}

TEST(StoreLogFiles, BrokenAndCyclicChainsEnd) {
  LogDir log;
  // Detail 1 -> 2 -> 1 (a cycle), 3 -> 3 (a loop on itself), 4 -> 99 (outside).
  for (std::int32_t next : {2, 1, 3, 99}) {
    DetailRecord line;
    line.dayRecord = 1;
    line.nextDetail = next;
    log.Append(kDetailFileName, Encode(line));
    // The remarks get the same links as the details, so both walks meet the same cycle, self-loop
    // and outside link.
    log.Append(kRemarksFileName, Encode(RemarksRecord{"x", 1, next}));
  }
  log.FillInEmpty();
  LogFiles files = log.Open();
  // A walk ends at the first record it has already visited.
  EXPECT_EQ(files.DetailChain(1).size(), 2u);
  EXPECT_EQ(files.RemarksChain(1).size(), 2u);
  EXPECT_EQ(files.DetailChain(3).size(), 1u);
  // Record 4 itself is returned, and its link to 99 ends the walk because only four records exist.
  EXPECT_EQ(files.DetailChain(4).size(), 1u);
  EXPECT_EQ(files.RemarksChain(-5).size(), 0u);
}

TEST(StoreLogFiles, IndexEntriesOfMissingDaysLoadAndCanBeTold) {
  LogDir log;
  // Two day records exist, so of the entries below only the one for day 2 points at a real day. 9
  // is past the end and -3 is below the first number.
  log.Write(kDayFileName, Zeros(2 * 128));
  log.Append(kIndexFileName, Encode(IndexEntry{"LAKE", "89", "05", 2}));
  log.Append(kIndexFileName, Encode(IndexEntry{"LAKE", "89", "05", 9}));
  log.Append(kIndexFileName, Encode(IndexEntry{"LAKE", "89", "05", -3}));
  log.FillInEmpty();
  LogFiles files = log.Open();
  // Loading keeps entries whose day is absent. Callers have to ask HoldsDay before they follow a
  // day number taken from the index.
  ASSERT_EQ(log.index.count(), 3);
  EXPECT_TRUE(files.HoldsDay(log.index.at(1).dayRecord));
  EXPECT_FALSE(files.HoldsDay(log.index.at(2).dayRecord));
  EXPECT_FALSE(files.HoldsDay(log.index.at(3).dayRecord));
}

TEST(StoreLogFiles, OversizedIndexLoadsOnlyWhatTheIndexHolds) {
  LogDir log;
  std::vector<std::uint8_t> bytes;
  // The loop includes kCapacity, which gives one entry more than the index can hold. Each entry
  // carries its zero-based place as day number, so position p in the index should show p - 1.
  for (int i = 0; i <= LocationIndex::kCapacity; ++i) {
    auto image = Encode(IndexEntry{"LAKE", "89", "05", static_cast<std::int16_t>(i)});
    bytes.insert(bytes.end(), image.begin(), image.end());
  }
  log.Write(kIndexFileName, bytes);
  log.FillInEmpty();
  LogFiles files = log.Open();
  // The file count covers every stored entry, while the loaded count stops at the capacity. The
  // two can differ.
  EXPECT_EQ(files.indexCount(), LocationIndex::kCapacity + 1);
  EXPECT_EQ(log.index.count(), LocationIndex::kCapacity);
  // The first entries of the file, in file order.
  EXPECT_EQ(log.index.at(1).dayRecord, 0);
  EXPECT_EQ(log.index.at(LocationIndex::kCapacity).dayRecord, LocationIndex::kCapacity - 1);
  // The day file is empty here, so an index at its capacity is enough on its own to make the log
  // full.
  EXPECT_TRUE(files.LogFull());
}

TEST(StoreLogFiles, SecondInstanceIsRefusedAndChangesNothing) {
  LogDir log;
  {
    LogFiles first = log.Open();
    // The second open gets an index of its own, so nothing it does can disturb the one the first
    // instance loaded.
    LocationIndex other(kTestYear);
    try {
      LogFiles::Open(log.files, other);
      FAIL() << "second open succeeded";
    } catch (const SystemError& e) {
      EXPECT_EQ(e.file(), kDayFileName);
      EXPECT_NE(std::string(e.what()).find("LUNKLDG.HDR"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("in use"), std::string::npos) << e.what();
    }
  }
  // Once the first has closed, the log opens again.
  EXPECT_NO_THROW(log.Open());
}

TEST(StoreLogFiles, LockedLogCreatesNoFiles) {
  LogDir log;
  // Only the day file exists beforehand, so any of the other three found afterwards must have been
  // created by the refused open.
  log.Write(kDayFileName, Zeros(128));
  int fd = ::open((log.dir.path() / kDayFileName).c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // A flock lock belongs to the open file description, not to the process. A lock held through
  // this descriptor therefore blocks the log's own open even within the same test.
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  EXPECT_THROW(log.Open(), SystemError);
  ::close(fd);
  for (const char* name : {kDetailFileName, kRemarksFileName, kIndexFileName}) {
    EXPECT_FALSE(fs::exists(log.dir.path() / name)) << name;
  }
  // The refused open must also leave the day file's bytes as they were.
  EXPECT_EQ(log.Bytes(kDayFileName), Zeros(128));
}

TEST(StoreLogFiles, UnusableFolderNamesTheFileAndTheReason) {
  TempDir dir;
  std::ofstream(dir.path() / "plain") << "x";
  struct Case {
    fs::path folder;
    int error;
  };
  // The error code tells the cases apart: a folder that does not exist, a plain file used as a
  // folder, and below, a folder without permissions.
  std::vector<Case> cases{{dir.path() / "missing", ENOENT}, {dir.path() / "plain", ENOTDIR}};
  if (::geteuid() != 0) {  // permissions do not stop root
    fs::create_directory(dir.path() / "locked");
    fs::permissions(dir.path() / "locked", fs::perms::none);
    cases.push_back({dir.path() / "locked", EACCES});
  }
  for (const Case& c : cases) {
    PosixFileSystem files(c.folder.string());
    LocationIndex index(kTestYear);
    try {
      LogFiles::Open(files, index);
      ADD_FAILURE() << c.folder;
    } catch (const SystemError& e) {
      EXPECT_EQ(e.error(), c.error) << c.folder;
      // The day file is the one named in each case, and the reason is the system's own text for
      // the error code.
      EXPECT_EQ(std::string(e.what()),
                std::string("LUNKLDG.HDR: cannot open: ") + std::strerror(c.error));
    }
  }
  // Access is given back so that a recursive delete of the temporary folder can enter this one.
  if (::geteuid() != 0) fs::permissions(dir.path() / "locked", fs::perms::owner_all);
}

// A detail file alone, and one that may not be written: part of a log, refused
// as such rather than for the permission.
TEST(StoreLogFiles, ReadOnlyDetailFileStopsTheOpen) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
  LogDir log;
  log.Write(kDetailFileName, {});
  fs::permissions(log.dir.path() / kDetailFileName, fs::perms::owner_read);
  try {
    log.Open();
    FAIL() << "opened part of a log";
  } catch (const MissingLogFile& e) {
    // Only the absent files are listed, in the order day, remarks, index. The detail file is
    // present, and its lack of write permission must not be what gets reported.
    EXPECT_STREQ(e.what(),
                 "LUNKLDG.HDR, LUNKLDG.REM, LUNKLDG.IDX: no such files (not a complete log here)");
  }
  // The refusal comes before anything is created, so a partial log is not completed with empty
  // files.
  for (const char* name : {kDayFileName, kRemarksFileName, kIndexFileName}) {
    EXPECT_FALSE(fs::exists(log.dir.path() / name)) << name;
  }
}

TEST(StoreLogFiles, FolderInPlaceOfALogFileIsReported) {
  LogDir log;
  // The other three names are absent, yet the error has to name the index file, where the folder
  // stands.
  fs::create_directory(log.dir.path() / kIndexFileName);
  try {
    log.Open();
    FAIL() << "opened a folder as a log file";
  } catch (const SystemError& e) {
    EXPECT_EQ(e.file(), kIndexFileName);
  }
}

TEST(StoreLogFiles, StoringADayAppendsChainsDayAndIndexEntry) {
  LogDir log;
  log.dir.CopyFrom(fs::path(LUNKER_FIXTURES) / "foreign-log");
  // 40 detail records before, so the new lines become 41, 42 and 43.
  auto detailBytes = log.Bytes(kDetailFileName);
  // The six fixture records grow to 40 with blank filler. Detail numbers then lie far from the day
  // number 5, so a mix-up of the two would show.
  detailBytes.resize(40 * 128, ' ');
  log.Write(kDetailFileName, detailBytes);
  // Held in an optional so the test can close the log by resetting it, which must happen before
  // the second open below.
  std::optional<LogFiles> files = log.Open();
  // Puts the loaded entries in key order first, so the new day can be slotted into its place
  // instead of landing at the end.
  log.index.SortIndex();

  StoredDay stored =
      files->StoreNewDay(log.index, SampleNewDay("TOLEDO", " 50789", 3, {"", "second line"}));
  EXPECT_EQ(stored.dayRecord, 5);
  EXPECT_EQ(stored.key.Text(), FitText("TOLEDO", 25) + "8905");
  EXPECT_EQ(files->dayCount(), 5);
  EXPECT_EQ(files->detailCount(), 43);
  EXPECT_EQ(files->remarksCount(), 6);
  EXPECT_EQ(files->indexCount(), 5);
  // In key order: TOLEDO 89 05 comes before TOLEDO 91 01 (day 4).
  ASSERT_EQ(log.index.count(), 5);
  // The sorted index held days 3, 4, 1, 2. Key "8905" goes in front of day 4's "9101", so the new
  // day takes position 2 and day 4 moves to 3.
  EXPECT_EQ(log.index.at(2).dayRecord, 5);
  EXPECT_EQ(log.index.at(3).dayRecord, 4);

  // The torn remarks bytes were overwritten by the first new record.
  EXPECT_EQ(log.Bytes(kRemarksFileName).size(), 6u * 83);
  auto entryBytes = log.Bytes(kIndexFileName);
  ASSERT_EQ(entryBytes.size(), 5u * 31);
  // The fifth entry starts after four of 31 bytes. Its day number is stored low byte first, so 5
  // is 05 00. The explicit length of 2 keeps the zero byte, which would otherwise end the string.
  EXPECT_EQ(std::string(entryBytes.begin() + 4 * 31, entryBytes.end()),
            FitText("TOLEDO", 25) + "8905" + std::string("\x05\x00", 2));

  // Read back after closing and opening again.
  files.reset();
  LocationIndex index(kTestYear);
  LogFiles again = LogFiles::Open(log.files, index);
  ASSERT_EQ(index.count(), 5);
  // A fresh load follows file order, where the new entry is last. That is why it is at 5 here and
  // was at 2 in the sorted index.
  EXPECT_EQ(index.at(5).key, stored.key);
  DayRecord day = *again.ReadDay(5);
  EXPECT_EQ(day.location, FitText("TOLEDO", 25));
  EXPECT_EQ(day.date, " 50789");
  EXPECT_EQ(day.barometer, 3012);
  EXPECT_EQ(day.firstDetail, 41);
  EXPECT_EQ(day.firstRemark, 5);
  std::vector<std::int32_t> numbers, nexts;
  for (const auto& [n, line] : again.DetailChain(day.firstDetail)) {
    numbers.push_back(n);
    nexts.push_back(line.nextDetail);
    EXPECT_EQ(line.dayRecord, 5);
  }
  EXPECT_EQ(numbers, (std::vector<std::int32_t>{41, 42, 43}));
  // Each line links to the next record number and the last holds 0, so three lines from 41 give
  // 42, 43, 0.
  EXPECT_EQ(nexts, (std::vector<std::int32_t>{42, 43, 0}));
  auto remarks = again.RemarksChain(day.firstRemark);
  ASSERT_EQ(remarks.size(), 2u);
  EXPECT_EQ(remarks[0].second.text, std::string(75, ' '));  // an empty first line is kept
  EXPECT_EQ(remarks[0].second.nextRemark, 6);
  EXPECT_EQ(remarks[1].second.text, FitText("second line", 75));
  EXPECT_EQ(remarks[1].second.nextRemark, 0);
}

TEST(StoreLogFiles, DayWithoutLinesWritesNoLineRecords) {
  LogDir log;
  LogFiles files = log.Open();
  StoredDay stored = files.StoreNewDay(log.index, SampleNewDay("LAKE", "110900", 0, 0));
  EXPECT_EQ(stored.dayRecord, 1);
  EXPECT_EQ(files.ReadDay(1)->firstDetail, 0);
  EXPECT_EQ(files.ReadDay(1)->firstRemark, 0);
  EXPECT_TRUE(log.Bytes(kDetailFileName).empty());
  EXPECT_TRUE(log.Bytes(kRemarksFileName).empty());
  // Year and month are cut from the date "110900": the last two characters and the first two.
  EXPECT_EQ(files.ReadIndexEntry(1)->year, "00");
  EXPECT_EQ(files.ReadIndexEntry(1)->month, "11");
}

TEST(StoreLogFiles, FullLogRefusesAnotherDay) {
  LogDir log;
  log.Write(kDayFileName, {});
  // 32767 is the largest day number the 16-bit field of an index entry can hold, so a further day
  // could not be recorded. Resizing extends the file without writing the records one by one.
  fs::resize_file(log.dir.path() / kDayFileName, 32767u * 128);
  log.FillInEmpty();
  LogFiles files = log.Open();
  EXPECT_TRUE(files.LogFull());
  EXPECT_THROW(files.StoreNewDay(log.index, SampleNewDay("LAKE", "010189", 1, {"x"})), SystemError);
  // The refusal has to come before any line is appended, or the files would keep lines that belong
  // to no day.
  EXPECT_TRUE(log.Bytes(kDetailFileName).empty());
  EXPECT_TRUE(log.Bytes(kRemarksFileName).empty());
}

TEST(StoreLogFiles, AddedLinesAreWrittenBeforeTheLinkToThem) {
  LogDir log;
  // Forty blank records in each line file make the new day's first lines number 41, while the day
  // itself is record 1.
  auto detailBytes = std::vector<std::uint8_t>(40 * 128, ' ');
  log.Write(kDetailFileName, detailBytes);
  std::vector<std::uint8_t> remarkBytes(40 * 83, ' ');
  log.Write(kRemarksFileName, remarkBytes);
  log.FillInEmpty();
  LogFiles files = log.Open();
  StoredDay day = files.StoreNewDay(log.index, SampleNewDay("LAKE", "010189", 1, {"old"}));
  ASSERT_EQ(files.detailCount(), 41);
  ASSERT_EQ(files.remarksCount(), 41);

  std::vector<DetailRecord> lines(2);
  lines[0].species = "CRAPPIE";
  lines[1].species = "PERCH";
  // The second argument is the chain's current last record, and the result is the number of the
  // first line added. Two lines after 41 become 42 and 43, so the next append to this chain has to
  // pass 43.
  EXPECT_EQ(files.AppendDetailLines(day.dayRecord, 41, lines), 42);
  EXPECT_EQ(files.AppendRemarksLines(day.dayRecord, 41, {"new"}), 42);
  // An empty list adds nothing and returns 0, the same value that stands for no record in a link.
  EXPECT_EQ(files.AppendDetailLines(day.dayRecord, 43, {}), 0);

  std::vector<std::string> species;
  for (const auto& [n, line] : files.DetailChain(41)) {
    species.push_back(line.species);
    // The test never set a day number on the added lines, so the append has to fill it in.
    EXPECT_EQ(line.dayRecord, day.dayRecord);
  }
  EXPECT_EQ(species, (std::vector<std::string>{FitText("BASS", 10), FitText("CRAPPIE", 10),
                                               FitText("PERCH", 10)}));
  auto remarks = files.RemarksChain(41);
  ASSERT_EQ(remarks.size(), 2u);
  EXPECT_EQ(remarks[1].second.text, FitText("new", 75));
  // The old last remark, 41, now links to 42, and the new one takes over the closing 0.
  EXPECT_EQ(remarks[1].second.nextRemark, 0);
  // Only 42 remarks exist, so 99 cannot be the last record of a chain. Passing it breaks the
  // method's precondition and stops a debug build.
  EXPECT_DEBUG_DEATH(files.AppendRemarksLines(day.dayRecord, 99, {"x"}), "last");
}

}  // namespace
}  // namespace lunker
