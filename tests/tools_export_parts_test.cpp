#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "store/file_io.h"
#include "store/log_files.h"
#include "store/records.h"
#include "support/log_builder.h"
#include "support/random_log.h"
#include "support/temp_dir.h"
#include "support/test_year.h"
#include "tools/export/export.h"

namespace lunker {
namespace {

// What an export gives: its bytes and what it left out.
struct Written {
  std::string bytes;
  std::vector<std::string> skipped;
  bool operator==(const Written&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Written& written) {
  out << written.bytes.size() << " bytes\n";
  for (const std::string& line : written.skipped) out << line << "\n";
  return out;
}

// The log in dir exported; cut: the day file cut to that many bytes once the
// log is open, as if another had cut it while it was read.
Written Export(const std::filesystem::path& dir, ExportFormat format, ExportThreads threads,
               std::uintmax_t cut = 0) {
  const std::filesystem::path days = dir / kDayFileName;
  const std::filesystem::path kept = dir / "whole.HDR";
  if (cut != 0) std::filesystem::copy_file(days, kept);
  Written written;
  {
    PosixFileSystem fs(dir.string());
    LogFiles log = LogFiles::OpenExisting(fs, LogAccess::ReadOnly);
    if (cut != 0) std::filesystem::resize_file(days, cut);
    std::ostringstream out;
    ExportLog(log, format, kTestYear, out, written.skipped, threads);
    written.bytes = out.str();
  }
  if (cut != 0) std::filesystem::rename(kept, days);
  return written;
}

void ExpectTheSameInParts(const std::filesystem::path& dir, std::uintmax_t cut = 0) {
  for (const ExportFormat format : {ExportFormat::Csv, ExportFormat::Json}) {
    const Written whole = Export(dir, format, {}, cut);
    for (const auto& [threads, days] : {std::pair{2, 1}, {3, 7}, {8, 2}}) {
      EXPECT_EQ(Export(dir, format, {threads, days, 1}, cut), whole)
          << (format == ExportFormat::Json ? "JSON, " : "CSV, ") << threads
          << " threads, parts of " << days << " days";
    }
  }
}

// A day whose date and catch times no one can read and whose chain runs
// back into itself, between plain ones: its own lines come before what its
// chain lost, in whichever part it is written.
TEST(ExportParts, ADaysLinesComeInItsOrder) {
  TempDir dir;
  LogBuilder log;
  for (int k = 0; k < 12; ++k) {
    DetailRecord line = Catch("BASS", 1 + k % 3);
    line.time = k == 5 ? 2599 : 630;
    log.Day(DayAt("LAKE", k == 5 ? "13 1 2" : " 5 924"), {line, line}, {"one", "two"});
  }
  log.lines()[11].nextDetail = 11;  // day 6's second line back to itself
  log.WriteTo(dir.path());
  ExpectTheSameInParts(dir.path());
}

// Random logs, some damaged (links outside their files, cycles, flipped
// bytes, dates and times no one can read, partial records), written in
// parts of a few days on several threads: the bytes and the lines of the
// export written on one. Cut short while it is read, the export ends where
// the day file does, the days lost told once.
TEST(ExportParts, RandomAndDamagedLogsWriteTheSame) {
  ForSomeRandomLogs(60, [](const std::filesystem::path& dir) { ExpectTheSameInParts(dir); });
  TempDir dir;
  std::mt19937 random(7);
  WriteRandomLog(dir.path(), random, 60);
  ExpectTheSameInParts(dir.path(), 35 * kDayRecordLength + 7);
  // Cut before its first day, the log writes no day, but an empty document.
  ExpectTheSameInParts(dir.path(), 9);
}

}  // namespace
}  // namespace lunker
