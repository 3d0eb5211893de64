// Time from start to the menu being drawn, the title's key already waiting and
// the pauses instant: on an empty log and on an index of 32767 days.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "console/console.h"
#include "session/session.h"
#include "shell/main_menu.h"
#include "shell/startup.h"
#include "store/file_io.h"
#include "store/location_index.h"
#include "store/log_files.h"
#include "store/records.h"
#include "support/recording_printer.h"
#include "support/test_year.h"

namespace lunker {
namespace {

// Thrown by BenchDevice::NextKey and caught in BM_StartToMenu; it is the way out of the menu's key
// loop.
struct MenuDrawn {};

// Hands over the title's key, then stops the run at the menu's first key wait.
class BenchDevice : public Device {
 public:
  // The whole buffer is copied at each Present, so that copy is part of the measured time.
  void Present(const ScreenBuffer& cells, const CursorState&) override { frame_ = cells; }
  std::optional<KeyPress> NextKey() override {
    if (keys_++ == 0) return KeyPress{'x', 0, 0};
    throw MenuDrawn{};
  }
  std::optional<KeyPress> PollKey() override { return std::nullopt; }
  void Beep() override {}
  void Tone(int, int) override {}
  void Pause(std::chrono::milliseconds) override {}
  bool ColourDisplay() override { return true; }

 private:
  int keys_ = 0;
  ScreenBuffer frame_;
};

std::filesystem::path MakeLog(int days) {
  std::string pattern = (std::filesystem::temp_directory_path() / "lunker-bench-XXXXXX").string();
  // mkdtemp replaces the X's in pattern itself, so pattern holds the real folder name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  const std::filesystem::path dir = pattern;
  // Both streams close when the function returns, so the files are complete before the caller
  // opens the log. With days at 0 they exist but are empty.
  std::ofstream dayFile(dir / kDayFileName, std::ios::binary);
  std::ofstream indexFile(dir / kIndexFileName, std::ios::binary);
  // Days without lines: the other two files are there, empty.
  std::ofstream(dir / kDetailFileName).close();
  std::ofstream(dir / kRemarksFileName).close();
  // The fixed seed gives the same random sequence on every run, which keeps timings comparable.
  std::mt19937 random(1);
  for (int n = 1; n <= days; ++n) {
    DayRecord day;
    day.location = "LAKE " + std::to_string(random() % 500);
    day.date = " 5" + std::to_string(10 + random() % 18) + std::to_string(80 + random() % 20);
    const DayImage dayImage = Encode(day);
    dayFile.write(reinterpret_cast<const char*>(dayImage.data()), dayImage.size());
    // The date is six characters, so " 51289" yields year "89" and month " 5". Entries go out in
    // day order, not sorted by location.
    const IndexEntry entry{day.location, day.date.substr(4, 2), day.date.substr(0, 2),
                           static_cast<std::int16_t>(n)};
    const IndexImage indexImage = Encode(entry);
    indexFile.write(reinterpret_cast<const char*>(indexImage.data()), indexImage.size());
  }
  return dir;
}

void BM_StartToMenu(benchmark::State& state) {
  const std::filesystem::path dir = MakeLog(static_cast<int>(state.range(0)));
  PosixFileSystem fs(dir.string());
  for (auto _ : state) {
    BenchDevice device;
    Console console(device);
    // Declared outside the try block so that the log outlives the exception and its index can
    // still be read below.
    std::optional<Log> log;
    RecordingPrinter printer;
    try {
      const ColourScheme scheme = StartUp(console, fs, log, kTestYear);
      Session session{console, scheme, *log, printer};
      // Empty actions are enough, since the device throws at the second key wait, before the menu
      // receives a key.
      MainMenu(session, MenuActions{});
    } catch (const MenuDrawn&) {
    }
    benchmark::DoNotOptimize(log->index().count());
  }
  std::filesystem::remove_all(dir);
}
// 32767 is the largest day number that MakeLog's cast to std::int16_t keeps intact.
BENCHMARK(BM_StartToMenu)->Arg(0)->Arg(32767)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lunker

BENCHMARK_MAIN();
