// What keeping the draft costs the typist, on the real day entry over a log
// in a folder on the disk (LUNKER_BENCH_DIR, else the system's temporary
// folder): the time from Enter on a field to the next field waiting for its
// first key, the draft written, synced and renamed in between; and the time
// of a key inside a field, where no draft is written.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "entry/day_entry.h"
#include "session/session.h"
#include "store/file_io.h"
#include "store/log.h"
#include "support/recording_printer.h"
#include "support/test_year.h"

namespace lunker {
namespace {

using Clock = std::chrono::steady_clock;

struct BenchDone {};

// Types the date, then goes round the location and the air temperature for
// ever: the location typed and ended with Enter, the temperature typed and
// left with Shift-Tab. Each round times one key of the round, from its
// press to the next key wait.
class TypingDevice : public Device {
 public:
  TypingDevice(benchmark::State& state, bool timeTheEnter) : state_(state) {
    for (char c : std::string("061589")) keys_.push_back({static_cast<std::uint8_t>(c), 0, 0});
    first_ = keys_.size();
    for (char c : std::string("lake x")) keys_.push_back({static_cast<std::uint8_t>(c), 0, 0});
    keys_.push_back({13, 28, 0});
    for (char c : std::string("72")) keys_.push_back({static_cast<std::uint8_t>(c), 0, 0});
    keys_.push_back({0, 15, 3});  // Shift-Tab
    timed_ = timeTheEnter ? first_ + 6 : first_ + 3;
  }

  void Present(const ScreenBuffer&, const CursorState&) override {}
  std::optional<KeyPress> NextKey() override {
    const Clock::time_point now = Clock::now();
    if (timing_) {
      const double seconds = std::chrono::duration<double>(now - pressed_).count();
      state_.SetIterationTime(seconds);
      samples_.push_back(seconds);
      timing_ = false;
    }
    if (next_ == keys_.size()) next_ = first_;
    if (next_ == timed_) {
      if (!state_.KeepRunning()) throw BenchDone{};
      timing_ = true;
      pressed_ = Clock::now();
    }
    return keys_[next_++];
  }
  std::optional<KeyPress> PollKey() override { return std::nullopt; }
  void Beep() override {}
  void Tone(int, int) override {}
  void Pause(std::chrono::milliseconds) override {}
  bool ColourDisplay() override { return true; }

  // The sample at fraction q of the sorted times (0.5 the median, 1 the longest).
  double Quantile(double q) {
    if (samples_.empty()) return 0;
    std::sort(samples_.begin(), samples_.end());
    return samples_[static_cast<std::size_t>(q * static_cast<double>(samples_.size() - 1))];
  }

 private:
  benchmark::State& state_;
  std::vector<KeyPress> keys_;
  std::size_t first_ = 0, timed_ = 0, next_ = 0;
  bool timing_ = false;
  Clock::time_point pressed_;
  std::vector<double> samples_;
};

std::filesystem::path BenchFolder() {
  const char* chosen = std::getenv("LUNKER_BENCH_DIR");
  const std::filesystem::path base = chosen ? chosen : std::filesystem::temp_directory_path();
  std::string pattern = (base / "lunker-draft-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

void TimeTyping(benchmark::State& state, bool timeTheEnter) {
  const std::filesystem::path dir = BenchFolder();
  {
    PosixFileSystem fs(dir.string());
    Log log(fs, kTestYear);
    TypingDevice device(state, timeTheEnter);
    Console console(device);
    RecordingPrinter printer;
    Session session{console, ColourScheme::Colour(), log, printer};
    try {
      DayEntry(session);
    } catch (const BenchDone&) {
    }
    state.counters["median_ms"] = device.Quantile(0.5) * 1000;
    state.counters["p99_ms"] = device.Quantile(0.99) * 1000;
    state.counters["longest_ms"] = device.Quantile(1) * 1000;
  }
  std::filesystem::remove_all(dir);
}

void BM_EnterToTheNextFieldWithTheDraftSynced(benchmark::State& state) { TimeTyping(state, true); }
BENCHMARK(BM_EnterToTheNextFieldWithTheDraftSynced)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);

void BM_KeyInsideAField(benchmark::State& state) { TimeTyping(state, false); }
BENCHMARK(BM_KeyInsideAField)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace
}  // namespace lunker

BENCHMARK_MAIN();
