// lunkerledger-import as built: into a new directory, into a log in use, a
// file with faults, and the days it brings shown by the program beside the old.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "store/file_io.h"
#include "store/log_files.h"
#include "support/random_log.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"
#include "support/tool_run.h"

namespace lunker {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = LUNKER_FIXTURES;

void Write(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

bool Empty(const fs::path& dir) { return fs::is_empty(dir); }

TEST(ImportEndToEnd, FromStandardInputIntoANewLogAndBackOut) {
  TempDir log, scratch;
  const fs::path json = kFixtures / "foreign-log.json";
  const ToolRun imported = RunTool(scratch, LUNKER_IMPORT_BINARY, {"--json", "-", log.str()}, json);
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.out,
            "standard input: 4 days, 6 catch lines, 4 remarks lines imported as days 1 to 4\n");
  EXPECT_EQ(imported.err, "");
  for (const char* name : {kDayFileName, kDetailFileName, kRemarksFileName, kIndexFileName})
    EXPECT_TRUE(fs::exists(log.path() / name)) << name;
  const ToolRun exported = RunTool(scratch, LUNKER_EXPORT_BINARY, {"--json", log.str()});
  EXPECT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.out, Slurp(json));
  EXPECT_EQ(RunTool(scratch, LUNKER_CHECK_BINARY, {log.str()}).status, 0);
}

TEST(ImportEndToEnd, AFileWithFaultsWritesNothing) {
  TempDir log, scratch;
  const fs::path csv = scratch.path() / "days.csv";
  Write(csv,
        "day,date,location,airTemp\r\n1,2024-02-32,POND,50\r\n2,2024-03-01,POND,99999\r\n"
        "3,2024-03-02,,7\r\n");
  const ToolRun run = RunTool(scratch, LUNKER_IMPORT_BINARY, {csv.string(), log.str()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, csv.string() + ":2: date: no such date\n" + csv.string() +
                         ":3: airTemp: outside -32768 to 32767\n" + csv.string() +
                         ":4: location: empty\n"
                         "lunkerledger-import: 3 faults in " +
                         csv.string() + "; nothing written\n");
  EXPECT_TRUE(Empty(log.path()));  // not even a new log

  Write(csv, "day,date,airTemp\r\n");
  const ToolRun none = RunTool(scratch, LUNKER_IMPORT_BINARY, {csv.string(), log.str()});
  EXPECT_EQ(none.status, 0) << none.err;
  EXPECT_EQ(none.out, csv.string() + ": no days to import; nothing written\n");
  EXPECT_TRUE(Empty(log.path()));

  Write(csv, "day,date,location,airTemp\r\n1,2024-02-29,POND,50\r\n");
  const ToolRun dry =
      RunTool(scratch, LUNKER_IMPORT_BINARY, {"--dry-run", csv.string(), log.str()});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_NE(dry.out.find("1 day, 0 catch lines, 0 remarks lines checked"), std::string::npos);
  EXPECT_TRUE(Empty(log.path()));
}

// Input without a size (a device, a pipe) is refused as soon as it cannot be
// a document, or at a value that never ends, not after half a gigabyte.
TEST(ImportEndToEnd, InputWithoutEndIsRefusedEarly) {
  TempDir log, scratch;
  const ToolRun zero = RunTool(scratch, LUNKER_IMPORT_BINARY, {"--json", "/dev/zero", log.str()});
  EXPECT_EQ(zero.status, 1);
  EXPECT_NE(zero.err.find("/dev/zero:1: not JSON"), std::string::npos) << zero.err;
  const ToolRun device =
      RunTool(scratch, LUNKER_IMPORT_BINARY, {"--json", "-", log.str()}, "/dev/zero");
  EXPECT_EQ(device.status, 1);
  const ToolRun pipe = RunTool(scratch, LUNKER_IMPORT_BINARY, {"--json", "-", log.str()},
                               "/dev/stdin",
                               "(printf '[{\"sky\": \"'; yes aaaaaaaaaaaaaaa | tr -d '\\n') | ");
  EXPECT_EQ(pipe.status, 1);
  EXPECT_EQ(pipe.err.substr(0, pipe.err.find('\n')),
            "standard input:1: more than 256 KiB without a value ending");
  EXPECT_TRUE(Empty(log.path()));
}

TEST(ImportEndToEnd, ALogInUseIsRefusedAndKeptAsItWas) {
  TempDir log, scratch;
  log.CopyFrom(kFixtures / "foreign-log");
  const std::string before = Slurp(log.path() / kDayFileName);
  PosixFileSystem files(log.str());
  const LogFiles holder =
      LogFiles::OpenExisting(files, LogAccess::ReadOnly);  // holds the lock as the program would
  const ToolRun run =
      RunTool(scratch, LUNKER_IMPORT_BINARY, {(kFixtures / "foreign-log.csv").string(), log.str()});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("in use"), std::string::npos) << run.err;
  EXPECT_EQ(Slurp(log.path() / kDayFileName), before);
}

