// The check and the export as built, run on copies of real logs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "store/file_io.h"
#include "store/log_files.h"
#include "support/log_builder.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"
#include "support/tool_run.h"

namespace lunker {
namespace {

namespace fs = std::filesystem;

// Runs the built command-line tools as separate processes and compares their exit status, standard
// output and standard error with fixed text or fixture files. Tests that need a log work on a copy
// in one TempDir, since a repair changes the log in place, while a second TempDir goes to RunTool
// as its working space. The statuses expected here form one scheme: 0 for success, 1 for a log
// read with something damaged in it, 2 for a run refused or broken off. Where a tool must not
// write, the test compares file sizes or bytes as well as the message.
const fs::path kFixtures = LUNKER_FIXTURES;

// Sorted because directory_iterator gives entries in no fixed order; a caller can then compare the
// whole list, which also shows up a file that should not be there, such as a backup.
std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ToolsEndToEnd, ForeignLogExportsAsExpected) {
  TempDir log, scratch;
  log.CopyFrom(kFixtures / "foreign-log");

  const ToolRun csv = RunTool(scratch, LUNKER_EXPORT_BINARY, {log.str()});
  EXPECT_EQ(csv.out, Slurp(kFixtures / "foreign-log.csv"));
  // Its remarks file ends in a torn record: said, and the status tells.
  EXPECT_EQ(csv.err, "lunkerledger-export: LUNKLDG.REM: partial record 5 (4 bytes) left out\n");
  EXPECT_EQ(csv.status, 1);

  // The other format reads the same torn log, so its status is 1 too, although its output matches
  // the fixture in full.
  const ToolRun json = RunTool(scratch, LUNKER_EXPORT_BINARY, {"--json", log.str()});
  EXPECT_EQ(json.out, Slurp(kFixtures / "foreign-log.json"));
  EXPECT_EQ(json.status, 1);
}

TEST(ToolsEndToEnd, CheckFindsTheTornRecordAndRepairMendsIt) {
  TempDir log, scratch;
  log.CopyFrom(kFixtures / "foreign-log");
  // Kept from before the repair, to show later that mending the remarks file leaves the day file's
  // bytes alone.
  const std::string before = Slurp(log.path() / kDayFileName);

  const ToolRun found = RunTool(scratch, LUNKER_CHECK_BINARY, {log.str()});
  EXPECT_EQ(found.status, 1) << found.out << found.err;
  EXPECT_EQ(found.out, "LUNKLDG.REM: record 5 is partial (4 of 83 bytes)\n1 problem found\n");
  // Four whole records of 83 bytes and 4 bytes of a fifth, 336 in all: without --repair the check
  // reports the tail but leaves it in place.
  EXPECT_EQ(fs::file_size(log.path() / kRemarksFileName), 4 * 83 + 4u);

  const ToolRun repaired = RunTool(scratch, LUNKER_CHECK_BINARY, {"--repair", log.str()});
  EXPECT_EQ(repaired.status, 0) << repaired.out << repaired.err;
  EXPECT_NE(repaired.out.find("repaired: LUNKLDG.REM: partial record 5 cut off"), std::string::npos)
      << repaired.out;
  // 332 bytes: the partial record is cut off, not filled up to a whole one, and the four records
  // before it stay.
  EXPECT_EQ(fs::file_size(log.path() / kRemarksFileName), 4 * 83u);
  EXPECT_EQ(Slurp(log.path() / kDayFileName), before);
  // Its index writes a month as a blank and a digit, which readers take as "0"
  // and a digit: no damage, so the index is left as it was.
  EXPECT_EQ(Names(log.path()),
            (std::vector<std::string>{"LUNKLDG.DTL", "LUNKLDG.HDR", "LUNKLDG.IDX", "LUNKLDG.REM"}));

  // A fresh process reads the log from disk again, so this shows that the repair was stored and
  // left nothing else to report.
  const ToolRun again = RunTool(scratch, LUNKER_CHECK_BINARY, {log.str()});
  EXPECT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(again.out, "sound: 4 days, 6 detail records, 4 remarks records, 4 index entries\n");
}

TEST(ToolsEndToEnd, ADraftIsToldByTheCheckAndLeftOutOfTheExport) {
  TempDir log, scratch;
  log.CopyFrom(kFixtures / "foreign-log");
  // Cuts the 4 torn bytes off first. With them the check would end with status 1, and the draft's
  // own effect on the status could not be seen.
  fs::resize_file(log.path() / kRemarksFileName, 4 * 83);  // sound
  // Taken after the cut and before the draft is written, so the draft is the one difference
  // between this export and the later one.
  const ToolRun exported = RunTool(scratch, LUNKER_EXPORT_BINARY, {"--json", log.str()});
  // Blanks, which no day record holds where its numbers are.
  std::ofstream(log.path() / "LUNKLDG.DFT", std::ios::binary) << std::string(128, ' ');

  const ToolRun checked = RunTool(scratch, LUNKER_CHECK_BINARY, {log.str()});
  EXPECT_EQ(checked.status, 0) << checked.out << checked.err;  // no damage
  EXPECT_EQ(checked.out,
            "LUNKLDG.DFT: a day typed but not stored that cannot be read whole (its day record "
            "is damaged); the program sets it aside at its next start\n"
            "sound: 4 days, 6 detail records, 4 remarks records, 4 index entries\n");
  const ToolRun again = RunTool(scratch, LUNKER_EXPORT_BINARY, {"--json", log.str()});
  EXPECT_EQ(again.status, exported.status);
  EXPECT_EQ(again.out, exported.out);
}

// The export writes as it reads: an output that fails part-way (a full disk,
// a reader gone while SIGPIPE is ignored) is said, with status 2, and nothing
// else follows it.
TEST(ToolsEndToEnd, AnOutputThatFailsIsSaid) {
  TempDir log, scratch;
  LogBuilder days;
  // Enough days that the output cannot fit in a pipe's buffer: the export is still writing when
  // head has taken its byte and gone. A short output could be written whole without meeting the
  // error.
  for (int d = 1; d <= 3000; ++d) days.Day(DayAt("LAKE FORK", " 42303"), {Catch("BASS", d)});
  days.WriteTo(log.path());
  // Four bytes, less than a record, so a full run would also report a partial record. The exact
  // comparison below shows that this remark is absent once the output has failed.
  std::ofstream(log.path() / kRemarksFileName, std::ios::binary | std::ios::app) << "torn";
  struct Case {
    const char* shell;
    const char* said;
  };
  // /dev/full refuses every write for lack of space. In the second case the tool inherits the
  // ignored SIGPIPE, so its write returns an error instead of ending it by signal; the status goes
  // to standard error because standard output is the broken pipe.
  for (const Case& c :
       {Case{"\"$0\" \"$1\" \"$2\" >/dev/full; echo \"status $?\"",
             "lunkerledger-export: standard output: No space left on device\nstatus 2\n"},
        Case{"trap '' PIPE; { \"$0\" \"$1\" \"$2\"; echo \"status $?\" >&2; } | head -c 1 "
             ">/dev/null",
             "lunkerledger-export: standard output: Broken pipe\nstatus 2\n"}}) {
    // "--" ends the options and so asks for the default format, while keeping the log in $2 for
    // both runs.
    for (const char* format : {"--json", "--"}) {
      // The leading exec joins standard error to the output that RunProcess returns, so message
      // and status arrive as one text. The binary, format and log become $0, $1 and $2.
      const ProcessResult result = RunProcess({"sh", "-c", std::string("exec 2>&1; ") + c.shell,
                                               LUNKER_EXPORT_BINARY, format, log.str()});
      EXPECT_EQ(result.output, c.said) << c.shell << " " << format;
    }
  }
}

TEST(ToolsEndToEnd, LogInUseIsNotRead) {
  TempDir log, scratch;
  log.CopyFrom(kFixtures / "foreign-log");
  // Declared before the holder, so it is destroyed after it. The holder must stay alive through
  // both runs below, or the tools would find the log free.
  PosixFileSystem files(log.str());
  LogFiles holder =
      LogFiles::OpenExisting(files, LogAccess::ReadOnly);  // holds the lock as the program would

  const ToolRun check = RunTool(scratch, LUNKER_CHECK_BINARY, {"--repair", log.str()});
  EXPECT_EQ(check.status, 2);
  EXPECT_EQ(check.out, "");
  EXPECT_NE(check.err.find("LUNKLDG.HDR: the log is in use"), std::string::npos) << check.err;
  const ToolRun exported = RunTool(scratch, LUNKER_EXPORT_BINARY, {log.str()});
  EXPECT_EQ(exported.status, 2);
  EXPECT_EQ(exported.out, "");
  EXPECT_NE(exported.err.find("in use"), std::string::npos) << exported.err;
  // Still 336 bytes: the refused --repair did not cut the torn record.
  EXPECT_EQ(fs::file_size(log.path() / kRemarksFileName), 4 * 83 + 4u);
}

TEST(ToolsEndToEnd, IncompleteLogIsRefusedAndNothingIsCreated) {
  TempDir log, scratch;
  log.CopyFrom(kFixtures / "foreign-log");
  fs::remove(log.path() / kDetailFileName);

  for (const char* binary : {LUNKER_CHECK_BINARY, LUNKER_EXPORT_BINARY}) {
    const ToolRun run = RunTool(scratch, binary, {log.str()});
    EXPECT_EQ(run.status, 2) << binary;
    EXPECT_NE(run.err.find("LUNKLDG.DTL: no such file"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
  // A refused run must not leave an empty detail file behind, which would turn a missing file into
  // one that seems to hold no records.
  EXPECT_FALSE(fs::exists(log.path() / kDetailFileName));
  EXPECT_EQ(RunTool(scratch, LUNKER_CHECK_BINARY, {(log.path() / "nowhere").string()}).status, 2);
}

// One command line and its expected answer. The status also picks the stream searched, and each
// text in shown need only occur somewhere in it.
struct ArgumentCase {
  const char* name;
  const char* binary;
  std::vector<std::string> arguments;
  int status;
  std::vector<std::string> shown;  // on standard output, or on standard error when refused
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the type's namespace;
// otherwise a failure prints the struct as raw bytes.
void PrintTo(const ArgumentCase& c, std::ostream* out) { *out << c.name; }

class ToolsCommandLine : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(ToolsCommandLine, Answers) {
  TempDir scratch;
  const ToolRun run = RunTool(scratch, GetParam().binary, GetParam().arguments);
  EXPECT_EQ(run.status, GetParam().status) << run.out << run.err;
  // Text sent to the wrong stream fails the test, as the other stream is never searched when the
  // status is as expected.
  const std::string& text = GetParam().status == 0 ? run.out : run.err;
  for (const std::string& part : GetParam().shown) {
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  }
}

// Fragments, not the whole help, so rewording elsewhere breaks nothing. The version number recurs
// in the cases below and in the version test, and has to change in all of them together.
const std::vector<std::string> kCheckHelp = {"lunkerledger-check (LUNKERLEDGER 1.5)", "--repair",
                                             "LUNKLDG.IDX.bak", "Exit status: 0"};
const std::vector<std::string> kExportHelp = {"lunkerledger-export (LUNKERLEDGER 1.5)",
                                              "--json",
                                              "ten years after the current one",
                                              "is 00",
                                              "HH:00",
                                              "trailing blanks",
                                              "Exit status: 0"};

// The lambda turns each case's name into the test's suffix, as in Answers/CheckHelp, so names must
// be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ToolsCommandLine,
    ::testing::Values(
        ArgumentCase{"CheckHelp", LUNKER_CHECK_BINARY, {"--help"}, 0, kCheckHelp},
        ArgumentCase{"CheckVersion",
                     LUNKER_CHECK_BINARY,
                     {"--version"},
                     0,
                     {"lunkerledger-check (LUNKERLEDGER) 1.5\n"}},
        ArgumentCase{"ExportHelp", LUNKER_EXPORT_BINARY, {"--help"}, 0, kExportHelp},
        ArgumentCase{"ExportVersion",
                     LUNKER_EXPORT_BINARY,
                     {"--version"},
                     0,
                     {"lunkerledger-export (LUNKERLEDGER) 1.5\n"}},
        ArgumentCase{
            "CheckUnknownOption", LUNKER_CHECK_BINARY, {"--fix"}, 2, {"unknown option --fix"}},
        ArgumentCase{"ExportTwoDirectories",
                     LUNKER_EXPORT_BINARY,
                     {"a", "b"},
                     2,
                     {"one directory at most"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every message that quotes what it was given shows a control byte or a byte
// that is not UTF-8 as a glyph: a header holding ESC [2J clears no terminal.
TEST(ToolsEndToEnd, MessagesQuoteInputWithoutControls) {
  TempDir log, scratch;
  log.CopyFrom(kFixtures / "foreign-log");
  // A screen-clearing sequence, a window-title sequence closed by BEL, and 0xFF, a byte that
  // occurs nowhere in valid UTF-8.
  const std::string hostile = "\x1b[2J\x1b]0;owned\x07\xff";
  const fs::path csv = scratch.path() / "days.csv";
  std::ofstream(csv, std::ios::binary) << "day," << hostile << "\r\n1,x\r\n";
  const fs::path json = scratch.path() / "days.json";
  // After a complete object JSON allows only a comma or the closing bracket, so parsing fails
  // exactly at the 0xFF.
  std::ofstream(json, std::ios::binary) << "[{\"sky\": \"a\"} \xff" << hostile << "]";
  // The same bytes come in by different ways: a path, an option's name, an option's value, a CSV
  // heading and JSON text.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {LUNKER_CHECK_BINARY, {hostile}},
      {LUNKER_EXPORT_BINARY, {"--" + hostile}},
      {LUNKER_STATS_BINARY, {"--by", hostile, log.str()}},
      {LUNKER_STATS_BINARY, {"--where", "sky=a " + hostile, log.str()}},
      {LUNKER_STATS_BINARY, {"--html", scratch.str() + "/" + hostile + "/page.html", log.str()}},
      {LUNKER_IMPORT_BINARY, {csv.string(), log.str()}},
      {LUNKER_IMPORT_BINARY, {"--json", json.string(), log.str()}},
      {LUNKER_IMPORT_BINARY, {scratch.str() + "/" + hostile, log.str()}},
  };
  for (const auto& [binary, arguments] : cases) {
    const ToolRun run = RunTool(scratch, binary, arguments);
    EXPECT_NE(run.status, 0) << binary;
    // The parser's own quote stops at the stray byte, shown as its glyph.
    const bool json = arguments[0] == "--json";
    // ESC is expected as a left arrow, so the first sequence reads as that arrow and "[2J"; 0xFF
    // is expected as a no-break space.
    EXPECT_NE(run.err.find(json ? "\u00a0" : "\u2190[2J"), std::string::npos)
        << binary << ": " << run.err;
    for (char c : run.err) {
      // Where char is signed, the arrow's first byte 0xE2 would be -30 and fail the test against
      // 0x20. Bytes from 0x80 up must pass, since the glyphs are UTF-8.
      const unsigned char byte = static_cast<unsigned char>(c);
      EXPECT_TRUE(byte >= 0x20 || c == '\n') << binary << ": " << run.err;
      EXPECT_NE(byte, 0xFF) << binary << ": " << run.err;
    }
  }
}

// --version prints the version alone, and every line of --help fits 80 columns.
TEST(ToolsEndToEnd, VersionAloneAndHelpWithinEightyColumns) {
  TempDir scratch;
  const std::pair<const char*, const char*> tools[] = {
      {LUNKER_CHECK_BINARY, "lunkerledger-check"},   {LUNKER_EXPORT_BINARY, "lunkerledger-export"},
      {LUNKER_IMPORT_BINARY, "lunkerledger-import"}, {LUNKER_STATS_BINARY, "lunkerledger-stats"},
      {LUNKER_DELETE_BINARY, "lunkerledger-delete"}, {LUNKER_BINARY, "lunkerledger"}};
  for (const auto& [binary, name] : tools) {
    const ToolRun version = RunTool(scratch, binary, {"--version"});
    EXPECT_EQ(version.status, 0) << name;
    // Compared as a string_view because comparing the pointers would not compare the text. For the
    // main program only the status is checked.
    if (std::string_view(name) != "lunkerledger") {
      EXPECT_EQ(version.out, std::string(name) + " (LUNKERLEDGER) 1.5\n");
    }
    const ToolRun help = RunTool(scratch, binary, {"--help"});
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) {
      std::size_t columns = 0;
      // Counts characters, not bytes, by skipping UTF-8 continuation bytes (binary 10xxxxxx): a
      // left arrow, E2 86 90, adds 1 and not 3.
      for (char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      EXPECT_LE(columns, 80u) << name << ": " << line;
    }
  }
}

// A slip of tab completion must not write a page or a table over the log.
TEST(ToolsEndToEnd, NoToolWritesOverTheLog) {
  TempDir log, scratch;
  log.CopyFrom(kFixtures / "foreign-log");
  std::vector<std::string> before;
  for (const char* name : {kDayFileName, kDetailFileName, kRemarksFileName, kIndexFileName})
    before.push_back(Slurp(log.path() / name));
  // Running inside the log directory lets the cases name its files by relative paths, and the
  // tools are given no log directory.
  const std::string in = "cd '" + log.str() + "' && ";
  struct Case {
    const char* binary;
    std::vector<std::string> arguments;
    std::string before, says;
  };
  // Leaves the log directory and comes back in, so the path reaches the same file under a
  // different spelling that comparing names as text would miss.
  const std::string parent = "../" + log.path().filename().string() + "/";
  // The redirections append because the shell opens the file before the tool starts: a plain >
  // would empty the log file before the tool could refuse. The draft is refused by name although
  // no such file exists yet.
  const Case cases[] = {
      {LUNKER_STATS_BINARY,
       {"--html", "LUNKLDG.HDR"},
       in,
       "--html LUNKLDG.HDR: that is the log's LUNKLDG.HDR"},
      {LUNKER_STATS_BINARY, {"--html", "./LUNKLDG.IDX"}, in, "that is the log's LUNKLDG.IDX"},
      {LUNKER_STATS_BINARY,
       {"--html", parent + "LUNKLDG.DTL"},
       in,
       "that is the log's LUNKLDG.DTL"},
      {LUNKER_STATS_BINARY, {"--html", "LUNKLDG.DFT"}, in, "that is the log's LUNKLDG.DFT"},
      {LUNKER_STATS_BINARY,
       {"--csv"},
       in + "exec >>LUNKLDG.REM; ",
       "standard output is the log's LUNKLDG.REM"},
      {LUNKER_EXPORT_BINARY,
       {},
       in + "exec >>LUNKLDG.HDR; ",
       "standard output is the log's LUNKLDG.HDR"},
      {LUNKER_CHECK_BINARY,
       {},
       in + "exec >>LUNKLDG.IDX; ",
       "standard output is the log's LUNKLDG.IDX"},
      {LUNKER_IMPORT_BINARY,
       {(kFixtures / "foreign-log.csv").string()},
       in + "exec >>LUNKLDG.HDR; ",
       "standard output is the log's LUNKLDG.HDR"},
  };
  for (const Case& c : cases) {
    // The redirection is the tool's standard output: given here, not by RunTool.
    std::vector<std::string> argv = {
        "sh", "-c", c.before + "\"$0\" \"$@\" 2>\"$ERR\"; echo $? >\"$OUT\"", c.binary};
    // These become "$@" and the binary is $0. Status and standard error go to files in scratch,
    // named through the environment, because standard output may be the log file under test.
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    ::setenv("OUT", (scratch.path() / "status").c_str(), 1);
    ::setenv("ERR", (scratch.path() / "stderr").c_str(), 1);
    RunProcess(argv);
    const std::string err = Slurp(scratch.path() / "stderr");
    EXPECT_EQ(Slurp(scratch.path() / "status"), "2\n") << c.says << err;
    EXPECT_NE(err.find(c.says + "; nothing written"), std::string::npos) << err;
    // Walks the saved contents in step with the names, so both loops must list the four files in
    // the same order.
    std::size_t k = 0;
    for (const char* name : {kDayFileName, kDetailFileName, kRemarksFileName, kIndexFileName})
      EXPECT_EQ(Slurp(log.path() / name), before[k++]) << c.says << " " << name;
    EXPECT_FALSE(fs::exists(log.path() / "LUNKLDG.DFT"));
  }
}

}  // namespace
}  // namespace lunker
