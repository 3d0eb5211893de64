/*
 * Tests choosing days to delete, by condition or by number, and the file that keeps the deleted
 * days. ThreeDays gives the tests the same small log. The choosing is tested on an in-memory file
 * system and the deletion itself on real files, where the kept file is compared with an export
 * made before the deletion.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "store/log_files.h"
#include "support/faulty_file_system.h"
#include "support/log_builder.h"
#include "support/temp_dir.h"
#include "support/test_year.h"
#include "support/tool_run.h"
#include "tools/delete/delete.h"
#include "tools/export/export.h"

namespace lunker {
namespace {

// Days are numbered from 1 in the order added. Day 3 has no catches, and its remark holds commas
// and quotes that CSV has to quote.
LogBuilder ThreeDays() {
  LogBuilder log;
  log.Day(DayAt("LAKE ERIE", " 5 726"), {Catch("PERCH", 4), Catch("BASS", 1)}, {"windy"});
  log.Day(DayAt("LAKE ERIE", " 5 826"), {Catch("WALLEYE", 2)});
  log.Day(DayAt("AMISTAD", " 6 126"), {}, {"no fish, \"none\", at all", "second line"});
  return log;
}

std::vector<std::int32_t> Numbers(const std::vector<DayToDelete>& days) {
  std::vector<std::int32_t> numbers;
  for (const DayToDelete& day : days) numbers.push_back(day.number);
  return numbers;
}

TEST(Delete, WhereTakesADayByAnyOfItsLinesOrByItselfWithoutLines) {
  FaultyFileSystem fs;
  ThreeDays().PutInto(fs);
  LogFiles log = LogFiles::OpenExisting(fs, LogAccess::ReadOnly);
  const struct {
    const char* where;
    std::vector<std::int32_t> days;
  } cases[] = {
      {"species=bass", {1}},
      {"location=\"lake erie\" and quantity>=2", {1, 2}},
      {"location~mist and not species=bass", {3}},
      {"date>=2026-05-08", {2, 3}},
  };
  // One matching line takes the whole day: species=bass takes day 1 in spite of its perch. Day 3
  // has no lines, yet "not species=bass" holds for it.
  for (const auto& c : cases) {
    EXPECT_EQ(Numbers(DaysWhere(log, *ParseCondition(c.where), kTestYear)), c.days) << c.where;
  }
  // A condition that no day meets is refused; it does not give an empty list.
  EXPECT_THROW(DaysWhere(log, *ParseCondition("species=pike"), kTestYear), DeletionRefused);
  // Numbers in day order, each once; one that is not there refuses them all.
  EXPECT_EQ(Numbers(DaysNumbered(log, {3, 1, 3}, kTestYear)), (std::vector<std::int32_t>{1, 3}));
  EXPECT_THROW(DaysNumbered(log, {1, 4}, kTestYear), DeletionRefused);
  const std::vector<DayToDelete> first = DaysNumbered(log, {1}, kTestYear);
  // The fish column adds up the day's catches: 4 perch and 1 bass make 5.
  EXPECT_EQ(DayListing(first),
            (std::vector<std::string>{"  day  date        location                    fish",
                                      "    1  2026-05-07  LAKE ERIE                      5"}));
}

// The deleted days' file is the export's CSV of those days, row for row.
TEST(Delete, TheDeletedDaysAreTheExportsRowsOfThoseDays) {
  TempDir dir;
  ThreeDays().WriteTo(dir.path());
  PosixFileSystem fs(dir.str());
  std::ostringstream exported;
  {
    LogFiles log = LogFiles::OpenExisting(fs, LogAccess::ReadOnly);
    std::vector<std::string> skipped;
    // The export must come first, while days 1 and 3 are still in the log.
    ExportLog(log, ExportFormat::Csv, kTestYear, exported, skipped);
  }
  std::vector<DayToDelete> days;
  {
    LogFiles log = LogFiles::OpenExisting(fs, LogAccess::ReadOnly);
    // The block closes this read-only log before the files are opened again for the deletion.
    days = DaysNumbered(log, {1, 3}, kTestYear);
  }
  const std::string name = DeletedDaysFileName(fs, 0);
  const DeletionOutcome outcome =
      DeleteDays(fs, LogFiles::OpenExisting(fs, LogAccess::Repair), days, name, kTestYear);
  // Three days less two leave one.
  EXPECT_EQ(outcome.rewrite.days, 1);
  EXPECT_TRUE(outcome.notKept.empty());
  std::string rows;
  std::istringstream lines(exported.str());
  // The export's rows of days 1 and 3: all but day 2's (the remarks hold no CR LF).
  for (std::string line; std::getline(lines, line, '\n');) {
    // Splitting at LF leaves the CR on the line, so adding LF restores the row. The heading row
    // does not start with "2," and is kept, so the deleted days' file must have it too.
    if (line.rfind("2,", 0) != 0) rows += line + "\n";
  }
  EXPECT_EQ(Slurp(dir.path() / name), rows);

  // A second deletion in the same second gets a name of its own.
  const std::string again = DeletedDaysFileName(fs, 0);
  EXPECT_NE(again, name);
  EXPECT_EQ(again.substr(again.size() - 6), "-2.csv");
}

}  // namespace
}  // namespace lunker
