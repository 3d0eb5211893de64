// The start-up sort of the index against its literal form and std::stable_sort,
// the loading of an index file from disk, and the sort start-up owes as the
// first look-up runs it.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/century.h"
#include "store/file_io.h"
#include "store/location_index.h"
#include "store/log_files.h"
#include "support/crafted_sort_input.h"
#include "support/literal_sort.h"
#include "support/test_year.h"

namespace lunker {
namespace {

// A log as anglers keep it: a few hundred places, a handful of favourites
// visited far more often than the rest, twenty seasons, mostly warm months.
std::vector<LocationEntry> RealisticEntries(int count) {
  std::mt19937 random(1991);
  std::vector<std::string> places;
  for (int i = 0; i < 300; ++i) places.push_back("LAKE " + std::to_string(i * 7919 % 1000));
  std::vector<double> placeWeights;
  for (int i = 0; i < 300; ++i) placeWeights.push_back(1.0 / (1 + i));
  std::discrete_distribution<int> place(placeWeights.begin(), placeWeights.end());
  std::discrete_distribution<int> month({1, 1, 3, 6, 8, 9, 9, 8, 7, 5, 2, 1});
  std::uniform_int_distribution<int> year(0, 19);

  std::vector<LocationEntry> entries;
  for (int i = 0; i < count; ++i) {
    auto twoDigits = [](int v) { return std::string{char('0' + v / 10), char('0' + v % 10)}; };
    std::string yy = twoDigits((80 + year(random)) % 100);
    std::string mm = twoDigits(1 + month(random));
    entries.push_back(
        {MakeIndexKey(places[place(random)], yy, mm), static_cast<std::int16_t>(i + 1)});
  }
  return entries;
}

void BM_SortIndex(benchmark::State& state) {
  auto entries = RealisticEntries(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    LocationIndex index(kTestYear);  // a fresh generator, as at start-up
    for (const auto& e : entries) index.Append(e);
    state.ResumeTiming();
    index.SortIndex();
    benchmark::DoNotOptimize(index.at(1));
  }
}

// Crafted against the pivot draws of a fresh run: range(1) entries share each
// key (1: all distinct). The keys differ only in their last five places, where
// comparing them costs most; the year is the one at that place of the century
// window, so that the keys rise with the rank.
void BM_SortCrafted(benchmark::State& state) {
  const int tie = static_cast<int>(state.range(1));
  auto entries = CraftedEntries(static_cast<int>(state.range(0)), [tie](int rank) {
    const int value = rank / tie;
    char year[4], month[4];
    std::snprintf(year, sizeof year, "%02d",
                  (FirstWindowYear(kTestYear) + value / 100 % 100) % 100);
    std::snprintf(month, sizeof month, "%02d", value % 100);
    return MakeIndexKey(std::string(24, 'L') + std::to_string(value / 10000), year, month);
  });
  for (auto _ : state) {
    state.PauseTiming();
    LocationIndex index(kTestYear);
    for (const auto& e : entries) index.Append(e);
    state.ResumeTiming();
    index.SortIndex();
    benchmark::DoNotOptimize(index.at(1));
  }
}

void BM_LiteralSort(benchmark::State& state) {
  auto entries = RealisticEntries(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<LocationEntry> copy = entries;
    LiteralSort literal(copy, kTestYear);
    state.ResumeTiming();
    literal.SortIndex(1, static_cast<int>(copy.size()));
    benchmark::DoNotOptimize(copy.data());
  }
}

void BM_StableSort(benchmark::State& state) {
  auto entries = RealisticEntries(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<LocationEntry> copy = entries;
    state.ResumeTiming();
    std::stable_sort(copy.begin(), copy.end(), [](const LocationEntry& a, const LocationEntry& b) {
      return std::memcmp(a.key.bytes.data(), b.key.bytes.data(), kIndexKeyLength) < 0;
    });
    benchmark::DoNotOptimize(copy.data());
  }
}

// A log folder whose index file holds count entries of RealisticEntries (with
// one day and the other files, so that the log opens); empty when it cannot
// be made.
std::filesystem::path IndexFolder(int count) {
  std::string pattern = (std::filesystem::temp_directory_path() / "lunker-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return {};
  const std::filesystem::path dir = pattern;
  std::ofstream out(dir / kIndexFileName, std::ios::binary);
  for (const auto& e : RealisticEntries(count)) {
    std::string text = e.key.Text();
    auto image = Encode(
        IndexEntry{text.substr(0, 25), text.substr(25, 2), text.substr(27, 2), e.dayRecord});
    out.write(reinterpret_cast<const char*>(image.data()), image.size());
  }
  std::ofstream day(dir / kDayFileName, std::ios::binary);
  std::string blank(kDayRecordLength, ' ');
  day.write(blank.data(), blank.size());
  std::ofstream(dir / kDetailFileName).close();
  std::ofstream(dir / kRemarksFileName).close();
  return dir;
}

// The log's files opened and the index file read, as at every start.
void BM_LoadIndexFile(benchmark::State& state) {
  const std::filesystem::path dir = IndexFolder(static_cast<int>(state.range(0)));
  if (dir.empty()) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  PosixFileSystem fs(dir.string());
  for (auto _ : state) {
    LocationIndex index(kTestYear);
    LogFiles files = LogFiles::Open(fs, index);
    benchmark::DoNotOptimize(index.count());
  }
  std::filesystem::remove_all(dir);
}

// The sort start-up owes, as the first look-up runs it: on the entries as the
// load left them, then unpacked.
void BM_OwedSort(benchmark::State& state) {
  const std::filesystem::path dir = IndexFolder(static_cast<int>(state.range(0)));
  if (dir.empty()) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  PosixFileSystem fs(dir.string());
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<LocationIndex> index(std::in_place, kTestYear);
    std::optional<LogFiles> files(LogFiles::Open(fs, *index));
    index->SortLater();
    state.ResumeTiming();
    index->Settle();
    benchmark::DoNotOptimize(index->at(1));
    state.PauseTiming();
    files.reset();
    index.reset();
    state.ResumeTiming();
  }
  std::filesystem::remove_all(dir);
}

// The index file's bytes, already in memory, made into the index: the load
// without the system calls.
void BM_AppendFileImage(benchmark::State& state) {
  std::vector<std::uint8_t> image;
  for (const auto& e : RealisticEntries(LocationIndex::kCapacity)) {
    std::string text = e.key.Text();
    const IndexImage entry =
        Encode(IndexEntry{text.substr(0, 25), text.substr(25, 2), text.substr(27, 2), e.dayRecord});
    image.insert(image.end(), entry.begin(), entry.end());
  }
  for (auto _ : state) {
    LocationIndex index(kTestYear);
    index.AppendFileImage(image);
    benchmark::DoNotOptimize(index.at(index.count()));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}

BENCHMARK(BM_SortIndex)->Arg(2114)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortCrafted)
    ->Args({2114, 1})
    ->Args({2114, 2})
    ->Args({32767, 1})
    ->Args({32767, 2})
    ->Args({32767, 32767})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StableSort)->Arg(2114)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiteralSort)->Arg(2114)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadIndexFile)->Arg(2114)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OwedSort)->Arg(2114)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendFileImage)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lunker

BENCHMARK_MAIN();
