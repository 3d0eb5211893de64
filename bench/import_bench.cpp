// The import of a full log's export (32767 days, three catch lines and two
// remarks lines each) into an empty directory on the real disk, beside the
// export of the same log, so that the two can be compared in one run.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/century.h"
#include "store/file_io.h"
#include "store/log.h"
#include "store/log_files.h"
#include "tools/export/export.h"
#include "tools/import/day_collector.h"
#include "tools/import/import.h"

namespace lunker {
namespace {

constexpr int kDays = 32767;

// A fresh directory on the disk the benchmark runs on, removed with its files.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "import-bench-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~ScratchDir() { std::filesystem::remove_all(path_); }
  std::string str() const { return path_; }

 private:
  std::string path_;
};

// Days as anglers fill them in: most fields given, a few places and seasons.
std::vector<NewDay> FullLogDays() {
  std::vector<NewDay> days;
  for (int d = 0; d < kDays; ++d) {
    NewDay day;
    day.day.location = "LAKE " + std::to_string(d % 97);
    char date[8];
    std::snprintf(date, sizeof date, "%2d%2d%02d", 1 + d % 12, 1 + d % 28, (80 + d / 1000) % 100);
    day.day.date = date;
    day.day.airTemp = static_cast<std::int16_t>(40 + d % 50);
    day.day.sky = "partly cloudy";
    day.day.barometer = static_cast<std::int16_t>(2950 + d % 100);
    day.day.baroTrend = d % 2 ? '+' : '-';
    day.day.windDirection = "SW";
    day.day.windVelocity = "12";
    day.day.waterTemp = "68";
    day.day.waterLevel = static_cast<std::int16_t>(d % 7 - 3);
    day.day.waterColor = "stained";
    day.day.majorHi = " 630";
    day.day.majorLo = "1845";
    day.day.minorHi = "1210";
    day.day.moon = "fq";
    day.day.comment = "wind on the point";
    for (int k = 0; k < 3; ++k) {
      DetailRecord line;
      line.time = static_cast<std::int16_t>(600 + k * 230);
      line.area = "north cove by the dam";
      line.species = "bass";
      line.quantity = static_cast<std::int16_t>(1 + k);
      line.fishSize = "3lb";
      line.method = "casting";
      line.depth = static_cast<std::int16_t>(8 + k);
      line.tackle = "baitcast";
      line.lure = "spinnerbait";
      line.lureColor = "chartreuse";
      line.lureSize = "3/8";
      day.details.push_back(line);
    }
    day.remarks = {"fish were holding on the brush piles off the point",
                   "bite slowed when the wind laid down"};
    days.push_back(std::move(day));
  }
  return days;
}

struct Exports {
  ScratchDir log;
  std::string csv, json;
  Exports() {
    PosixFileSystem fs(log.str());
    {
      Log full(fs, CurrentYear());
      full.StoreNewDays(FullLogDays());
    }
    csv = Export(ExportFormat::Csv);
    json = Export(ExportFormat::Json);
  }
  std::string Export(ExportFormat format) const {
    PosixFileSystem fs(log.str());
    LogFiles reader = LogFiles::OpenExisting(fs, LogAccess::ReadOnly);
    std::ostringstream out;
    std::vector<std::string> skipped;
    ExportLog(reader, format, CurrentYear(), out, skipped);
    return out.str();
  }
};

const Exports& TheExports() {
  static const Exports exports;
  return exports;
}

void BM_Export(benchmark::State& state) {
  const Exports& exports = TheExports();
  const auto format = state.range(0) ? ExportFormat::Json : ExportFormat::Csv;
  for (auto _ : state) benchmark::DoNotOptimize(exports.Export(format).size());
  state.SetLabel(format == ExportFormat::Json ? "json" : "csv");
}

// The whole import as the tool does it: a reading that checks and keeps the
// days, a new log, the pass that stores them, the syncs.
void BM_Import(benchmark::State& state) {
  const Exports& exports = TheExports();
  const bool json = state.range(0) != 0;
  const std::string& text = json ? exports.json : exports.csv;
  for (auto _ : state) {
    state.PauseTiming();
    auto dir = std::make_unique<ScratchDir>();
    state.ResumeTiming();
    const ImportFormat format = json ? ImportFormat::Json : ImportFormat::Csv;
    DayCollector days("bench", CurrentYear());
    DaySpool spool("bench");
    std::istringstream in(text);
    CheckImport(in, format, days, &spool);
    if (!days.faults().empty()) state.SkipWithError(days.faults().front().c_str());
    PosixFileSystem fs(dir->str());
    Log log(fs, CurrentYear());
    StoreImportedDays(log, spool, days);
    state.PauseTiming();
    dir.reset();
    state.ResumeTiming();
  }
  state.SetLabel(json ? "json" : "csv");
}

BENCHMARK(BM_Export)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Import)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lunker

BENCHMARK_MAIN();
