// The tools' one reader over a full log (32767 days of three catch lines and
// two remarks lines each), and the export written through it; stats_bench's
// BM_ReadFileBytes reads the same files' bytes alone, the yardstick of both.
#include <benchmark/benchmark.h>

#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "full_log.h"
#include "store/day_reader.h"
#include "store/file_io.h"
#include "store/log_files.h"
#include "tools/export/export.h"

namespace lunker {
namespace {

using bench::FullLogOf;
using bench::kFullLog;

struct Ignored : DropReporter {
  void Dropped(const LogDrop&) override {}
};

// Output that is only counted.
class CountingBuffer : public std::streambuf {
 public:
  std::streamsize written = 0;

 protected:
  std::streamsize xsputn(const char*, std::streamsize size) override {
    written += size;
    return size;
  }
  int_type overflow(int_type c) override {
    ++written;
    return traits_type::not_eof(c);
  }
};

// Every day with its lines and remarks; range(1) 0 reads no remarks text.
void BM_DayReader(benchmark::State& state) {
  PosixFileSystem fs(FullLogOf(static_cast<int>(state.range(0))).string());
  for (auto _ : state) {
    LogFiles log = LogFiles::OpenExisting(fs, LogAccess::ReadOnly);
    Ignored ignored;
    DayReader reader(log, ignored);
    reader.ReadRemarksText(state.range(1) != 0);
    LoggedDay day;
    long lines = 0;
    while (reader.Next(day)) lines += static_cast<long>(day.lines.size() + day.remarks.size());
    benchmark::DoNotOptimize(lines);
  }
}

// The same days as their records' bytes, as the export takes them.
void BM_DayImages(benchmark::State& state) {
  PosixFileSystem fs(FullLogOf(static_cast<int>(state.range(0))).string());
  for (auto _ : state) {
    LogFiles log = LogFiles::OpenExisting(fs, LogAccess::ReadOnly);
    Ignored ignored;
    DayReader reader(log, ignored);
    DayImages day;
    long lines = 0;
    while (reader.Next(day)) lines += static_cast<long>(day.lines.size() + day.remarks.size());
    benchmark::DoNotOptimize(lines);
  }
}

void BM_Export(benchmark::State& state) {
  PosixFileSystem fs(FullLogOf(kFullLog).string());
  const auto format = state.range(0) == 0 ? ExportFormat::Csv : ExportFormat::Json;
  std::streamsize written = 0;
  for (auto _ : state) {
    LogFiles log = LogFiles::OpenExisting(fs, LogAccess::ReadOnly);
    CountingBuffer buffer;
    std::ostream out(&buffer);
    std::vector<std::string> skipped;
    ExportLog(log, format, 2026, out, skipped);
    written = buffer.written;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * written);
}

BENCHMARK(BM_DayReader)
    ->Args({4096, 1})
    ->Args({kFullLog, 1})
    ->Args({kFullLog, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DayImages)->Arg(kFullLog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lunker

BENCHMARK_MAIN();