// A backup half copied, the day file alone: new catch lines would take record
// numbers its days link to. Refused in one line naming the files missing,
// with --dry-run too, and nothing is created or written.
TEST(ImportEndToEnd, PartOfALogIsRefusedAndNothingIsCreated) {
  TempDir log, scratch;
  fs::copy_file(kFixtures / "foreign-log" / kDayFileName, log.path() / kDayFileName);
  const std::string days = Slurp(log.path() / kDayFileName);
  const std::string csv = (kFixtures / "foreign-log.csv").string();
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{csv, log.str()}, {"--dry-run", csv, log.str()}}) {
    const ToolRun run = RunTool(scratch, LUNKER_IMPORT_BINARY, arguments);
    EXPECT_EQ(run.status, 1) << arguments[0];
    EXPECT_EQ(run.err,
              "lunkerledger-import: LUNKLDG.DTL, LUNKLDG.REM, LUNKLDG.IDX: no such files (not a "
              "complete log here); nothing imported\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(std::distance(fs::directory_iterator(log.path()), fs::directory_iterator()), 1);
    EXPECT_EQ(Slurp(log.path() / kDayFileName), days);
  }
}

// A file-size limit stops the write part-way: every file is put back, and the
// message names the file and the reason.
TEST(ImportEndToEnd, AFileSizeLimitLeavesTheLogAsItWas) {
  TempDir log, scratch;
  log.CopyFrom(kFixtures / "foreign-log");
  std::vector<std::string> before;
  for (const char* name : {kDayFileName, kDetailFileName, kRemarksFileName, kIndexFileName})
    before.push_back(Slurp(log.path() / name));
  const fs::path csv = kFixtures / "foreign-log.csv";
  const ToolRun run = RunTool(scratch, LUNKER_IMPORT_BINARY, {csv.string(), log.str()}, "/dev/null",
                              "ulimit -f 2; ");  // 1024 bytes a file
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "lunkerledger-import: LUNKLDG.DTL: cannot write: File too large; nothing imported\n");
  EXPECT_EQ(run.out, "");
  std::size_t k = 0;
  for (const char* name : {kDayFileName, kDetailFileName, kRemarksFileName, kIndexFileName})
    EXPECT_EQ(Slurp(log.path() / name), before[k++]) << name;

  // Into a directory without a log: the log made for the import goes again.
  TempDir fresh;
  const ToolRun into = RunTool(scratch, LUNKER_IMPORT_BINARY, {csv.string(), fresh.str()},
                               "/dev/null", "ulimit -f 1; ");
  EXPECT_EQ(into.status, 2);
  EXPECT_NE(into.err.find("File too large"), std::string::npos) << into.err;
  EXPECT_TRUE(Empty(fresh.path()));
}

// Days that do not fit in what the log has left are refused whole, with both
// counts, and nothing is written; a dry run says the same.
TEST(ImportEndToEnd, DaysBeyondTheLogsRoomAreRefusedWhole) {
  TempDir log, scratch;
  log.CopyFrom(kFixtures / "foreign-log");
  FillLog(log.path(), 32766);
  const std::string days = Slurp(log.path() / kDayFileName);
  const fs::path csv = scratch.path() / "two.csv";
  Write(csv, "location,date\r\nPOND,2024-06-14\r\nLAKE,2024-06-14\r\n");
  for (const bool dry : {true, false}) {
    std::vector<std::string> arguments = {csv.string(), log.str()};
    if (dry) arguments.insert(arguments.begin(), "--dry-run");
    const ToolRun run = RunTool(scratch, LUNKER_IMPORT_BINARY, arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, csv.string() +
                           ": 2 days do not fit: the log holds 32766 days and has room for "
                           "32767 at most\n");
    EXPECT_EQ(Slurp(log.path() / kDayFileName), days);
  }
}

