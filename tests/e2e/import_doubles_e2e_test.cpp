// lunkerledger-import as built, bringing no day in twice: the same file
// imported twice, and the days of another log merged in.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "store/log_files.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace lunker {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = LUNKER_FIXTURES;

std::map<std::string, std::string> LogBytes(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const char* name : {kDayFileName, kDetailFileName, kRemarksFileName, kIndexFileName})
    files[name] = Slurp(dir / name);
  return files;
}

TEST(ImportDoubles, TheSameImportTwiceLeavesTheLogAsAfterTheFirst) {
  TempDir log, scratch;
  const std::string csv = (kFixtures / "foreign-log.csv").string();
  ASSERT_EQ(RunTool(scratch, LUNKER_IMPORT_BINARY, {csv, log.str()}).status, 0);
  const auto first = LogBytes(log.path());

  const ToolRun dry = RunTool(scratch, LUNKER_IMPORT_BINARY, {"--dry-run", csv, log.str()});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(dry.out, csv + ": 4 days already in the log, not imported; nothing written\n");
  const ToolRun again = RunTool(scratch, LUNKER_IMPORT_BINARY, {csv, log.str()});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, dry.out);
  EXPECT_EQ(LogBytes(log.path()), first);

  // The days typed into the log itself are found in their own export too,
  // though the import stores their dates' parts in two digits.
  TempDir typed;
  typed.CopyFrom(kFixtures / "foreign-log");
  const auto before = LogBytes(typed.path());
  EXPECT_EQ(RunTool(scratch, LUNKER_IMPORT_BINARY, {csv, typed.str()}).out, dry.out);
  EXPECT_EQ(LogBytes(typed.path()), before);

  // One day more in the file: it alone comes in.
  const fs::path more = scratch.path() / "more.csv";
  std::string text = Slurp(kFixtures / "foreign-log.csv");
  text += "9,2001-05-06,AARDVARK POND,,,,,,,,,,,,,,,,,,,,,,,,,,,,,\r\n";
  std::ofstream(more, std::ios::binary) << text;
  const ToolRun one = RunTool(scratch, LUNKER_IMPORT_BINARY, {more.string(), log.str()});
  EXPECT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.out, more.string() +
                         ": 1 day, 0 catch lines, 0 remarks lines imported as days 5 to 5\n" +
                         more.string() + ": 4 days already in the log, not imported\n");

  const ToolRun kept = RunTool(scratch, LUNKER_IMPORT_BINARY, {"--keep-doubles", csv, log.str()});
  EXPECT_EQ(kept.status, 0) << kept.err;
  EXPECT_EQ(kept.out, csv + ": 4 days, 6 catch lines, 4 remarks lines imported as days 6 to 9\n");
}

TEST(ImportDoubles, AnotherLogsDaysMergeInOnceWithTheirFieldsAsStored) {
  TempDir other, log, scratch;
  other.CopyFrom(kFixtures / "foreign-log");
  const ToolRun merged = RunTool(scratch, LUNKER_IMPORT_BINARY, {"--log", other.str(), log.str()});
  EXPECT_EQ(merged.status, 0) << merged.err;
  EXPECT_EQ(merged.out,
            other.str() + ": 4 days, 6 catch lines, 4 remarks lines imported as days 1 to 4\n");
  // The torn record at the end of its remarks file is said, as the export says it.
  EXPECT_EQ(merged.err, "lunkerledger-import: " + other.str() +
                            ": LUNKLDG.REM: partial record 5 (4 bytes) left out\n");
  // Every field as the other log stores it: the day file byte for byte, but
  // for the links.
  const std::string days = Slurp(log.path() / kDayFileName);
  const std::string theirs = Slurp(other.path() / kDayFileName);
  ASSERT_EQ(days.size(), theirs.size());
  for (std::size_t d = 0; d < days.size() / 128; ++d)
    EXPECT_EQ(days.substr(d * 128, 113), theirs.substr(d * 128, 113)) << "day " << d + 1;
  EXPECT_EQ(RunTool(scratch, LUNKER_EXPORT_BINARY, {log.str()}).out,
            RunTool(scratch, LUNKER_EXPORT_BINARY, {other.str()}).out);

  const auto once = LogBytes(log.path());
  const ToolRun twice = RunTool(scratch, LUNKER_IMPORT_BINARY, {"--log", other.str(), log.str()});
  EXPECT_EQ(twice.status, 0) << twice.err;
  EXPECT_EQ(twice.out,
            other.str() + ": 4 days already in the log, not imported; nothing written\n");
  EXPECT_EQ(LogBytes(log.path()), once);

  const ToolRun itself = RunTool(scratch, LUNKER_IMPORT_BINARY, {"--log", log.str(), log.str()});
  EXPECT_EQ(itself.status, 2);
  EXPECT_EQ(itself.err,
            "lunkerledger-import: " + log.str() + ": the log imported into; nothing imported\n");
}

}  // namespace
}  // namespace lunker
