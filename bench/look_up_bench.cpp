// The look-up on a full index: the scan for one page when only the last page
// matches, going back one page from the 100th, and the bytes the terminal is
// sent for one step of the prompt line's option.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "frame_recorder.h"
#include "platform/renderer.h"
#include "review/look_up.h"
#include "session/session.h"
#include "store/file_io.h"
#include "store/log.h"
#include "store/log_files.h"
#include "store/records.h"
#include "support/recording_printer.h"
#include "support/test_year.h"

namespace lunker {
namespace {

constexpr int kDays = 32767;

// A log of kDays days written straight to its files; matches(i) says whether
// day i + 1 is at a LAKE (the search text) or at a POND.
class FullLog {
 public:
  template <class Matches>
  explicit FullLog(Matches matches) {
    std::string pattern = (std::filesystem::temp_directory_path() / "lunker-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    dir_ = pattern;
    std::ofstream days(dir_ / kDayFileName, std::ios::binary);
    std::ofstream index(dir_ / kIndexFileName, std::ios::binary);
    // Days without lines: the other two files are there, empty.
    std::ofstream(dir_ / kDetailFileName).close();
    std::ofstream(dir_ / kRemarksFileName).close();
    for (int i = 0; i < kDays; ++i) {
      DayRecord day;
      // LAKE sorts before POND, so the scan from the top reaches the lakes last.
      day.location = (matches(i) ? "LAKE " : "POND ") + std::to_string(i);
      day.date = "061589";
      day.comment = "bench";
      const DayImage dayImage = Encode(day);
      days.write(reinterpret_cast<const char*>(dayImage.data()), dayImage.size());
      const IndexImage entry =
          Encode(IndexEntry{day.location, "89", "06", static_cast<std::int16_t>(i + 1)});
      index.write(reinterpret_cast<const char*>(entry.data()), entry.size());
    }
    days.close();
    index.close();
    fs_ = std::make_unique<PosixFileSystem>(dir_.string());
    log_.emplace(*fs_, kTestYear);
    log_->SortIndex();
  }
  ~FullLog() {
    log_.reset();
    std::filesystem::remove_all(dir_);
  }
  Log& log() { return *log_; }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<PosixFileSystem> fs_;
  std::optional<Log> log_;
};

struct Screen {
  explicit Screen(Log& log, std::string keys = {})
      : device(std::move(keys)),
        console(device),
        session{console, ColourScheme::Colour(), log, printer} {}
  FrameRecorder device;
  Console console;
  RecordingPrinter printer;
  Session session;
};

void BM_ScanForTheLastPage(benchmark::State& state) {
  FullLog full([](int i) { return i < 6; });
  Screen screen(full.log());
  LookUpScreen lookUpScreen(screen.session, LookUpMode::ByLocation);
  LookUpSteps lookUp(lookUpScreen);
  lookUp.state().searchText = "LAKE";
  for (auto _ : state) {
    lookUp.StartListing();
    benchmark::DoNotOptimize(lookUp.state().listCount);
  }
  if (lookUp.state().listCount != 6) state.SkipWithError("the page does not hold six days");
}
BENCHMARK(BM_ScanForTheLastPage)->Unit(benchmark::kMillisecond);

void BM_PreviousPageFromThe100th(benchmark::State& state) {
  // One day in fifty matches: the pages lie far apart in the index.
  FullLog full([](int i) { return i % 50 == 0; });
  Screen screen(full.log());
  LookUpScreen lookUpScreen(screen.session, LookUpMode::ByLocation);
  LookUpSteps lookUp(lookUpScreen);
  lookUp.state().searchText = "LAKE";
  lookUp.StartListing();
  for (int page = 1; page < 100; ++page) lookUp.NextPage();
  if (lookUp.state().listCount != 600) state.SkipWithError("not on the 100th page");
  for (auto _ : state) {
    lookUp.PreviousPage();
    state.PauseTiming();
    lookUp.NextPage();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PreviousPageFromThe100th)->Unit(benchmark::kMillisecond);

// The renderer's bytes from one key wait to the next, for each option step.
void BM_OptionStepBytes(benchmark::State& state) {
  FullLog full([](int i) { return i % 50 == 0; });
  Screen screen(full.log(), "LAKE\r      ");
  try {
    LookUp(screen.session, 2);
  } catch (const ScriptDone&) {
  }
  const auto& waits = screen.device.waits;
  std::size_t most = 0;
  for (auto _ : state) {
    for (std::size_t k = waits.size() - 6; k < waits.size(); ++k) {
      Renderer renderer;
      renderer.Render(waits[k - 1].first, waits[k - 1].second);
      most = std::max(most, renderer.Render(waits[k].first, waits[k].second).size());
    }
  }
  state.counters["bytes_per_step"] = static_cast<double>(most);
}
BENCHMARK(BM_OptionStepBytes)->Iterations(1);

}  // namespace
}  // namespace lunker

BENCHMARK_MAIN();
