/*
 * Checks the statistics reports against small logs whose results can be worked out by hand. A test
 * typically fills a LogBuilder, puts it into a FaultyFileSystem, opens a StatsSource on that and
 * passes it with StatsOptions to BuildReport or BuildPageReport; the tables are then compared as
 * cell text, or rendered as CSV, JSON, terminal text or a page. Many tests share one worked log of
 * thirty days, so a change to that log moves the expected numbers of all of them. The remaining
 * tests look at the chain reading, the page facts, the wording of headings and the distance
 * between conditions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/faulty_file_system.h"
#include "support/log_builder.h"
#include "support/test_year.h"
#include "tools/stats/stats.h"
#include "tools/stats/stats_like.h"
#include "tools/stats/stats_log.h"
#include "tools/stats/stats_page.h"
#include "tools/stats/stats_page_facts.h"
#include "tools/stats/stats_render.h"
#include "tools/stats/stats_words.h"

namespace lunker {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Fixed at compile time and passed wherever a current year is wanted, so the expected dates do not
// move with the clock.
constexpr int kYear = kTestYear;

// Every day starts with one line whose quantity is its day number, so the quantities read back
// tell which records a chain visited. Links are record numbers counted from 1 while lines() is
// indexed from 0: lines()[298] is record 299, the line of day 299.
TEST(StatsSource, ChainsAcrossTheReadWindowAndBackIntoThemselves) {
  FaultyFileSystem fs;
  LogBuilder log;
  for (int d = 1; d <= 300; ++d) log.Day(DayAt("LAKE", " 1 124"), {Catch("BASS", d)}, {"one"});
  log.lines()[0].nextDetail = 299;  // day 1: its line, then far ahead
  log.lines()[298].nextDetail = 2;  // and back to the start
  log.lines()[4].nextDetail = 5;    // day 5 loops on its line
  log.PutInto(fs);
  StatsSource source(fs);
  std::vector<int> first;
  std::size_t days = 0;
  source.ForEachDay([&](const LoggedDay& day) {
    ++days;
    if (day.number == 1) {
      for (const DetailRecord& line : day.lines) first.push_back(line.quantity);
    }
    // Only detail links were altered, so each day must still have its one remark, day 5 with its
    // looping lines included.
    EXPECT_EQ(day.remarks, std::vector<std::string>{"one"});
  });
  EXPECT_EQ(days, 300u);
  // Day 1 goes from record 1 to 299 and back to 2, where the chain ends. Going backwards in the
  // file is allowed; only a return to a record already visited in the same chain stops it.
  EXPECT_EQ(first, (std::vector<int>{1, 299, 2}));
  // Record 2 is read for day 1, day 2 and day 299, yet none of them is reported, because sharing a
  // record between days is not a loop. Day 5 alone meets its own record again, and it is told
  // once.
  EXPECT_EQ(source.skipped(),
            (std::vector<std::string>{
                "day 5: detail chain stopped at link 5 from record 5, back into the chain"}));
  // Single days are asked for after the full pass: 301 is one past the last and gives no value,
  // while 300, the last, must still be found with its own line.
  EXPECT_FALSE(source.Day(301).has_value());
  EXPECT_EQ(source.Day(300)->lines.front().quantity, 300);
}

// Gives the cell texts of the first table of that name, so the comparisons cover rounding and
// blanks as shown, not the numbers behind them. A missing table marks the test as failed but does
// not stop it; the empty result then also fails the comparison with expected rows.
Rows TableRows(const StatsReport& report, const std::string& name) {
  for (const StatsTable& table : report.tables) {
    if (table.name != name) continue;
    Rows rows;
    for (const auto& row : table.rows) {
      std::vector<std::string> cells;
      for (const StatsCell& cell : row) cells.push_back(cell.text);
      rows.push_back(cells);
    }
    return rows;
  }
  ADD_FAILURE() << "no table " << name;
  return {};
}

// Thirty days: twenty steady ones of 5 fish, a lucky one of 9 of another
// species and nine without a catch; the water 54 and 55 degrees on either side
// of a band's edge.
struct WorkedLog {
  // Both stay open to the tests: one copies records out of log, another changes a day and puts the
  // log into fs again before asking for a report.
  FaultyFileSystem fs;
  LogBuilder log;

  WorkedLog() {
    for (int k = 0; k < 20; ++k) {
      // The stored date is month, day and two-digit year, two characters each with a blank for a
      // leading zero. k = 0 gives " 5 124" and k = 9 gives " 51024", so the extra blank is needed
      // only for the first nine days.
      DayRecord day =
          DayAt("LAKE A", " 5" + std::string(k < 9 ? " " : "") + std::to_string(k + 1) + "24");
      day.waterTemp = k < 10 ? "54" : "55";
      DetailRecord line = Catch("STEADY", 5);
      // Day 4 alone has the larger fish, so the species table must find it among the 3s and show
      // it as typed, "22in".
      line.fishSize = k == 3 ? "22in" : "3";
      line.lure = "JIG";
      log.Day(day, {line});
    }
    DayRecord lucky = DayAt("LAKE B", " 61024");
    lucky.waterTemp = "59";
    DetailRecord nine = Catch("lucky", 9);
    // A size without a number cannot be ranked, which is why the largest fish of this species is
    // expected to be blank.
    nine.fishSize = "big";
    log.Day(lucky, {nine});
    // These days come last in the log but are the earliest by date, so the first date of the
    // summary must be the smallest date and not that of the first record. They have no water
    // temperature either, which puts them under "(not entered)".
    for (int k = 0; k < 9; ++k) log.Day(DayAt("LAKE C", " 7 " + std::to_string(k + 1) + "23"));
    log.PutInto(fs);
  }

  // Sets the year over whatever the caller gave and opens a new source for each report, so one
  // WorkedLog can serve several reports in a test.
  StatsReport Report(StatsOptions options) {
    options.currentYear = kYear;
    StatsSource source(fs);
    return BuildReport(source, options);
  }
};

TEST(StatsTables, SummaryIsWorkedByHand) {
  WorkedLog worked;
  const StatsReport report = worked.Report({});
  // The total is 20 x 5 + 9 = 109 fish. The shares below follow from it: 100 / 109 is 91.7 and 9 /
  // 109 is 8.3 percent. Species and locations go by most fish, months and years by the calendar.
  EXPECT_EQ(TableRows(report, "summary"), (Rows{{"30", "2023-07-01", "2024-06-10", "109"}}));
  EXPECT_EQ(TableRows(report, "species"),
            (Rows{{"STEADY", "20", "100", "91.7", "22in"}, {"lucky", "1", "9", "8.3", ""}}));
  EXPECT_EQ(TableRows(report, "location"), (Rows{{"LAKE A", "20", "100", "5.00"},
                                                 {"LAKE B", "1", "9", "9.00"},
                                                 {"LAKE C", "9", "0", "0.00"}}));
  EXPECT_EQ(
      TableRows(report, "month"),
      (Rows{{"May", "20", "100", "5.00"}, {"June", "1", "9", "9.00"}, {"July", "9", "0", "0.00"}}));
  EXPECT_EQ(TableRows(report, "year"),
            (Rows{{"2023", "9", "0", "0.00"}, {"2024", "21", "109", "5.19"}}));
}

TEST(StatsTables, AnEmptyLogHasEmptyTables) {
  FaultyFileSystem fs;
  LogBuilder().PutInto(fs);
  StatsOptions options;
  options.currentYear = kYear;
  StatsSource source(fs);
  const StatsReport report = BuildReport(source, options);
  // The summary keeps its one row even without days, with blank dates and zero counts, while the
  // grouped tables have no rows at all.
  EXPECT_EQ(TableRows(report, "summary"), (Rows{{"0", "", "", "0"}}));
  EXPECT_TRUE(TableRows(report, "species").empty());
  options.by = AllByFields();
  StatsSource again(fs);
  for (const StatsTable& table : BuildReport(again, options).tables)
    EXPECT_TRUE(table.rows.empty());
  // Day 1 does not exist in an empty log, so asking for days like it is an error and not an empty
  // table.
  options.likeDay = 1;
  StatsSource third(fs);
  EXPECT_THROW(BuildReport(third, options), NoSuchDay);
}

TEST(StatsTables, OneLuckyDayRanksBelowASteadyOne) {
  WorkedLog worked;
  StatsOptions options;
  options.by = {FindStatsField("species"), FindStatsField("waterTemp")};
  const StatsReport report = worked.Report(std::move(options));
  // Overall 109 / 30 = 3.633 a day; the rate is (fish + 5 x 3.633) / (days + 5).
  // Categories by rate; a day without catch lines has no species: no catch.
  EXPECT_EQ(TableRows(report, "by species"), (Rows{{"STEADY", "20", "100", "5.00", "4.73"},
                                                   {"lucky", "1", "9", "9.00", "4.53"},
                                                   {"(no catch)", "9", "0", "0.00", "1.30"}}));
  // Bands in their own order, unless every table is to go by rate.
  EXPECT_EQ(TableRows(report, "by waterTemp"), (Rows{{"50-54", "10", "50", "5.00", "4.54"},
                                                     {"55-59", "11", "59", "5.36", "4.82"},
                                                     {"(not entered)", "9", "0", "0.00", "1.30"}}));
  EXPECT_EQ(report.tables.size(), 2u);  // no summary with --by
  StatsOptions byRate;
  byRate.by = {FindStatsField("waterTemp")};
  byRate.order = TableOrder::Rate;
  EXPECT_EQ(TableRows(worked.Report(std::move(byRate)), "by waterTemp"),
            (Rows{{"55-59", "11", "59", "5.36", "4.82"},
                  {"50-54", "10", "50", "5.00", "4.54"},
                  {"(not entered)", "9", "0", "0.00", "1.30"}}));

  // A field asked for twice, in any case, is one table.
  StatsOptions twice;
  twice.by = {FindStatsField("species"), FindStatsField("Species")};
  EXPECT_EQ(worked.Report(std::move(twice)).tables.size(), 1u);
}

TEST(StatsTables, FiltersKeepTheirDaysAndLines) {
  WorkedLog worked;
  StatsOptions species;
  species.species = "LUCKY";
  const StatsReport lucky = worked.Report(std::move(species));
  // The species filter drops lines, not days: all 30 days and both end dates remain, but only the
  // 9 matching fish are counted. The share below is therefore 100.0, being taken of the fish that
  // passed.
  EXPECT_EQ(TableRows(lucky, "summary"), (Rows{{"30", "2023-07-01", "2024-06-10", "9"}}));
  // The species the filter passed over first are no row of the species table.
  EXPECT_EQ(TableRows(lucky, "species"), (Rows{{"lucky", "1", "9", "100.0", ""}}));

  // Ten days at 54 degrees pass the first part and LAKE B the second, through a match that ignores
  // case. The LAKE C days have no temperature, and a blank does not count as below 55, so 11 days
  // with 59 fish remain.
  StatsOptions where;
  where.where = ParseCondition("waterTemp<55 or location~\"b\"");
  const StatsReport report = worked.Report(std::move(where));
  EXPECT_EQ(TableRows(report, "summary"), (Rows{{"11", "2024-05-01", "2024-06-10", "59"}}));
  EXPECT_EQ(TableRows(report, "location"),
            (Rows{{"LAKE A", "10", "50", "5.00"}, {"LAKE B", "1", "9", "9.00"}}));

  // Tables of what the date gives, past dates only days left out had.
  StatsOptions byDate;
  // The overall average behind the rate comes from the kept days alone: 59 / 11 = 5.364, so May
  // has (50 + 26.82) / 15 = 5.12. May still stands before June, whose rate is higher, because
  // months keep their calendar order.
  byDate.where = ParseCondition("waterTemp>54");
  byDate.by = {FindStatsField("month"), FindStatsField("year")};
  const StatsReport dated = worked.Report(std::move(byDate));
  EXPECT_EQ(TableRows(dated, "by month"),
            (Rows{{"May", "10", "50", "5.00", "5.12"}, {"June", "1", "9", "9.00", "5.97"}}));
  EXPECT_EQ(TableRows(dated, "by year"), (Rows{{"2024", "11", "59", "5.36", "5.36"}}));
}

// Texts compare and group by the program's one capitalising rule, its code
// page's letters included, as the look-up finds them.
TEST(StatsTables, CodePageLettersCompareWithoutRegardToCase) {
  FaultyFileSystem fs;
  LogBuilder log;
  // The literals are split after the escape because a hex escape takes in as many hex digits as
  // follow, and the letter c would be read as one of them. The log holds single code page bytes,
  // while the conditions and expected texts below are written with Unicode escapes.
  log.Day(DayAt("LAC L\x90MAN", " 61424"), {Catch("\x82"
                                                  "crevisse",
                                                  2),
                                            Catch("\x90"
                                                  "CREVISSE",
                                                  3)});
  log.Day(DayAt("LAKE", " 61524"), {Catch("\x84sche", 1), Catch("\x86sche", 4)});
  log.PutInto(fs);
  const auto report = [&](StatsOptions options) {
    options.currentYear = kYear;
    StatsSource source(fs);
    return BuildReport(source, options);
  };
  StatsOptions where;
  where.where = ParseCondition("location~l\u00e9man and location=\"lac l\u00e9man\"");
  EXPECT_EQ(TableRows(report(std::move(where)), "summary"),
            (Rows{{"1", "2024-06-14", "2024-06-14", "5"}}));
  StatsOptions species;
  species.species = "\u00e9crevisse";
  // Both spellings, 2 and 3 fish, match the one species asked for. The second day stays in the
  // count of days although none of its lines match.
  EXPECT_EQ(TableRows(report(std::move(species)), "summary"),
            (Rows{{"2", "2024-06-14", "2024-06-15", "5"}}));
  // An a umlaut and an a ring are two species.
  EXPECT_EQ(TableRows(report({}), "species"), (Rows{{"\u00e9crevisse", "1", "5", "50.0", ""},
                                                    {"\u00e5sche", "1", "4", "40.0", ""},
                                                    {"\u00e4sche", "1", "1", "10.0", ""}}));
}

TEST(StatsTables, TheMoonAndTheSolunarGoInTheirCycle) {
  WorkedLog worked;
  StatsOptions options;
  options.by = {FindStatsField("moonPhase"), FindStatsField("solunar")};
  const StatsReport report = worked.Report(std::move(options));
  std::vector<int> phases;
  // Labels are turned back into their phase numbers, so the check holds for whichever phases the
  // dates fall on, as long as the rows follow the cycle. The size check keeps it from passing on a
  // single row.
  for (const auto& row : TableRows(report, "by moonPhase"))
    phases.push_back(static_cast<int>(*MoonPhaseNamed(row[0])));
  EXPECT_TRUE(std::is_sorted(phases.begin(), phases.end()));
  EXPECT_GT(phases.size(), 1u);
  // No solunar time typed: nothing to tell; a day without lines: no catch.
  EXPECT_EQ(TableRows(report, "by solunar"), (Rows{{"(not entered)", "21", "109", "5.19", "4.89"},
                                                   {"(no catch)", "9", "0", "0.00", "1.30"}}));
}

// Two logs with a day alike: the day once, the table of logs saying where.
TEST(StatsTables, SeveralLogsCountADayAlikeOnce) {
  WorkedLog first;
  FaultyFileSystem secondFs;
  LogBuilder second;
  second.Day(first.log.days()[0], {first.log.lines()[0]});  // day 1 again, its line too
  DayRecord differs = first.log.days()[0];
  differs.comment = "ANOTHER";  // one field apart: a day of its own
  second.Day(differs, {first.log.lines()[0]});
  second.PutInto(secondFs);
  // logNames goes by position in this array. The first log keeps the shared day and the second has
  // it counted as a repeat in its last column, so swapping the sources would change the table of
  // logs.
  StatsSource one(first.fs), two(secondFs);
  StatsSource* logs[] = {&one, &two};
  StatsOptions options;
  options.currentYear = kYear;
  options.logNames = {"mine", "dads"};
  const StatsReport report = BuildReport(logs, options);
  // Thirty days of the first log and only the altered one of the second: 30 + 1 = 31.
  EXPECT_EQ(TableRows(report, "summary")[0][0], "31");
  EXPECT_EQ(TableRows(report, "log"),
            (Rows{{"mine", "30", "109", "3.63", "0"}, {"dads", "1", "5", "5.00", "1"}}));
}

// Each log numbers its days from 1: day 1 of the second log is another day
// than day 1 of the first in every table.
TEST(StatsTables, SeveralLogsCountTheirFirstDaysApart) {
  FaultyFileSystem firstFs, secondFs;
  LogBuilder first, second;
  DetailRecord line = Catch("BASS", 2);
  line.lure = "JIG";
  first.Day(DayAt("LAKE X", " 61024"), {line});
  second.Day(DayAt("LAKE X", " 61124"), {line});
  first.PutInto(firstFs);
  second.PutInto(secondFs);
  // An empty list gives the summary tables, a filled one a table for each field. Both sources are
  // opened anew for every report.
  const auto report = [&](std::vector<const StatsField*> by) {
    StatsSource one(firstFs), two(secondFs);
    StatsSource* logs[] = {&one, &two};
    StatsOptions options;
    options.currentYear = kYear;
    options.by = std::move(by);
    return BuildReport(logs, options);
  };
  const StatsReport summary = report({});
  // The two days hold 2 fish each. If they were told apart by number alone, they would count as
  // one day, and the averages below would be 4.00 instead of 2.00.
  EXPECT_EQ(TableRows(summary, "species"), (Rows{{"BASS", "2", "4", "100.0", ""}}));
  EXPECT_EQ(TableRows(summary, "location"), (Rows{{"LAKE X", "2", "4", "2.00"}}));
  EXPECT_EQ(TableRows(summary, "month"), (Rows{{"June", "2", "4", "2.00"}}));
  const StatsReport byLure = report({FindStatsField("lure"), FindStatsField("year")});
  EXPECT_EQ(TableRows(byLure, "by lure"), (Rows{{"JIG", "2", "4", "2.00", "2.00"}}));
  EXPECT_EQ(TableRows(byLure, "by year"), (Rows{{"2024", "2", "4", "2.00", "2.00"}}));
}

TEST(StatsPageFacts, BestsKeepUnitsApartAndEachPlaceHasItsBestDay) {
  EXPECT_EQ(UnitOfSize("22in").unit, "in");
  EXPECT_EQ(UnitOfSize("7 LBS").name, "pounds");
  EXPECT_EQ(UnitOfSize("3.5#").unit, "lb");
  EXPECT_EQ(UnitOfSize("60cm").name, "centimetres");
  EXPECT_EQ(UnitOfSize("12").name, "no unit");
  EXPECT_EQ(UnitOfSize("9 fl").unit, "fl");  // unknown: as typed

  FaultyFileSystem fs;
  LogBuilder log;
  const auto line = [](const char* species, const char* size, int quantity, int time) {
    DetailRecord l = Catch(species, quantity);
    l.fishSize = size;
    l.time = static_cast<std::int16_t>(time);
    l.lure = "JIG";
    return l;
  };
  // Pounds and inches kept apart: 8 lb is not "larger" than 20 in.
  log.Day(DayAt("LAKE A", " 51024"), {line("BASS", "20in", 1, 630), line("BASS", "8lb", 2, 715)});
  // Its 22 inches beat the 20 of May, and its 5 fish make it the best day of LAKE A out of 1 + 2 +
  // 5 = 8 in total.
  log.Day(DayAt("LAKE A", " 61024"), {line("BASS", "22in", 5, 2430)});
  // This line tests three exceptions at once: "big" gives no personal best, "bass" is grouped with
  // "BASS", and time 0 means that no time was entered, so its fish is counted as untimed.
  log.Day(DayAt("LAKE B", " 51024"), {line("bass", "big", 1, 0)});
  log.PutInto(fs);
  PageFacts facts;
  StatsOptions options;
  options.currentYear = kYear;
  // The facts are filled while the report is built, so they must outlive that call and be read
  // only after it.
  options.page = &facts;
  StatsSource source(fs);
  BuildPageReport(source, options);

  const std::vector<PersonalBest> bests = facts.Bests();
  ASSERT_EQ(bests.size(), 2u);
  EXPECT_EQ(bests[0].unit.name, "inches");
  EXPECT_EQ(bests[0].sizeText, "22in");
  EXPECT_EQ(bests[0].date, "2024-06-10");
  EXPECT_EQ(bests[1].unit.name, "pounds");
  EXPECT_EQ(bests[1].sizeText, "8lb");
  const std::vector<BestDay> days = facts.BestDays();
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(days[0].location, "LAKE A");
  EXPECT_EQ(days[0].fish, 5);
  EXPECT_EQ(days[0].total, 8);
  // Two days on one date are one date; hour 24 is after midnight.
  const std::vector<DateCatch> dates = facts.Dates();
  ASSERT_EQ(dates.size(), 2u);
  EXPECT_EQ(dates[0].days, 2);
  EXPECT_EQ(dates[0].fish, 4);
  // The first index is the month from 0 and the second the hour: the 5 fish at 2430 in June are at
  // [5][0], and the one at 630 in May is at [4][6].
  EXPECT_EQ(facts.hours()[5][0], 5);
  EXPECT_EQ(facts.hours()[4][6], 1);
  EXPECT_EQ(facts.untimed(), 1);
}

TEST(StatsWords, HeadingsComeFromTheCaptions) {
  const std::pair<const char*, const char*> words[] = {
      {"baroTrend", "Barometer tendency"},    {"waterTemp", "Water temperature"},
      {"levelTrend", "Water level tendency"}, {"windVelocity", "Wind velocity"},
      {"airTemp", "Air temperature"},         {"lureColor", "Lure color"},
      {"majorLo", "Major solunar time, low"}, {"sky", "Sky"}};
  for (const auto& [name, heading] : words) EXPECT_EQ(FieldWords(name), heading) << name;
  EXPECT_EQ(FieldUnit("barometer"), "inches");
  EXPECT_EQ(FieldPlural("location"), "locations");
}

// Shapes of counting that a slip would break: a day of two lines of one
// species, blanks sorted last, a day without lines kept by a day's filter.
TEST(StatsTables, DaysLinesAndBlanksCountAsTheyShould) {
  FaultyFileSystem fs;
  LogBuilder log;
  DayRecord clear = DayAt("LAKE", " 61424");
  clear.sky = "clear";
  log.Day(clear, {Catch("BASS", 2), Catch("BASS", 3)});
  log.Day(clear);                                     // clear, no catch lines
  log.Day(DayAt("POND", " 61524"), {Catch("", 40)});  // the most fish, no species
  log.Day(DayAt("", " 61624"), {Catch("PIKE", 50)});  // the most fish, no location
  log.PutInto(fs);
  const auto report = [&](StatsOptions options) {
    options.currentYear = kYear;
    StatsSource source(fs);
    return BuildReport(source, options);
  };
  const StatsReport all = report({});
  // The total is 95 fish, blank species included, so PIKE has 50 / 95 = 52.6 percent. The two BASS
  // lines of one day add up to 5 fish but count one day.
  EXPECT_EQ(TableRows(all, "species"), (Rows{{"PIKE", "1", "50", "52.6", ""},
                                             {"BASS", "1", "5", "5.3", ""},
                                             {"(not entered)", "1", "40", "42.1", ""}}));
  EXPECT_EQ(TableRows(all, "location").back()[0], "(not entered)");
  StatsOptions where;
  where.where = ParseCondition("sky=clear");
  EXPECT_EQ(TableRows(report(std::move(where)), "summary"),
            (Rows{{"2", "2024-06-14", "2024-06-14", "5"}}));
}

// Dates are told apart by their stored text: the same date again, parts
// with a blank for their zero, and the unreadable ones each reach their own facts.
TEST(StatsTables, EachStoredDateCountsInItsMonthAndYear) {
  FaultyFileSystem fs;
  LogBuilder log;
  // Each day's catch is a different power of two, so a sum shows exactly which dates reached a
  // group. The 1804 of January is 4 + 8 + 256 + 512 + 1024; the unreadable dates, with month 13, a
  // letter, January 32 and a blank after the digit, give 16 + 32 + 128 + 2048 = 2224.
  const std::pair<const char*, int> days[] = {
      {"123124", 1},  {"123125", 2},  {" 10125", 4},   {"013124", 8},
      {"133124", 16}, {"0131x4", 32}, {"123124", 64},  {"013224", 128},
      {" 1 2 4", 256}, {"01 2 4", 512}, {" 1 224", 1024}, {"1 1 4 ", 2048},
  };
  for (const auto& [date, fish] : days) log.Day(DayAt("LAKE", date), {Catch("BASS", fish)});
  log.PutInto(fs);
  StatsOptions options;
  options.currentYear = kYear;
  StatsSource source(fs);
  const StatsReport report = BuildReport(source, options);
  EXPECT_EQ(TableRows(report, "summary"), (Rows{{"12", "2004-01-02", "2025-12-31", "4095"}}));
  EXPECT_EQ(TableRows(report, "month"), (Rows{{"January", "5", "1804", "360.80"},
                                              {"December", "3", "67", "22.33"},
                                              {"(not entered)", "4", "2224", "556.00"}}));
  EXPECT_EQ(TableRows(report, "year"), (Rows{{"2004", "2", "768", "384.00"},
                                             {"2024", "4", "1097", "274.25"},
                                             {"2025", "2", "6", "3.00"},
                                             {"(not entered)", "4", "2224", "556.00"}}));
  // Each unreadable date is told once, yet its day and fish still count in the summary, which is
  // why that shows all 12 days and 4095 fish.
  EXPECT_EQ(source.skipped().size(), 4u);
}

// The page shows the log's text as text: no quote ends an attribute and no
// angle bracket opens markup.
TEST(StatsPageText, EscapesTheLogsTextInLabelsAndAttributes) {
  FaultyFileSystem fs;
  LogBuilder log;
  DayRecord day = DayAt("BOB\"S <POND> & CO", " 61424");
  day.sky = "<b>\"x\"";
  log.Day(day, {Catch("<i>\"Q\"", 3)});
  log.PutInto(fs);
  StatsOptions options;
  options.currentYear = kYear;
  PageFacts facts;
  options.page = &facts;
  StatsSource source(fs);
  const StatsReport report = BuildPageReport(source, options);
  const std::string page = StatsPage(report, facts, "What the log says");
  for (const char* raw : {"<POND>", "BOB\"S", "<b>", "<i>", "\"x\"", "\"Q\""})
    EXPECT_EQ(page.find(raw), std::string::npos) << raw;
  // Finding the escaped name shows that the text was kept and escaped, since leaving it out would
  // also satisfy the checks above.
  EXPECT_NE(page.find("&lt;POND&gt;"), std::string::npos);
}

// The month goes around the year: December is a sixth of the way from January.
TEST(StatsLike, TheMonthWrapsAroundTheYear) {
  const LikeConditions december = ConditionsOf(*ParseCondition("month=12"));
  // December and January differ by 11 as numbers but are one month apart around the year. Six
  // months is the farthest, hence 1 / 6 here and a full 1.0 for June. Nothing else was asked for,
  // so the blank location adds nothing.
  EXPECT_NEAR(LikeDistance(december, ConditionsOf(FactsOf(DayAt("", " 11524"), kYear))), 1.0 / 6,
              1e-9);
  EXPECT_NEAR(LikeDistance(december, ConditionsOf(FactsOf(DayAt("", " 61524"), kYear))), 1.0, 1e-9);
}

TEST(StatsLike, ADayIsNearestToItselfAndTiesGoByNumber) {
  FaultyFileSystem fs;
  LogBuilder log;
  DayRecord day = DayAt("TOLEDO BEND", " 41524");
  day.waterTemp = "58";
  day.barometer = 3002;
  day.baroTrend = '-';
  day.sky = "CLEAR";
  day.windDirection = "NW";
  day.windVelocity = "10";
  DayRecord warmer = day;
  warmer.waterTemp = "63";  // half of the water's part
  DayRecord elsewhere = day;
  elsewhere.location = "SAM RAYBURN";
  log.Day(warmer, {Catch("BASS", 2)});
  log.Day(day, {Catch("BASS", 1)});  // the same as day 3
  DetailRecord line = Catch("BASS", 4);
  line.lure = "SPINNERBAIT";
  line.method = "CASTING";
  line.depth = 8;
  log.Day(day, {line, Catch("CRAPPIE", 2)});
  log.Day(elsewhere);
  log.PutInto(fs);

  StatsOptions options;
  options.currentYear = kYear;
  options.likeDay = 3;
  StatsSource source(fs);
  const StatsReport report = BuildReport(source, options);
  const Rows rows = TableRows(report, "like");
  // Each column is headed by what it shows.
  std::vector<std::string> headings;
  for (const StatsColumn& column : report.tables.back().columns) headings.push_back(column.heading);
  EXPECT_EQ(headings, (std::vector<std::string>{"Dist", "Day", "Date", "Location", "Caught",
                                                "Lure/Bait", "Method", "Depth"}));
  ASSERT_EQ(rows.size(), 4u);
  // The day asked for comes first, even before day 2, which has the same distance and a lower
  // number. Its catch lists both lines, while lure, method and depth come from the line that has
  // them.
  EXPECT_EQ(rows[0],
            (std::vector<std::string>{"0.00", "3", "2024-04-15", "TOLEDO BEND", "4 BASS, 2 CRAPPIE",
                                      "SPINNERBAIT", "CASTING", "8 ft"}));
  EXPECT_EQ(rows[1][1], "2");
  EXPECT_EQ(rows[1][0], "0.00");
  EXPECT_EQ(rows[2][1], "1");
  // Five degrees of difference add 0.50, and a different location adds a whole 1.00, so the warmer
  // day at the same lake ranks before the other lake.
  EXPECT_EQ(rows[2][0], "0.50");
  EXPECT_EQ(rows[3][1], "4");
  EXPECT_EQ(rows[3][0], "1.00");
  EXPECT_EQ(rows[3][4], "nothing");

  options.likeDay = 9;
  StatsSource again(fs);
  EXPECT_THROW(BuildReport(again, options), NoSuchDay);
}

TEST(StatsLike, ConditionsOfATripToCome) {
  const LikeConditions trip =
      ConditionsOf(*ParseCondition("month=4 and waterTemp=58 and baroTrend=\"-\""));
  DayRecord day = DayAt("ANYWHERE", " 42024");
  day.waterTemp = "58";
  day.baroTrend = '-';
  EXPECT_DOUBLE_EQ(LikeDistance(trip, ConditionsOf(FactsOf(day, kYear))), 0);
  day.date = "10 124";  // October: six months round the year, the farthest
  day.baroTrend = ' ';  // not known: counts in full
  // The six months from April to October add 1 and the unknown tendency adds another 1; the water
  // temperature still agrees and adds 0. The location was not among the conditions and plays no
  // part.
  EXPECT_DOUBLE_EQ(LikeDistance(trip, ConditionsOf(FactsOf(day, kYear))), 2);

  // Conditions of a trip may only be equalities on facts known beforehand, joined by "and". The
  // number is the column of the error, counted from 1: a value out of range points at the value
  // itself, so "month=13" gives 7.
  const std::pair<const char*, std::size_t> refused[] = {
      {"species=bass", 1}, {"month=4 or month=5", 1}, {"waterTemp>50", 1}, {"month=13", 7}};
  for (const auto& [text, column] : refused) {
    try {
      ConditionsOf(*ParseCondition(text));
      // Reached only when nothing was thrown; without it, a condition wrongly accepted would pass
      // unnoticed.
      ADD_FAILURE() << "accepted: " << text;
    } catch (const ExpressionError& error) {
      EXPECT_EQ(error.column(), column) << text << ": " << error.what();
    }
  }
}

TEST(StatsOutput, CsvAndJsonShapes) {
  WorkedLog worked;
  StatsOptions options;
  options.by = {FindStatsField("depth")};
  const StatsReport report = worked.Report(std::move(options));

  EXPECT_EQ(StatsCsv(report),
            "table,depth,days,fish,fishPerDay,rate\r\n"
            "by depth,(not entered),21,109,5.19,4.89\r\n"
            "by depth,(no catch),9,0,0.00,1.30\r\n");

  const auto json = nlohmann::json::parse(StatsJson(worked.Report({})));
  ASSERT_EQ(json["tables"].size(), 5u);
  const auto& summary = json["tables"][0];
  EXPECT_EQ(summary["name"], "summary");
  EXPECT_EQ(summary["columns"],
            nlohmann::json::array({"daysFished", "firstDate", "lastDate", "fish"}));
  EXPECT_EQ(summary["rows"][0]["daysFished"], 30);
  // Counts are integers, never 30.0.
  EXPECT_TRUE(summary["rows"][0]["daysFished"].is_number_integer());
  EXPECT_TRUE(summary["rows"][0]["fish"].is_number_integer());
  EXPECT_TRUE(json["tables"][1]["rows"][0]["days"].is_number_integer());
  EXPECT_TRUE(json["tables"][1]["rows"][0]["share"].is_number_float());
  EXPECT_EQ(summary["rows"][0]["firstDate"], "2023-07-01");
  const auto& species = json["tables"][1];
  EXPECT_EQ(species["rows"][0]["species"], "STEADY");
  // JSON carries the share rounded as the table shows it, 91.7, but as a number. A largest fish
  // that is not known is null and not an empty text.
  EXPECT_EQ(species["rows"][0]["share"], 91.7);
  EXPECT_TRUE(species["rows"][1]["largest"].is_null());
}

// Text cells are quoted as RFC 4180 wants and marked where a spreadsheet
// would run them; numbers and the JSON are as they are.
TEST(StatsOutput, CsvQuotesAndMarksTextCells) {
  FaultyFileSystem fs;
  LogBuilder log;
  DayRecord day = DayAt("BOB\"S", " 61424");
  // Minus 3 falls in the band from -5 to -1, whose label "-5--1" begins with a minus sign. As a
  // text cell it is marked with an apostrophe just like "=1+2", although it is made of numbers.
  day.airTemp = -3;
  log.Day(day, {Catch("=1+2", 2)});
  log.PutInto(fs);
  StatsOptions options;
  options.currentYear = kYear;
  options.by = {FindStatsField("location"), FindStatsField("airTemp"), FindStatsField("species")};
  StatsSource source(fs);
  const StatsReport report = BuildReport(source, options);
  EXPECT_EQ(StatsCsv(report),
            "table,location,days,fish,fishPerDay,rate\r\n"
            "by location,\"BOB\"\"S\",1,2,2.00,2.00\r\n"
            "\r\n"
            "table,airTemp,days,fish,fishPerDay,rate\r\n"
            "by airTemp,'-5--1,1,2,2.00,2.00\r\n"
            "\r\n"
            "table,species,days,fish,fishPerDay,rate\r\n"
            "by species,'=1+2,1,2,2.00,2.00\r\n");
  const auto json = nlohmann::json::parse(StatsJson(report));
  EXPECT_EQ(json["tables"][2]["rows"][0]["species"], "=1+2");
}

TEST(StatsOutput, TerminalTablesFitTheWidthWithBars) {
  WorkedLog worked;
  // A name of 25 characters puts pressure on the narrowest width. The log must be put into the
  // file system again, since the report reads from there and not from the builder.
  worked.log.days()[0].location = "A LOCATION OF TWENTY-FIVE";
  worked.log.PutInto(worked.fs);
  StatsOptions options;
  options.by = AllByFields();
  const StatsReport report = worked.Report(std::move(options));
  for (int width : {40, 80, 132}) {
    for (bool unicode : {true, false}) {
      std::istringstream text(StatsText(report, width, unicode));
      std::string line;
      while (std::getline(text, line)) {
        if (line.rfind("Rate: ", 0) == 0) continue;  // the note may wrap
        EXPECT_LE(DisplayWidth(line), static_cast<std::size_t>(width)) << line;
        if (!unicode) {
          // The block characters of the bars begin with the byte E2 in UTF-8, so its absence shows
          // that the plain form did not fall back on them.
          EXPECT_EQ(line.find('\xe2'), std::string::npos) << line;
        }
      }
    }
  }
  // The most fish draw the full 40 characters; 9 of 100 draw 3.6 of them: four
  // "#", or three blocks and five eighths.
  WorkedLog fresh;
  const std::string ascii = StatsText(fresh.Report({}), 80, false);
  EXPECT_NE(ascii.find("STEADY     20   100     91.7  22in     " + std::string(40, '#') + "\n"),
            std::string::npos)
      << ascii;
  EXPECT_NE(ascii.find("lucky       1     9      8.3           ####\n"), std::string::npos);
  const std::string blocks = StatsText(fresh.Report({}), 80, true);
  EXPECT_NE(blocks.find("lucky       1     9      8.3           \u2588\u2588\u2588\u258B\n"),
            std::string::npos)
      << blocks;
}

}  // namespace
}  // namespace lunker
