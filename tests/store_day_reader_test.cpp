#include "store/day_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/faulty_file_system.h"
#include "support/log_builder.h"

namespace lunker {
namespace {

struct Sentences : DropReporter {
  std::vector<std::string> lines;
  void Dropped(const LogDrop& drop) override { lines.push_back(drop.Sentence()); }
};

std::vector<std::uint8_t> WithTail(std::vector<std::uint8_t> bytes, std::size_t tail) {
  bytes.insert(bytes.end(), tail, 0x41);
  return bytes;
}

// Every day once, in file order, with its lines and remarks as their chains
// give them and the record each came from; every part left out is told once,
// when it is left out.
// Four days: a line looping onto itself, one running out of the file, remarks
// starting outside it, a partial detail record and index entry.
void PutDamagedLog(FaultyFileSystem& fs) {
  LogBuilder log;
  log.Day(DayAt("LAKE FORK", " 42303"), {Catch("BASS", 1), Catch("PIKE", 2)}, {"one", "two"});
  log.Day(DayAt("TOLEDO BEND", " 42403"), {Catch("PERCH", 3)});
  log.Day(DayAt("AMISTAD", " 42503"), {Catch("CARP", 4)}, {"three"});
  log.Day(DayAt("FALCON", " 42603"), {Catch("GAR", 5)});
  log.lines()[2].nextDetail = 3;   // day 2's line loops onto itself
  log.lines()[3].nextDetail = 99;  // day 3's runs out of the file
  log.days()[3].firstRemark = 7;   // day 4's remarks start outside it
  log.PutInto(fs);
  fs.Put(kDetailFileName, WithTail(fs.Bytes(kDetailFileName), 7));
  fs.Put(kIndexFileName, WithTail(fs.Bytes(kIndexFileName), 3));  // not read here
}

TEST(StoreDayReader, ReadsEveryDayAndTellsWhatItLeavesOut) {
  FaultyFileSystem fs;
  PutDamagedLog(fs);

  LogFiles files = LogFiles::OpenExisting(fs, LogAccess::ReadOnly);
  Sentences told;
  DayReader reader(files, told);
  EXPECT_EQ(told.lines, std::vector<std::string>{"LUNKLDG.DTL: partial record 6 (7 bytes) left out"});

  LoggedDay day;
  std::vector<std::vector<std::string>> seen;
  while (reader.Next(day)) {
    std::vector<std::string> what{std::to_string(day.number), day.day.location.substr(0, 4)};
    for (std::size_t k = 0; k < day.lines.size(); ++k)
      what.push_back(std::to_string(day.lineRecords[k]) + ":" + day.lines[k].species.substr(0, 4));
    for (std::size_t k = 0; k < day.remarks.size(); ++k)
      what.push_back(std::to_string(day.remarkRecords[k]) + ":" + day.remarks[k]);
    seen.push_back(what);
  }
  EXPECT_FALSE(reader.Next(day));
  EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{
                      {"1", "LAKE", "1:BASS", "2:PIKE", "1:one", "2:two"},
                      {"2", "TOLE", "3:PERC"},
                      {"3", "AMIS", "4:CARP", "3:three"},
                      {"4", "FALC", "5:GAR "}}));
  EXPECT_EQ(told.lines,
            (std::vector<std::string>{
                "LUNKLDG.DTL: partial record 6 (7 bytes) left out",
                "day 2: detail chain stopped at link 3 from record 3, back into the chain",
                "day 3: detail chain stopped at link 99 from record 4, outside its file",
                "day 4: remarks chain stopped at link 7 from the day, outside its file"}));

  // A day by its number leaves the walk where it was; Rewind starts it again.
  ASSERT_TRUE(reader.Read(3, day));
  EXPECT_EQ(day.number, 3);
  EXPECT_FALSE(reader.Read(0, day));
  EXPECT_FALSE(reader.Read(5, day));
  reader.Rewind();
  ASSERT_TRUE(reader.Next(day));
  EXPECT_EQ(day.number, 1);
  EXPECT_EQ(day.lines.size(), 2u);
  // Without the remarks' text their chain is still walked.
  reader.ReadRemarksText(false);
  ASSERT_TRUE(reader.Next(day));
  ASSERT_TRUE(reader.Next(day));
  EXPECT_TRUE(day.remarks.empty());
  EXPECT_EQ(day.remarkRecords, std::vector<std::int32_t>{3});
}

// The days as their records' bytes are the decoded days, with the same
// records and the same drops told, day after day in one reused buffer.
TEST(StoreDayReader, ImagesAreTheDaysDecodedFrom) {
  FaultyFileSystem fs;
  PutDamagedLog(fs);
  LogFiles files = LogFiles::OpenExisting(fs, LogAccess::ReadOnly);
  Sentences decodedTold, imagesTold;
  DayReader decoded(files, decodedTold), images(files, imagesTold);
  LoggedDay day;
  DayImages image;
  while (decoded.Next(day)) {
    ASSERT_TRUE(images.Next(image));
    EXPECT_EQ(image.number, day.number);
    EXPECT_EQ(image.day, Encode(day.day));
    ASSERT_EQ(image.lines.size(), day.lines.size());
    for (std::size_t k = 0; k < day.lines.size(); ++k)
      EXPECT_EQ(image.lines[k], Encode(day.lines[k])) << day.number << " line " << k;
    EXPECT_EQ(image.lineRecords, day.lineRecords);
    std::vector<std::string> remarks;
    for (const RemarksImage& remark : image.remarks)
      remarks.push_back(TrimmedUtf8(DecodeRemarksRecord(remark).text));
    EXPECT_EQ(remarks, day.remarks);
    EXPECT_EQ(image.remarkRecords, day.remarkRecords);
    EXPECT_EQ(imagesTold.lines, decodedTold.lines);
  }
  EXPECT_FALSE(images.Next(image));
  ASSERT_TRUE(images.Read(1, image));
  EXPECT_EQ(image.lines.size(), 2u);
  EXPECT_FALSE(images.Read(5, image));
}

// A chain longer than a walk keeps in its short list still ends where it
// turns back, and a day file cut short while it is read ends the days there.
TEST(StoreDayReader, LongLoopsAndADayFileCutShortWhileRead) {
  FaultyFileSystem fs;
  LogBuilder log;
  std::vector<DetailRecord> many;
  for (int k = 1; k <= 100; ++k) many.push_back(Catch("BASS", k));
  log.Day(DayAt("LAKE", " 1 124"), many);
  for (int d = 2; d <= 600; ++d) log.Day(DayAt("POND", " 1 124"));
  log.lines()[99].nextDetail = 40;  // the last line back to the 40th
  log.PutInto(fs);

  LogFiles files = LogFiles::OpenExisting(fs, LogAccess::ReadOnly);
  Sentences told;
  DayReader reader(files, told);
  LoggedDay day;
  ASSERT_TRUE(reader.Next(day));
  EXPECT_EQ(day.lines.size(), 100u);
  EXPECT_EQ(day.lines.back().quantity, 100);

  // Past the records already read at once, 520 days are left of 600.
  std::vector<std::uint8_t> days = fs.Bytes(kDayFileName);
  days.resize(days.size() / 600 * 520);
  fs.Put(kDayFileName, days);
  while (reader.Next(day)) {
  }
  EXPECT_EQ(day.number, 520);
  EXPECT_FALSE(reader.Next(day));
  EXPECT_EQ(told.lines,
            (std::vector<std::string>{
                "day 1: detail chain stopped at link 40 from record 100, back into the chain",
                "LUNKLDG.HDR: days 521 to 600 could not be read; left out"}));
}

}  // namespace
}  // namespace lunker
