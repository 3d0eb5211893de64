// The statistics as built: its statuses and messages on real logs, and its
// page opened in a real browser.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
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

// Runs the statistics program as a separate process on logs written fresh into temporary
// directories, then checks exit status, standard output, standard error and, for a page, the file
// written. A single generator supplies the log, the same on each call, and expected numbers in
// several tests (40 days, 41 over two logs, day 41 refused) rest on it. The statuses expected are
// 0 for a full answer, 1 for an answer with damage reported, and 2 for a refusal. Tests that harm
// or lock a log do it between runs, so their steps depend on order.
ToolRun RunStats(const TempDir& scratch, const std::vector<std::string>& arguments,
                 const char* binary = LUNKER_STATS_BINARY) {
  return RunTool(scratch, binary, arguments);
}

// Forty days over three years at four places, with a few catch lines each.
LogBuilder GeneratedLog() {
  // The ampersand in the third sky matters: the page test looks for it escaped as &amp;amp;.
  static const char* const kPlaces[] = {"TOLEDO BEND", "SAM RAYBURN", "LAKE FORK", "CADDO"};
  static const char* const kSpecies[] = {"BASS", "CRAPPIE", "BLUEGILL", "CATFISH", "STRIPER"};
  static const char* const kSkies[] = {"CLEAR", "CLOUDY", "RAIN & WIND", "HAZY"};
  LogBuilder log;
  for (int k = 0; k < 40; ++k) {
    char date[8];
    // Month, day and year each depend only on k modulo 12, so there are twelve distinct dates: k =
    // 3 gives " 42222" and so does k = 15. The place repeats with them, but the water temperature
    // differs, 57 against 63. Days run 1, 8, 15 or 22, valid in any month. Single digits are
    // padded with a space, the year with a zero, making six characters and the terminator.
    std::snprintf(date, sizeof date, "%2d%2d%02d", 1 + k % 12, 1 + (k * 7) % 28, 22 + k % 3);
    DayRecord day = DayAt(kPlaces[k % 4], date);
    day.waterTemp = std::to_string(48 + (k * 3) % 30);
    day.airTemp = static_cast<std::int16_t>(40 + (k * 5) % 50);
    day.barometer = static_cast<std::int16_t>(2980 + (k * 7) % 60);
    day.baroTrend = k % 3 == 0 ? '+' : k % 3 == 1 ? '-' : ' ';
    day.sky = kSkies[k % 4];
    day.majorHi = " 630";
    day.minorHi = "1200";
    std::vector<DetailRecord> lines;
    // A day gets zero to three lines, sixty in the whole log. The place also follows k % 4, so
    // TOLEDO BEND days have no catch at all and CADDO days have three each.
    for (int n = 0; n < k % 4; ++n) {
      DetailRecord line = Catch(kSpecies[(k + n) % 5], 1 + (k * n) % 6);
      line.time = static_cast<std::int16_t>(600 + 100 * n + (k % 2) * 30);
      line.depth = static_cast<std::int16_t>(2 + (k + n) % 15);
      line.lure = n % 2 ? "JIG" : "CRANKBAIT";
      line.fishSize = std::to_string(10 + k % 9) + "in";
      lines.push_back(line);
    }
    log.Day(day, lines, {"remark one", "remark two"});
  }
  return log;
}

void WriteGeneratedLog(const fs::path& dir) { GeneratedLog().WriteTo(dir); }

struct StatusCase {
  const char* name;
  std::vector<std::string> arguments;  // the log's directory is added last
  int status;
  // Without the program's name in front or the newline behind; the test adds both.
  std::string error;  // one line on standard error
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const StatusCase& c, std::ostream* out) { *out << c.name; }

class StatsStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatsStatus, AnswersWithOneLine) {
  TempDir log, scratch;
  WriteGeneratedLog(log.path());
  std::vector<std::string> arguments = GetParam().arguments;
  arguments.push_back(log.str());
  const ToolRun run = RunStats(scratch, arguments);
  EXPECT_EQ(run.status, GetParam().status) << run.err;
  EXPECT_EQ(run.out, "");
  // Compares the whole of standard error, so a second line or a stray warning fails the case too.
  EXPECT_EQ(run.err, "lunkerledger-stats: " + GetParam().error + "\n");
}

