// Bytes the renderer sends for the commonest changes of real screens, against a
// naive repaint of every cell with all its attributes, and the CPU time the
// built program uses while it waits 10 s for a key in a real terminal (tmux).

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/cp437.h"
#include "console/console.h"
#include "entry/day_entry.h"
#include "frame_recorder.h"
#include "platform/renderer.h"
#include "session/session.h"
#include "shell/main_menu.h"
#include "shell/startup.h"
#include "store/file_io.h"
#include "store/location_index.h"
#include "store/log_files.h"
#include "support/recording_printer.h"
#include "support/test_year.h"

namespace lunker {
namespace {

// Runs the real start-up, menu and day entry on an empty log with these keys.
std::vector<std::pair<ScreenBuffer, CursorState>> Frames(std::vector<KeyPress> keys) {
  std::string pattern = (std::filesystem::temp_directory_path() / "lunker-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  FrameRecorder device(std::move(keys));
  {
    PosixFileSystem fs(pattern);
    Console console(device);
    std::optional<Log> log;
    RecordingPrinter printer;
    try {
      const ColourScheme scheme = StartUp(console, fs, log, kTestYear);
      Session session{console, scheme, *log, printer};
      MenuActions actions;
      actions.dayEntry = [&session] { DayEntry(session); };
      MainMenu(session, actions);
    } catch (const ScriptDone&) {
    }
  }
  std::filesystem::remove_all(pattern);
  return device.waits;
}

// Bytes to go from frame a to frame b, once a is on the terminal.
std::size_t DeltaBytes(const std::pair<ScreenBuffer, CursorState>& a,
                       const std::pair<ScreenBuffer, CursorState>& b) {
  Renderer renderer;
  renderer.Render(a.first, a.second);
  return renderer.Render(b.first, b.second).size();
}

std::size_t NaiveBytes(const ScreenBuffer& screen) {
  Renderer renderer;
  std::size_t total = 0;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = screen.at(row, column);
      total += ("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H\x1b[0;" +
                (cell.blink ? "5;" : "") + renderer.ForegroundCode(cell.fg) + ";" +
                renderer.BackgroundCode(cell.bg) + "m")
                   .size() +
               Cp437Glyph(cell.ch).size();
    }
  }
  return total;
}

// A screen full of labels, values, frames and a legend: every cell written,
// the colours changing every few cells.
ScreenBuffer BusyScreen() {
  ScreenBuffer screen;
  const char* words[] = {"Location", "LAKE OKEECHOBEE", "Air", "78",    "Sky",   "CLEAR",
                         "Wind",     "SW 10",           "Bar", "30.02", "Water", "71"};
  for (int row = 1; row <= kScreenRows; ++row) {
    int column = 1, word = row;
    while (column <= kScreenColumns) {
      std::string text = std::string(words[word % 12]) + ": ";
      const bool value = word % 2 == 1;
      for (char c : text) {
        if (column > kScreenColumns) break;
        screen.at(row, column++) = {static_cast<std::uint8_t>(c),
                                    static_cast<std::uint8_t>(value ? 15 : 7), 1, false};
      }
      ++word;
    }
    screen.at(row, 1) = {186, 7, 1, false};
    screen.at(row, 80) = {186, 7, 1, false};
  }
  for (int column = 1; column <= kScreenColumns; ++column) {
    screen.at(1, column) = {205, 12, 1, false};
    screen.at(25, column).bg = 3;
    screen.at(25, column).fg = 0;
  }
  return screen;
}

void BM_TypeOneCharacterIntoAField(benchmark::State& state) {
  // Title key, Enter runs choice 1, then two digits of the date.
  auto waits = Frames({{'x', 0, 0}, {13, 28, 0}, {'0', 0, 0}, {'6', 0, 0}});
  const auto& before = waits[waits.size() - 2];
  const auto& after = waits.back();
  std::size_t bytes = 0;
  for (auto _ : state) benchmark::DoNotOptimize(bytes = DeltaBytes(before, after));
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_TypeOneCharacterIntoAField);

void BM_MoveTheMenuBar(benchmark::State& state) {
  auto waits = Frames({{'x', 0, 0}, {0, 80, 128}});
  const auto& before = waits[waits.size() - 2];
  const auto& after = waits.back();
  std::size_t bytes = 0;
  for (auto _ : state) benchmark::DoNotOptimize(bytes = DeltaBytes(before, after));
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MoveTheMenuBar);

void FullRepaint(benchmark::State& state, const ScreenBuffer& screen) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    Renderer renderer;
    benchmark::DoNotOptimize(bytes = renderer.Render(screen, {}).size());
  }
  const std::size_t naive = NaiveBytes(screen);
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["naive"] = static_cast<double>(naive);
  state.counters["ratio"] = static_cast<double>(naive) / static_cast<double>(bytes);
}

void BM_FullRepaintBusyScreen(benchmark::State& state) { FullRepaint(state, BusyScreen()); }
BENCHMARK(BM_FullRepaintBusyScreen);

void BM_FullRepaintDayEntryForm(benchmark::State& state) {
  FullRepaint(state, Frames({{'x', 0, 0}, {13, 28, 0}, {'0', 0, 0}}).back().first);
}
BENCHMARK(BM_FullRepaintDayEntryForm);

// CPU time (from /proc/<pid>/schedstat) of the built program waiting at its
// title screen for 10 s, in tmux.
void BM_IdleCpuWhileWaitingForAKey(benchmark::State& state) {
  const std::string binary =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "lunkerledger").string();
  std::string pattern = (std::filesystem::temp_directory_path() / "lunker-idle-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  const std::string socket = "lunker-idle-" + std::to_string(getpid());
  const std::string tmux = "tmux -L " + socket + " -f /dev/null ";
  auto cpuNanoseconds = [](const std::string& pid) {
    std::ifstream in("/proc/" + pid + "/schedstat");
    long long ns = -1;
    in >> ns;
    return ns;
  };
  double used = -1;
  for (auto _ : state) {
    std::system((tmux + "new-session -d -x 80 -y 25 -c " + pattern + " 'echo $$ > " + pattern +
                 "/pid; exec " + binary + "'")
                    .c_str());
    std::this_thread::sleep_for(std::chrono::seconds(2));  // start-up and the title screen
    std::string pid;
    std::ifstream(pattern + "/pid") >> pid;
    const long long start = cpuNanoseconds(pid);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const long long end = cpuNanoseconds(pid);
    std::system((tmux + "kill-server").c_str());
    if (start >= 0 && end >= 0) used = static_cast<double>(end - start) / 1e6;
  }
  std::filesystem::remove_all(pattern);
  state.counters["cpu_ms_in_10s"] = used;
}
BENCHMARK(BM_IdleCpuWhileWaitingForAKey)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace lunker

BENCHMARK_MAIN();