// The new days go on after the old and the program lists them together.
TEST(ImportEndToEnd, ImportedDaysAreListedWithTheLogsOwn) {
  TempDir log, scratch;
  log.CopyFrom(kFixtures / "foreign-log");
  const fs::path csv = scratch.path() / "more.csv";
  Write(csv,
        "location,date,comment,time,species\r\n"
        "TOLEDO BEND,1992-03-04,brought in,07:00,bass\r\n"
        "AARDVARK POND,2001-05-06,,,\r\n");
  const ToolRun run = RunTool(scratch, LUNKER_IMPORT_BINARY, {csv.string(), log.str()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("2 days, 1 catch line, 0 remarks lines imported as days 5 to 6"),
            std::string::npos)
      << run.out;

  TmuxSession terminal(In(log.path()));
  terminal.WaitForText("any key");
  Keys(terminal, "x");
  ASSERT_TRUE(terminal.WaitForText("1. Add Another Day's Fishin'"));
  Keys(terminal, "2\r");
  ASSERT_TRUE(terminal.WaitForText("Enter Location:"));
  Keys(terminal, "o\r");
  ASSERT_TRUE(terminal.WaitForText("Select From List"));
  const std::vector<std::string> lines = terminal.Lines();
  // Stored as typing every digit stores it.
  EXPECT_EQ(lines[7], "1.  03/04/92  TOLEDO BEND                        brought in");
  // Two days of one key: their order is the sort's.
  const std::set<std::string> june = {lines[8].substr(4), lines[9].substr(4)};
  EXPECT_EQ(june, (std::set<std::string>{
                      " 6/15/91  TOLEDO BEND",
                      "06/21/91  TOLEDO BEND                        topwater at dawn"}));
  EXPECT_EQ(lines[10], "4.   1/ 2/91  TOLEDO");
  EXPECT_EQ(lines[11], "5.  12/31/90  LAKE O THE PINES                   ice on the guides");
  EXPECT_EQ(lines[12], "6.  05/06/01  AARDVARK POND");
}

struct ArgumentCase {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  std::string shown;  // on standard output, or on standard error when refused
};

void PrintTo(const ArgumentCase& c, std::ostream* out) { *out << c.name; }

class ImportCommandLine : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(ImportCommandLine, Answers) {
  TempDir scratch;
  const ToolRun run = RunTool(scratch, LUNKER_IMPORT_BINARY, GetParam().arguments);
  EXPECT_EQ(run.status, GetParam().status) << run.out << run.err;
  const std::string& text = GetParam().status == 0 ? run.out : run.err;
  EXPECT_NE(text.find(GetParam().shown), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, ImportCommandLine,
    ::testing::Values(
        ArgumentCase{"Help", {"--help"}, 0, "Usage: lunkerledger-import [--json] [--dry-run]"},
        ArgumentCase{"NoFile", {}, 2, "names no file to import"},
        ArgumentCase{"UnknownOption", {"--csv", "x"}, 2, "unknown option --csv"},
        ArgumentCase{
            "NoSuchFile", {"/nonexistent/days.csv"}, 2, "/nonexistent/days.csv: No such file"},
        ArgumentCase{
            "NoSuchDirectory", {"-", "/nonexistent"}, 2, "/nonexistent: no such directory"},
        ArgumentCase{"ADirectory", {"--dry-run", "/tmp"}, 2, "/tmp: is a directory"},
        // A read that fails is not taken for the end of the file.
        ArgumentCase{"ReadFails",
                     {"--dry-run", "/proc/self/mem"},
                     2,
                     "/proc/self/mem: Input/output error; nothing imported"},
        ArgumentCase{"Three", {"a", "b", "c"}, 2, "one file and one directory at most"}),
    [](const auto& info) { return std::string(info.param.name); });

// From a pipe, the checked days wait in the temporary directory; where they
// cannot be kept, nothing is imported.
TEST(ImportEndToEnd, FromAPipeTheCheckedDaysWaitInTheTemporaryDirectory) {
  TempDir log, scratch;
  const fs::path csv = kFixtures / "foreign-log.csv";
  const std::string pipe = "FILE=\"$IN\"; IN=/dev/stdin; cat \"$FILE\" | ";
  const ToolRun imported = RunTool(scratch, LUNKER_IMPORT_BINARY, {"-", log.str()}, csv, pipe);
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.out,
            "standard input: 4 days, 6 catch lines, 4 remarks lines imported as days 1 to 4\n");
  const ToolRun exported = RunTool(scratch, LUNKER_EXPORT_BINARY, {log.str()});
  EXPECT_EQ(exported.out, Slurp(csv));

  TempDir fresh;
  const ToolRun refused = RunTool(scratch, LUNKER_IMPORT_BINARY, {"-", fresh.str()}, csv,
                                  "export TMPDIR=" + (scratch.path() / "none").string() + "; " + pipe);
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err, "lunkerledger-import: standard input: the checked days cannot be kept (" +
                             (scratch.path() / "none").string() +
                             ": No such file or directory); nothing imported\n");
  EXPECT_TRUE(Empty(fresh.path()));
}

}  // namespace
}  // namespace lunker