// Columns count from 1: in "species=bass and watertmp<55" the first condition takes 12 characters
// and "and" sits at 14 to 16, so the unknown field starts at 18. Day 41 is one past the generated
// log's last day; a change to the number of days there must be followed here.
INSTANTIATE_TEST_SUITE_P(
    Refusals, StatsStatus,
    ::testing::Values(
        StatusCase{"BadExpression",
                   {"--where", "species=bass and watertmp<55"},
                   2,
                   "--where: column 18: no field \"watertmp\"; the nearest is waterTemp"},
        StatusCase{"UnknownField",
                   {"--by", "lurecolour"},
                   2,
                   "--by: no field \"lurecolour\"; the nearest is lureColor"},
        StatusCase{"LikeNoSuchDay", {"--like", "41"}, 2, "--like 41: the log has days 1 to 40"},
        StatusCase{"LikeNotAPlan",
                   {"--like", "month=4 and species=bass"},
                   2,
                   "--like: column 13: --like compares month, waterTemp, barometer, baroTrend, "
                   "sky, windDirection, windVelocity, moonPhase and location"},
        StatusCase{"TwoForms",
                   {"--csv", "--json"},
                   2,
                   "one of --csv, --json and --html at most; see --help"},
        StatusCase{"NoFileName", {"--html="}, 2, "--html needs a file name; see --help"}),
    [](const auto& info) { return std::string(info.param.name); });

// The three parts share one log and must stay in this order: the lock is let go first, then the
// damage is done, and the removal comes last because that log can no longer be counted.
TEST(StatsEndToEnd, LogInUseMissingFileAndDamagedChain) {
  TempDir log, scratch;
  WriteGeneratedLog(log.path());
  {
    // Declared before the holder that uses it, so it outlives it. The end of this block lets the
    // lock go; otherwise the next run would be refused with status 2 instead of reaching the
    // damaged day.
    PosixFileSystem files(log.str());
    // Holds the lock as the program would.
    LogFiles holder = LogFiles::OpenExisting(files, LogAccess::ReadOnly);
    const ToolRun inUse = RunStats(scratch, {log.str()});
    EXPECT_EQ(inUse.status, 2);
    EXPECT_EQ(inUse.out, "");
    EXPECT_EQ(inUse.err,
              "lunkerledger-stats: LUNKLDG.HDR: the log is in use by another LUNKERLEDGER\n");
  }

  // Day 2's detail chain points outside its file: the rest is counted, and said.
  std::string days = Slurp(log.path() / kDayFileName);
  // Records have a fixed length and no header before them, so day 2 starts one record length into
  // the file. Only that record is decoded, changed and put back in place.
  DayImage image;
  std::copy_n(days.begin() + kDayRecordLength, kDayRecordLength, image.begin());
  DayRecord second = DecodeDayRecord(image);
  // The log has just sixty catch lines, so link 999 is sure to lie outside the detail file.
  second.firstDetail = 999;
  const DayImage damaged = Encode(second);
  std::copy(damaged.begin(), damaged.end(), days.begin() + kDayRecordLength);
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // the program starts.
  std::ofstream(log.path() / kDayFileName, std::ios::binary) << days;
  const ToolRun partly = RunStats(scratch, {"--json", log.str()});
  EXPECT_EQ(partly.status, 1);
  EXPECT_EQ(partly.err,
            "lunkerledger-stats: day 2: detail chain stopped at link 999 from the day, outside its "
            "file\n");
  // The day with the broken chain still counts as fished; only its catch lines are cut short.
  EXPECT_EQ(nlohmann::json::parse(partly.out)["tables"][0]["rows"][0]["daysFished"], 40);

  fs::remove(log.path() / kRemarksFileName);
  const ToolRun missing = RunStats(scratch, {log.str()});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err,
            "lunkerledger-stats: LUNKLDG.REM: no such file (not a complete log here)\n");
  // A run on an incomplete log must not create the file it misses.
  EXPECT_FALSE(fs::exists(log.path() / kRemarksFileName));
}

