// lunkerledger-delete as built: a day deleted and the program listing the log
// without it, an import undone and done again, the question on a terminal,
// and every refusal leaving the log as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "store/file_io.h"
#include "store/log_files.h"
#include "store/log_rewrite.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"
#include "support/tool_run.h"

namespace lunker {
namespace {

namespace fs = std::filesystem;

// Runs the built delete, check and import tools on throwaway logs and compares the log directory's
// bytes before and after. SixDayLog gives the tests one starting log, and the day numbers and
// record counts expected later rest on it. Files takes the snapshot that shows a refusal, a
// declined question or a dry run wrote nothing, and DeletedFiles finds what a delete set aside.
// The last tests use Put to build leftover records, a damaged index and a half-finished rewrite by
// hand, which the check tool must drop, refuse or complete.
const fs::path kFixtures = LUNKER_FIXTURES;

// Every file of a directory by name, with its bytes.
std::map<std::string, std::string> Files(const fs::path& dir) {
  // A directory is iterated in no fixed order; the map sorts by name, so two snapshots compare
  // equal whatever that order was. A file added or missing makes them differ as much as a changed
  // byte does.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir))
    files[entry.path().filename()] = Slurp(entry.path());
  return files;
}

std::vector<std::string> DeletedFiles(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename();
    // rfind with position 0 matches at the start of the name only, so this is a prefix test.
    if (name.rfind("LUNKLDG.deleted-", 0) == 0) names.push_back(name);
  }
  return names;
}

// A log of six days: the foreign log mended, and two days imported.
void SixDayLog(const TempDir& log, const TempDir& scratch) {
  // ASSERT_ macros need a function returning void, so the log is handed back through the directory
  // passed in. The repair comes before the import, and the imported days therefore take numbers 5
  // and 6.
  log.CopyFrom(kFixtures / "foreign-log");
  ASSERT_EQ(RunTool(scratch, LUNKER_CHECK_BINARY, {"--repair", log.str()}).status, 0);
  const fs::path csv = scratch.path() / "more.csv";
  // Rows with the same day number make one day: the first two give TOLEDO BEND two catch lines,
  // and their repeated remarks, with a line break inside the quotes, are stored once as two lines.
  // The third row has no catch and no remarks. With the four mended days that makes 6 days, 6 + 2
  // = 8 detail records and 4 + 2 = 6 remarks records.
  std::ofstream(csv, std::ios::binary)
      << "day,location,date,comment,time,species,quantity,remarks\r\n"
         "1,TOLEDO BEND,1992-03-04,brought in,07:00,bass,3,\"first line\nsecond line\"\r\n"
         "1,TOLEDO BEND,1992-03-04,brought in,07:30,crappie,2,\"first line\nsecond line\"\r\n"
         "2,AARDVARK POND,2001-05-06,,,,,\r\n";
  ASSERT_EQ(RunTool(scratch, LUNKER_IMPORT_BINARY, {csv.string(), log.str()}).status, 0);
}

TEST(DeleteEndToEnd, ADeletedDayIsGoneFromTheProgramsList) {
  TempDir log, scratch;
  SixDayLog(log, scratch);
  const ToolRun run = RunTool(scratch, LUNKER_DELETE_BINARY, {"--yes", "2", log.str()});
  ASSERT_EQ(run.status, 0) << run.err;
  // The inner find stops at the end of the heading and the outer one at the end of the next line,
  // so just the first two lines of the output are compared.
  EXPECT_EQ(run.out.substr(0, run.out.find('\n', run.out.find('\n') + 1) + 1),
            "  day  date        location                    fish\n"
            "    2  1991-06-15  TOLEDO BEND                    0\n");
  EXPECT_NE(run.out.find("Deleted 1 day; they are in LUNKLDG.deleted-"), std::string::npos);
  EXPECT_EQ(DeletedFiles(log.path()).size(), 1u);
  const ToolRun check = RunTool(scratch, LUNKER_CHECK_BINARY, {log.str()});
  // Day 2 had no fish and no remarks, so only the day and index counts drop, from 6 to 5.
  EXPECT_EQ(check.out, "sound: 5 days, 8 detail records, 6 remarks records, 5 index entries\n");

  TmuxSession terminal(In(log.path()));
  terminal.WaitForText("any key");
  Keys(terminal, "x");
  ASSERT_TRUE(terminal.WaitForText("1. Add Another Day's Fishin'"));
  Keys(terminal, "2\r");
  ASSERT_TRUE(terminal.WaitForText("Enter Location:"));
  // Each of the five locations left has an O in it, so this one letter lists the whole log.
  Keys(terminal, "o\r");
  ASSERT_TRUE(terminal.WaitForText("Select From List"));
  const std::vector<std::string> lines = terminal.Lines();
  EXPECT_EQ(lines[7], "1.  03/04/92  TOLEDO BEND                        brought in");
  EXPECT_EQ(lines[8], "2.  06/21/91  TOLEDO BEND                        topwater at dawn");
  EXPECT_EQ(lines[9], "3.   1/ 2/91  TOLEDO");
  EXPECT_EQ(lines[10], "4.  12/31/90  LAKE O THE PINES                   ice on the guides");
  // The list runs from the newest date down by its two-digit year, so 2001, as 01, comes after
  // 1990.
  EXPECT_EQ(lines[11], "5.  05/06/01  AARDVARK POND");
  EXPECT_EQ(lines[12].rfind("6.", 0), std::string::npos);
}

// The days an import added, deleted and imported again: the log as it was,
// byte for byte.
TEST(DeleteEndToEnd, TheDeletedDaysImportedBackGiveTheLogBack) {
  TempDir log, scratch;
  SixDayLog(log, scratch);
  const std::map<std::string, std::string> before = Files(log.path());
  // The expression picks days 5 and 6, the last in the log. Days 1 to 4 keep their numbers, and an
  // import that adds at the end can put the two back where they were.
  const ToolRun deleted =
      RunTool(scratch, LUNKER_DELETE_BINARY, {"--yes", "--where", "date>=1992-01-01", log.str()});
  ASSERT_EQ(deleted.status, 0) << deleted.err;
  EXPECT_NE(deleted.out.find("Deleted 2 days"), std::string::npos) << deleted.out;
  const std::vector<std::string> aside = DeletedFiles(log.path());
  ASSERT_EQ(aside.size(), 1u);
  const fs::path csv = scratch.path() / "deleted.csv";
  // The set-aside file has to leave the log's directory, not just be copied: Files takes in
  // whatever lies there, and one file more would fail the last comparison.
  fs::rename(log.path() / aside[0], csv);

  const ToolRun back = RunTool(scratch, LUNKER_IMPORT_BINARY, {csv.string(), log.str()});
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(Files(log.path()), before);
}

TEST(DeleteEndToEnd, AsksOnATerminalAndOnlyYesDeletes) {
  TempDir log, scratch;
  SixDayLog(log, scratch);
  const std::map<std::string, std::string> before = Files(log.path());
  {
    TmuxSession terminal({LUNKER_DELETE_BINARY, "1", "4"}, In(log.path()));
    ASSERT_TRUE(terminal.WaitForText("Delete 2 days? y/N"));
    Keys(terminal, "n\r");
    // A refusal by the user ends with status 1, apart from the 2 of a request that cannot be
    // carried out. The screen can still be read after the program has ended.
    EXPECT_EQ(terminal.WaitForExit(), 1);
    EXPECT_TRUE(terminal.WaitForText("Nothing deleted."));
  }
  // The snapshot also shows that no set-aside file was made before the question was answered.
  EXPECT_EQ(Files(log.path()), before);
  {
    TmuxSession terminal({LUNKER_DELETE_BINARY, "1", "4"}, In(log.path()));
    ASSERT_TRUE(terminal.WaitForText("Delete 2 days? y/N"));
    Keys(terminal, "y\r");
    EXPECT_EQ(terminal.WaitForExit(), 0);
  }
  // Days 1 and 4 take 5 of the 8 detail records and 3 of the 6 remarks records with them.
  EXPECT_EQ(RunTool(scratch, LUNKER_CHECK_BINARY, {log.str()}).out,
            "sound: 4 days, 3 detail records, 3 remarks records, 4 index entries\n");
}

// One command line that must be refused. The name becomes part of the test's name, so it must be
// unique and hold only letters, digits or underscores; err is the whole error output, compared
// exactly.
struct Refusal {
  const char* name;
  std::vector<std::string> arguments;  // the log's directory goes last
  std::string err;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Refusal.
// Without it a failing case would be shown as raw bytes.
void PrintTo(const Refusal& c, std::ostream* out) { *out << c.name; }

class DeleteRefusal : public ::testing::TestWithParam<Refusal> {};

// Each refusal: one line, status 2, and the directory as it was.
TEST_P(DeleteRefusal, WritesNothing) {
  TempDir log, scratch;
  SixDayLog(log, scratch);
  const std::map<std::string, std::string> before = Files(log.path());
  std::vector<std::string> arguments = GetParam().arguments;
  arguments.push_back(log.str());
  const ToolRun run = RunTool(scratch, LUNKER_DELETE_BINARY, arguments);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, GetParam().err);
  EXPECT_EQ(Files(log.path()), before);
}

// In NoSuchDay, day 2 exists and 9 does not: one wrong number refuses the whole request, not just
// that day. NoTerminalToAskOn is the case without --yes and needs an input that is not a terminal.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteRefusal,
    ::testing::Values(
        Refusal{"NoSuchDay",
                {"--yes", "2", "9"},
                "lunkerledger-delete: no day 9 in the log (it holds 6 days); nothing deleted\n"},
        Refusal{"NothingMatches",
                {"--yes", "--where", "species=pike"},
                "lunkerledger-delete: no day in the log matches --where; nothing deleted\n"},
        Refusal{"NoTerminalToAskOn",
                {"2"},
                "lunkerledger-delete: no terminal to ask on: give --yes to delete without "
                "asking\n"},
        Refusal{"DaysAndWhere",
                {"--yes", "2", "--where", "species=bass"},
                "lunkerledger-delete: give day numbers or --where, not both; see --help\n"},
        Refusal{"BadExpression",
                {"--yes", "--where", "specie=bass"},
                "lunkerledger-delete: --where: column 1: no field \"specie\"; the nearest is "
                "species\n"},
        Refusal{"NoDays",
                {"--yes"},
                "lunkerledger-delete: name the days to delete: their numbers, or --where; see "
                "--help\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeleteEndToEnd, ALogInUseAFullDiskAndADryRunWriteNothing) {
  TempDir log, scratch;
  SixDayLog(log, scratch);
  const std::map<std::string, std::string> before = Files(log.path());
  {
    PosixFileSystem files(log.str());
    // Even a read-only holder keeps the delete out. The block ends the hold before the next runs,
    // which would otherwise be refused for the wrong reason.
    const LogFiles holder = LogFiles::OpenExisting(files, LogAccess::ReadOnly);
    const ToolRun run = RunTool(scratch, LUNKER_DELETE_BINARY, {"--yes", "2", log.str()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("in use"), std::string::npos) << run.err;
  }
  EXPECT_EQ(Files(log.path()), before);

  // A file-size limit stops the new files part-way: the old log stays, and
  // nothing new is left beside it.
  const ToolRun limited = RunTool(scratch, LUNKER_DELETE_BINARY, {"--yes", "2", log.str()},
                                  "/dev/null", "ulimit -f 1; ");
  // In POSIX sh the limit counts 512-byte blocks, and eight detail records of 128 bytes need 1024.
  // Passing the limit raises SIGXFSZ, which by default kills the process; the message can appear
  // only where that signal does not.
  EXPECT_EQ(limited.status, 2);
  EXPECT_NE(limited.err.find("File too large; nothing deleted"), std::string::npos) << limited.err;
  EXPECT_EQ(Files(log.path()), before);

  // A dry run needs neither --yes nor a terminal, as it has nothing to ask.
  const ToolRun dry = RunTool(scratch, LUNKER_DELETE_BINARY, {"--dry-run", "2", "5", log.str()});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_NE(dry.out.find("2 days would be deleted; nothing written"), std::string::npos);
  EXPECT_EQ(Files(log.path()), before);
}

void Put(const fs::path& path, const std::string& bytes) {
  // The stream is a temporary and closes at the end of the statement, so the bytes are in the file
  // before a tool is started on it.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(CompactEndToEnd, DeadSpaceGoesAndADamagedLogIsRefused) {
  TempDir log, scratch;
  SixDayLog(log, scratch);
  // A catch line no day reaches, as a store cut short leaves it.
  const fs::path details = log.path() / kDetailFileName;
  // 128 bytes are exactly one detail record, so the file grows to nine whole records and has no
  // torn end.
  Put(details, Slurp(details) + std::string(128, ' '));
  const ToolRun run = RunTool(scratch, LUNKER_CHECK_BINARY, {"--compact", log.str()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("compacted: 1 detail and 0 remarks records no day reached left out\n"
                         "after compacting: sound: 6 days, 8 detail records"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(fs::file_size(details), 8 * 128u);

  // An index entry naming no day: refused, every file as it was.
  const fs::path index = log.path() / kIndexFileName;
  std::string entries = Slurp(index);
  // 99 is past the six days of the log. The compacting before has removed the dead space, which
  // leaves this as the one thing wrong.
  entries[29] = 99;
  Put(index, entries);
  // Taken after the damage is written, so the comparison shows that the refused run did not mend
  // the index either.
  const std::map<std::string, std::string> before = Files(log.path());
  const ToolRun damaged = RunTool(scratch, LUNKER_CHECK_BINARY, {"--compact", log.str()});
  EXPECT_EQ(damaged.status, 1);
  EXPECT_EQ(damaged.err,
            "lunkerledger-check: the log is damaged; nothing compacted: --repair "
            "it first\n");
  EXPECT_EQ(Files(log.path()), before);
}

// A rewrite cut short is told as such, read as its commit decides, and
// settled by the next open that may write.
TEST(CompactEndToEnd, TheCheckTellsOfARewriteCutShort) {
  TempDir log, scratch, rewritten;
  SixDayLog(log, scratch);
  rewritten.CopyFrom(log.path());
  // Day 6 has no catches or remarks, so the old and new logs differ in their reports only by 6 or
  // 5 days and index entries.
  ASSERT_EQ(RunTool(scratch, LUNKER_DELETE_BINARY, {"--yes", "6", rewritten.str()}).status, 0);
  std::vector<std::pair<std::string, std::string>> names;
  for (LogPart part : kLogParts) {
    Put(log.path() / TemporaryNameOf(part), Slurp(rewritten.path() / FileNameOf(part)));
    names.emplace_back(TemporaryNameOf(part), FileNameOf(part));
  }

  // New files but no commit: the old log, and the new files thrown away.
  const ToolRun uncommitted = RunTool(scratch, LUNKER_CHECK_BINARY, {log.str()});
  EXPECT_EQ(uncommitted.status, 0) << uncommitted.out;
  EXPECT_EQ(uncommitted.out, RewriteNote(RewriteState::Uncommitted) +
                                 "\nsound: 6 days, 8 detail records, 6 remarks records, 6 index "
                                 "entries\n");

  // Committed, the day file renamed already: the new log is read, and
  // completed by an open that may write.
  Put(log.path() / kRewriteRecordName, CommitRecordText(names));
  // The day file is now new while the others still wait under temporary names, so a reader must
  // combine both. The rename throws if the temporary is gone, so the check before must have left
  // it in place.
  fs::rename(log.path() / TemporaryNameOf(LogPart::Day), log.path() / kDayFileName);
  const ToolRun committed = RunTool(scratch, LUNKER_CHECK_BINARY, {log.str()});
  EXPECT_EQ(committed.status, 0) << committed.out;
  EXPECT_EQ(committed.out, RewriteNote(RewriteState::Committed) +
                               "\nsound: 5 days, 8 detail records, 6 remarks records, 5 index "
                               "entries\n");
  // The plain check above read the new log without finishing the renames; --repair opens it for
  // writing and does.
  const ToolRun completed = RunTool(scratch, LUNKER_CHECK_BINARY, {"--repair", log.str()});
  EXPECT_EQ(completed.status, 0) << completed.err;
  EXPECT_EQ(completed.out.substr(0, completed.out.find('\n')),
            RewriteNote(RewriteState::RolledForward));
  for (LogPart part : kLogParts) {
    EXPECT_EQ(Slurp(log.path() / FileNameOf(part)), Slurp(rewritten.path() / FileNameOf(part)));
    EXPECT_FALSE(fs::exists(log.path() / TemporaryNameOf(part)));
  }
  // With the commit record gone, a later open has no rewrite left to complete.
  EXPECT_FALSE(fs::exists(log.path() / kRewriteRecordName));
}

}  // namespace
}  // namespace lunker
