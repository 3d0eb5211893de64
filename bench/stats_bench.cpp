// The statistics over a full log: 32767 days of three catch lines and two
// remarks lines each, --by all against merely reading the four files, and the
// heap at its peak while the tables are built.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "full_log.h"
#include "store/file_io.h"
#include "store/log_files.h"
#include "store/records.h"
#include "tools/stats/stats.h"
#include "tools/stats/stats_log.h"
#include "tools/stats/stats_page.h"
#include "tools/stats/stats_page_facts.h"
#include "tools/stats/stats_render.h"

// The heap in use, for the peak while a report is built.
namespace {
std::atomic<long long> liveBytes{0}, peakBytes{0};
}  // namespace

void* operator new(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  const long long now = liveBytes += static_cast<long long>(malloc_usable_size(p));
  long long peak = peakBytes.load();
  while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
  }
  return p;
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  liveBytes -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace lunker {
namespace {

using bench::FullLogOf;
using bench::kFullLog;

// Every day with its lines and remarks, as the statistics read them.
void BM_ReadLog(benchmark::State& state) {
  PosixFileSystem fs(FullLogOf(static_cast<int>(state.range(0))).string());
  for (auto _ : state) {
    StatsSource source(fs);
    long lines = 0;
    source.ForEachDay([&](const LoggedDay& day) { lines += static_cast<long>(day.lines.size()); });
    benchmark::DoNotOptimize(lines);
  }
}

// The four files' bytes alone, read whole.
void BM_ReadFileBytes(benchmark::State& state) {
  PosixFileSystem fs(FullLogOf(static_cast<int>(state.range(0))).string());
  for (auto _ : state) {
    LogFiles log = LogFiles::OpenExisting(fs, LogAccess::ReadOnly);
    std::size_t bytes = 0;
    for (LogPart part : kLogParts) bytes += log.Bytes(part).size();
    benchmark::DoNotOptimize(bytes);
  }
}

void BM_ByAll(benchmark::State& state) {
  PosixFileSystem fs(FullLogOf(static_cast<int>(state.range(0))).string());
  long long peak = 0;
  for (auto _ : state) {
    const long long before = liveBytes.load();
    peakBytes = before;
    StatsOptions options;
    options.by = AllByFields();
    options.currentYear = 2026;
    StatsSource source(fs);
    const StatsReport report = BuildReport(source, options);
    benchmark::DoNotOptimize(report.tables.size());
    peak = peakBytes.load() - before;
  }
  state.counters["peakHeapKiB"] = static_cast<double>(peak) / 1024;
}

// The default tables, as the terminal gets them.
void BM_Summary(benchmark::State& state) {
  PosixFileSystem fs(FullLogOf(static_cast<int>(state.range(0))).string());
  for (auto _ : state) {
    StatsOptions options;
    options.currentYear = 2026;
    StatsSource source(fs);
    const std::string text = StatsText(BuildReport(source, options), 80, true);
    benchmark::DoNotOptimize(text.size());
  }
}

// --html: every table, the page's own facts and the page written out.
void BM_Page(benchmark::State& state) {
  PosixFileSystem fs(FullLogOf(static_cast<int>(state.range(0))).string());
  std::size_t bytes = 0;
  for (auto _ : state) {
    StatsOptions options;
    options.currentYear = 2026;
    PageFacts facts;
    options.page = &facts;
    StatsSource source(fs);
    const std::string page = StatsPage(BuildPageReport(source, options), facts, "What the log says");
    bytes = page.size();
    benchmark::DoNotOptimize(page.data());
  }
  state.counters["pageKiB"] = static_cast<double>(bytes) / 1024;
}

BENCHMARK(BM_Summary)->Arg(kFullLog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Page)->Arg(kFullLog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFileBytes)->Arg(kFullLog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLog)->Arg(4096)->Arg(kFullLog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ByAll)->Arg(4096)->Arg(kFullLog)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lunker

BENCHMARK_MAIN();
