#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <utility>
#include <random>
#include <string>
#include <vector>

#include "store/file_io.h"
#include "support/log_builder.h"
#include "support/random_log.h"
#include "support/temp_dir.h"
#include "support/test_year.h"
#include "tools/stats/stats.h"

namespace lunker {
namespace {

// What a reading gives: every table, cell by cell, and what it left out.
struct Reading {
  std::string tables;
  std::vector<std::string> skipped;
  bool operator==(const Reading&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Reading& reading) {
  out << reading.tables << "\n";
  for (const std::string& line : reading.skipped) out << line << "\n";
  return out;
}

// Every part of every table that an output shows, one line each.
std::string Flat(const StatsReport& report) {
  std::string flat;
  const auto line = [&flat](const std::string& text) { flat += text + "\n"; };
  for (const StatsTable& table : report.tables) {
    line(table.name + " | " + table.title + " | " + table.note + " | " + table.field + " | " +
         std::to_string(table.band));
    for (const StatsColumn& column : table.columns) line(column.name + " | " + column.heading);
    for (const auto& row : table.rows) {
      std::string cells;
      for (const StatsCell& cell : row)
        cells += cell.text + (cell.number ? "=" + std::to_string(*cell.number) : "") + " | ";
      line(cells);
    }
    for (const std::optional<double>& order : table.orders)
      line(order ? std::to_string(*order) : "none");
  }
  return flat;
}

using MakeOptions = std::function<StatsOptions()>;

// The option sets that take different paths through the counting.
std::vector<std::pair<std::string, MakeOptions>> OptionSets() {
  return {
      {"summary", [] { return StatsOptions(); }},
      {"by all",
       [] {
         StatsOptions options;
         options.by = AllByFields();
         return options;
       }},
      {"species, where",
       [] {
         StatsOptions options;
         options.by = {FindStatsField("species"), FindStatsField("fishSize"),
                       FindStatsField("location")};
         options.species = "bass";
         options.where = ParseCondition("quantity>=1 or sky~cloud");
         return options;
       }},
      {"like day 3",
       [] {
         StatsOptions options;
         options.likeDay = 3;
         return options;
       }},
      {"like conditions",
       [] {
         StatsOptions options;
         options.likeCondition = ParseCondition("month=4 and waterTemp=58 and sky=clear");
         options.by = {FindStatsField("moonPhase"), FindStatsField("solunar")};
         return options;
       }},
  };
}

// The log in dir read with options on threads threads, parts of at least
// least days; cut: the day file cut to that many bytes once the log is open,
// as if another had cut it while it was read.
Reading Read(const std::filesystem::path& dir, const MakeOptions& make, int threads, int least,
             std::uintmax_t cut = 0) {
  const std::filesystem::path days = dir / "LUNKLDG.HDR";
  const std::filesystem::path kept = dir / "whole.HDR";
  if (cut != 0) std::filesystem::copy_file(days, kept);
  Reading reading;
  {
    PosixFileSystem fs(dir.string());
    StatsSource source(fs);
    if (cut != 0) std::filesystem::resize_file(days, cut);
    StatsOptions options = make();
    options.currentYear = kTestYear;
    options.threads = threads;
    options.leastPartDays = least;
    reading.tables = Flat(BuildReport(source, options));
    reading.skipped = source.skipped();
  }
  if (cut != 0) std::filesystem::rename(kept, days);
  return reading;
}

void ExpectTheSameInParts(const std::filesystem::path& dir, std::uintmax_t cut = 0) {
  for (const auto& [name, make] : OptionSets()) {
    const Reading whole = Read(dir, make, 1, 1, cut);
    for (const auto& [threads, least] : {std::pair{2, 1}, {3, 5}, {8, 1}}) {
      EXPECT_EQ(Read(dir, make, threads, least, cut), whole)
          << name << ", " << threads << " threads, parts of " << least << " days or more";
    }
  }
}

// Forty days in which what is first seen of a group, and its largest fish,
// lie in different parts: the group keeps the text it was first seen with
// and the first of its largest fish, as read whole. A date nobody can read,
// a chain into itself and days without catch lines are told and counted in
// their parts.
TEST(StatsParts, AGroupKeepsWhatWasFirstSeenOfIt) {
  TempDir dir;
  LogBuilder log;
  const char* const species[] = {"bass", "Bass", "BASS", "pike"};
  const char* const places[] = {"Lake A", "LAKE A", "lake a", "Pond"};
  const char* const sizes[] = {"12", "22in", "22 in", "22", "9"};
  for (int k = 0; k < 40; ++k) {
    const std::string date = k == 17 ? "13 1 2" : " 4" + std::to_string(10 + k % 19) + "24";
    DayRecord day = DayAt(places[k % 4], date);
    day.sky = k % 3 == 0 ? "Cloudy" : k % 3 == 1 ? "clear" : "CLOUDY";
    day.waterTemp = std::to_string(50 + k % 11);
    std::vector<DetailRecord> lines;
    for (int n = 0; n < k % 3; ++n) {
      DetailRecord line = Catch(species[(k + n) % 4], 1 + (k * 7 + n) % 5);
      line.fishSize = sizes[(k + 2 * n) % 5];
      lines.push_back(line);
    }
    log.Day(day, lines, {"remark"});
  }
  log.lines()[20].nextDetail = 21;  // back into its own chain
  log.WriteTo(dir.path());
  ExpectTheSameInParts(dir.path());
}

// Random logs, some damaged (links outside their files, cycles, flipped
// bytes, partial records), and one cut short while it is read: the parts
// past the cut are not counted, and the days lost are told once.
TEST(StatsParts, RandomAndDamagedLogsReadTheSame) {
  ForSomeRandomLogs(60, [](const std::filesystem::path& dir) { ExpectTheSameInParts(dir); });
  TempDir dir;
  std::mt19937 random(7);
  WriteRandomLog(dir.path(), random, 60);
  ExpectTheSameInParts(dir.path(), 35 * kDayRecordLength + 7);
}

}  // namespace
}  // namespace lunker