TEST(StatsEndToEnd, HelpStatesTheMethods) {
  TempDir scratch;
  const ToolRun help = RunStats(scratch, {"--help"});
  EXPECT_EQ(help.status, 0);
  // The pieces are matched byte for byte, including the line break after "Days like:", so
  // rewrapping the help text can fail this test.
  for (const char* part : {"lunkerledger-stats (LUNKERLEDGER 1.5)", "Rate: (fish + 5 x overall)",
                           "a prior worth 5 days", "Days like:\nthe distance is a sum", "moonPhase",
                           "Exit status: 0"}) {
    EXPECT_NE(help.out.find(part), std::string::npos) << part << "\n" << help.out;
  }
}

// Not a terminal: COLUMNS sets the width; the locale the bars.
TEST(StatsEndToEnd, TablesFollowColumnsAndTheLocale) {
  TempDir log, scratch;
  WriteGeneratedLog(log.path());
  struct Setting {
    const char* locale;
    const char* columns;
    std::size_t width;
    bool blocks;
  };
  // An empty COLUMNS and one that is no number both fall back to 80. The bars are block characters
  // in the UTF-8 locale and # in the C locale.
  for (const Setting& setting : {Setting{"C.UTF-8", "50", 50, true}, Setting{"C", "", 80, false},
                                 Setting{"C", "wide", 80, false}}) {
    ::setenv("LC_ALL", setting.locale, 1);
    ::setenv("COLUMNS", setting.columns, 1);
    const ToolRun run = RunStats(scratch, {"--by", "all", log.str()});
    ::unsetenv("LC_ALL");
    ::unsetenv("COLUMNS");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find("\u2588") != std::string::npos, setting.blocks) << setting.locale;
    EXPECT_EQ(run.out.find("  #") != std::string::npos, !setting.blocks) << setting.locale;
    std::istringstream lines(run.out);
    std::size_t widest = 0;
    for (std::string line; std::getline(lines, line);) {
      std::size_t width = 0;
      // Counts characters, not bytes, by skipping UTF-8 continuation bytes, whose top two bits are
      // 10. The block character is the three bytes E2 96 88 and adds one to the width.
      for (char c : line) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      // The line beginning "Rate: " is left out of the measure, so it may be longer than the set
      // width.
      if (line.rfind("Rate: ", 0) != 0) widest = std::max(widest, width);
    }
    EXPECT_LE(widest, setting.width) << setting.columns;
    EXPECT_GE(widest, setting.width - 2) << setting.columns;  // the bars take what is left
  }
}

TEST(StatsEndToEnd, APageThatCannotBeWrittenLeavesNothing) {
  TempDir log, scratch;
  WriteGeneratedLog(log.path());
  const fs::path page = scratch.path() / "no such folder" / "stats.html";
  const ToolRun run = RunStats(scratch, {"--html", page.string(), log.str()});
  EXPECT_EQ(run.status, 2);
  // The system's own reason must follow the path. Only this part is matched, whatever else the
  // message holds.
  EXPECT_NE(run.err.find(page.string() + ": No such file or directory"), std::string::npos)
      << run.err;
  // The program must not make the missing folder for itself either.
  EXPECT_FALSE(fs::exists(page.parent_path()));
}

TEST(StatsEndToEnd, WritesNothingIntoTheLog) {
  TempDir log, scratch;
  WriteGeneratedLog(log.path());
  // Holds contents only, in the order the directory lists them. A changed byte alters an element
  // and an added file lengthens the list, so either shows in the comparison at the end.
  std::vector<std::string> before;
  for (const auto& entry : fs::directory_iterator(log.path()))
    before.push_back(Slurp(entry.path()));
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"--by", "all"}, {"--csv"}, {"--like", "3"}}) {
    std::vector<std::string> withLog = arguments;
    withLog.push_back(log.str());
    const ToolRun run = RunStats(scratch, withLog);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(run.out.empty());
  }
  std::vector<std::string> after;
  for (const auto& entry : fs::directory_iterator(log.path())) after.push_back(Slurp(entry.path()));
  EXPECT_EQ(after, before);
}

// --- the page (tried in a real browser by tests/browser) and several logs ---

