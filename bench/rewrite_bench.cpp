// Deleting one day from a full log (32767 days, three catch lines and two
// remarks lines each) on the real disk, as lunkerledger-delete does it: the
// rewrite of the four files beside the old ones, synced, committed, renamed,
// and the deleted day's CSV. Also a compaction of the same log, and how far a
// deletion run in a child process of its own raises its resident memory,
// beside the log's size.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/century.h"
#include "full_log.h"
#include "store/file_io.h"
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

// The benchmarks' generated full log, copied for each run.
const std::filesystem::path& FullLog() { return bench::FullLogOf(kDays); }

std::unique_ptr<ScratchDir> CopyOfFullLog() {
  auto copy = std::make_unique<ScratchDir>();
  for (LogPart part : kLogParts) {
    fs::copy_file(FullLog() / FileNameOf(part),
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
    bytes += fs::file_size(FullLog() / FileNameOf(part));
  return bytes;
}

// A line of /proc/self/status in KiB ("VmRSS", "VmHWM").
long StatusKiB(const char* name) {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  char line[256];
  long kib = -1;
  const std::size_t length = std::strlen(name);
  while (std::fgets(line, sizeof line, status)) {
    if (std::strncmp(line, name, length) == 0 && line[length] == ':') kib = std::atol(line + length + 1);
  }
  std::fclose(status);
  return kib;
}

// How far a deletion raises the resident memory above where it starts, in
// KiB: in a child of its own, whose high-water mark starts at its first size.
long DeletionGrowthKiB() {
  int pipe[2];
  if (::pipe(pipe) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    auto copy = CopyOfFullLog();
    const long before = StatusKiB("VmRSS");
    DeleteOneDay(copy->str());
    const long growth = StatusKiB("VmHWM") - before;
    copy.reset();
    if (::write(pipe[1], &growth, sizeof growth) != sizeof growth) ::_exit(1);
    ::_exit(0);
  }
  ::close(pipe[1]);
  long growth = -1;
  if (::read(pipe[0], &growth, sizeof growth) != sizeof growth) growth = -1;
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return growth;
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
  state.counters["log_KiB"] = static_cast<double>(LogBytes() / 1024);
  state.counters["growth_KiB"] = static_cast<double>(DeletionGrowthKiB());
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
