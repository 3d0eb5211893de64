// Deleting one day from a full log (32767 days, three catch lines and two
// remarks lines each) on the real disk, as lunkerledger-delete does it: the
// rewrite of the four files beside the old ones, synced, committed, renamed,
// and the deleted day's CSV. Also a compaction of the same log, and the peak
// memory of a deletion run in a child process of its own, beside the log's size.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/century.h"
#include "store/file_io.h"
#include "store/log.h"
#include "store/log_files.h"
#include "store/log_rewrite.h"
#include "tools/delete/delete.h"

namespace lunker {
namespace {

namespace fs = std::filesystem;

constexpr int kDays = 32767;

class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "rewrite-bench-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~ScratchDir() { fs::remove_all(path_); }
  const std::string& str() const { return path_; }

 private:
  std::string path_;
};

// The full log, built once through the store and copied for each run.
const ScratchDir& FullLog() {
  static const ScratchDir dir = [] {
    ScratchDir made;
    PosixFileSystem files(made.str());
    Log log(files, CurrentYear());
    std::vector<NewDay> days;
    for (int d = 0; d < kDays; ++d) {
      NewDay day;
      day.day.location = "LAKE " + std::to_string(d % 97);
      char date[8];
      std::snprintf(date, sizeof date, "%2d%2d%02d", 1 + d % 12, 1 + d % 28, (80 + d / 1000) % 100);
      day.day.date = date;
      day.day.sky = "partly cloudy";
      day.day.comment = "wind on the point";
      for (int k = 0; k < 3; ++k) {
        DetailRecord line;
        line.time = static_cast<std::int16_t>(600 + k * 230);
        line.area = "north cove by the dam";
        line.species = "bass";
        line.quantity = static_cast<std::int16_t>(1 + k);
        line.lure = "spinnerbait";
        day.details.push_back(line);
      }
      day.remarks = {"fish were holding on the brush piles off the point",
                     "bite slowed when the wind laid down"};
      days.push_back(std::move(day));
    }
    log.StoreNewDays(days);
    return made;
  }();
  return dir;
}

std::unique_ptr<ScratchDir> CopyOfFullLog() {
  auto copy = std::make_unique<ScratchDir>();
  for (LogPart part : kLogParts) {
    fs::copy_file(fs::path(FullLog().str()) / FileNameOf(part),
                  fs::path(copy->str()) / FileNameOf(part));
  }
  return copy;
}

void DeleteOneDay(const std::string& dir) {
  PosixFileSystem files(dir);
  LogFiles log = LogFiles::OpenExisting(files, LogAccess::Repair);
  const std::vector<DayToDelete> days = DaysNumbered(log, {kDays / 2}, CurrentYear());
  DeleteDays(files, std::move(log), days, DeletedDaysFileName(files, 0), CurrentYear());
}

std::uint64_t LogBytes() {
  std::uint64_t bytes = 0;
  for (LogPart part : kLogParts)
    bytes += fs::file_size(fs::path(FullLog().str()) / FileNameOf(part));
  return bytes;
}

// The peak resident memory of a deletion in a child of its own, in KiB.
long ChildPeakKiB() {
  const pid_t child = ::fork();
  if (child == 0) {
    auto copy = CopyOfFullLog();
    DeleteOneDay(copy->str());
    copy.reset();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_maxrss;
}

void BM_DeleteOneDay(benchmark::State& state) {
  FullLog();
  for (auto _ : state) {
    state.PauseTiming();
    auto copy = CopyOfFullLog();
    state.ResumeTiming();
    DeleteOneDay(copy->str());
    state.PauseTiming();
    copy.reset();
    state.ResumeTiming();
  }
  rusage self{};
  ::getrusage(RUSAGE_SELF, &self);
  state.counters["log_KiB"] = static_cast<double>(LogBytes() / 1024);
  state.counters["child_peak_KiB"] = static_cast<double>(ChildPeakKiB());
  state.counters["bench_peak_KiB"] = static_cast<double>(self.ru_maxrss);
}
BENCHMARK(BM_DeleteOneDay)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

// The same rewrite deleting no day: a compaction of a log without dead space.
void BM_Compact(benchmark::State& state) {
  FullLog();
  for (auto _ : state) {
    state.PauseTiming();
    auto copy = CopyOfFullLog();
    state.ResumeTiming();
    PosixFileSystem files(copy->str());
    RewriteLog(files, LogFiles::OpenExisting(files, LogAccess::Repair), RewritePlan{});
    state.PauseTiming();
    copy.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Compact)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace
}  // namespace lunker

BENCHMARK_MAIN();