TEST(StatsPage, IsOnePageOfItsOwnInWords) {
  TempDir log, scratch;
  WriteGeneratedLog(log.path());
  const fs::path page = scratch.path() / "stats.html";
  // Besides the page, --like 3 is asked for, since the table-like part checked below comes from
  // it.
  const ToolRun written = RunStats(scratch, {"--html", page.string(), "--like", "3", log.str()});
  ASSERT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(written.out, "");
  const std::string html = Slurp(page);
  // Self-contained: nothing to run and nothing to fetch.
  EXPECT_EQ(html.find("<script"), std::string::npos);
  // Bars every such address, not just links: an XML namespace on an inline SVG would fail here as
  // well.
  EXPECT_EQ(html.find("http:"), std::string::npos);
  EXPECT_EQ(html.find("https:"), std::string::npos);
  EXPECT_NE(html.find("RAIN &amp; WIND"), std::string::npos);
  // Headings in words, units on the axes, the --like days on the page.
  for (const char* part : {"<h2>Barometer tendency</h2>", "<h2>Water temperature</h2>",
                           "<h2>Wind direction</h2>", ">Degrees, bands of 5</text>",
                           "id=\"table-like\"", "id=\"chart-calendar\"", "id=\"chart-hours\"",
                           "id=\"table-bests\""}) {
    EXPECT_NE(html.find(part), std::string::npos) << part;
  }
  // The field's own name must not appear as a heading where the worded one belongs.
  EXPECT_EQ(html.find("<h2>baroTrend</h2>"), std::string::npos);
}

TEST(StatsEndToEnd, SeveralLogsCountEachDayOnce) {
  TempDir first, second, scratch;
  WriteGeneratedLog(first.path());
  // The second log: the first's forty days again, and one of its own.
  LogBuilder other = GeneratedLog();
  // The year 26 lies outside the generated 22 to 24, so this day cannot pass for a repeat. It
  // brings one line of three fish, which gives the second log's row its 1 day and 3 fish.
  other.Day(DayAt("ELSEWHERE", " 7 426"), {Catch("BASS", 3)});
  other.WriteTo(second.path());

  const ToolRun both = RunStats(scratch, {"--json", first.str(), second.str()});
  ASSERT_EQ(both.status, 0) << both.err;
  // Takes a copy, because the parsed document is gone at the end of this statement.
  const nlohmann::json tables = nlohmann::json::parse(both.out)["tables"];
  // 40 days from the first log and 1 new from the second. The 40 shared ones are credited to the
  // log named first and show as repeated in the other's row.
  EXPECT_EQ(tables[0]["rows"][0]["daysFished"], 41);
  const nlohmann::json& logs = tables.back();
  EXPECT_EQ(logs["name"], "log");
  // Stops the test here if rows are missing, since indexing a constant JSON array past its end is
  // undefined.
  ASSERT_EQ(logs["rows"].size(), 2u);
  EXPECT_EQ(logs["rows"][0]["log"], first.str());
  EXPECT_EQ(logs["rows"][1]["days"], 1);
  EXPECT_EQ(logs["rows"][1]["fish"], 3);
  EXPECT_EQ(logs["rows"][1]["repeated"], 40);

  // The same log twice, and a log in use among them: refused, and named.
  const ToolRun twice = RunStats(scratch, {first.str(), first.str()});
  EXPECT_EQ(twice.status, 2);
  EXPECT_EQ(twice.err, "lunkerledger-stats: " + first.str() + " and " + first.str() +
                           " are the same directory\n");
  // Locks only the second log, until the test ends. The run must still print nothing, although the
  // first log is free to read.
  PosixFileSystem files(second.str());
  LogFiles holder = LogFiles::OpenExisting(files, LogAccess::ReadOnly);
  const ToolRun inUse = RunStats(scratch, {first.str(), second.str()});
  EXPECT_EQ(inUse.status, 2);
  EXPECT_EQ(inUse.out, "");
  // With several logs the message puts the directory before the file name, which the refusal for a
  // single log does not.
  EXPECT_EQ(inUse.err, "lunkerledger-stats: " + second.str() +
                           ": LUNKLDG.HDR: the log is in use by another LUNKERLEDGER\n");
}

}  // namespace
}  // namespace lunker
