// Random keys through the whole program, on a valid log and on a damaged one:
// nothing may crash or hang, and the log may come out no worse than it went in.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "shell/program.h"
#include "store/file_io.h"
#include "store/location_index.h"
#include "store/log.h"
#include "store/log_files.h"
#include "store/records.h"
#include "support/day_typing.h"
#include "support/log_check.h"
#include "support/random_keys.h"
#include "support/random_log.h"
#include "support/recording_printer.h"
#include "support/scripted_device.h"
#include "support/temp_dir.h"
#include "support/test_year.h"
#include "support/watchdog.h"

namespace lunker {
namespace {

constexpr std::size_t kKeysPerSeed = 4000;
constexpr int kSeeds = 20;

// Plays keys into the program on dir's log, starting it again whenever the
// user leaves, until the keys run out. Any other way out is a fault.
// The case is printed before it runs, so that a sanitizer's report, which ends
// the binary, still comes with its seed.
void RunOnKeys(const TempDir& dir, const std::vector<KeyPress>& keys, bool colour,
               const std::string& what) {
  std::fprintf(stderr, "random keys: %s\n", what.c_str());
  ScriptedDevice device;
  device.colour = colour;
  for (const KeyPress& press : keys) device.Add(press);
  for (;;) {
    Console console(device);
    PosixFileSystem fs(dir.str());
    RecordingPrinter printer;
    try {
      RunProgram(console, fs, printer, kTestYear);
    } catch (const ScriptExhausted&) {
      break;
    } catch (const std::exception& e) {
      ADD_FAILURE() << "the program ended with: " << e.what() << " after "
                    << keys.size() - device.KeysLeft() << " keys";
      break;
    }
    if (device.KeysLeft() == 0) break;
  }
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  " + line + "\n";
  return text;
}

template <class Record, std::size_t Length>
using Decoder = Record (*)(std::span<const std::uint8_t, Length>);

// Rewrites record n of a log file with edit applied to it.
template <class Record, std::size_t Length, class Edit>
void EditRecord(const std::filesystem::path& file, Decoder<Record, Length> decode, std::size_t n,
                Edit edit) {
  std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
  std::array<std::uint8_t, Length> image{};
  io.seekg(static_cast<std::streamoff>((n - 1) * Length));
  io.read(reinterpret_cast<char*>(image.data()), Length);
  Record record = decode(image);
  edit(record);
  image = Encode(record);
  io.seekp(static_cast<std::streamoff>((n - 1) * Length));
  io.write(reinterpret_cast<const char*>(image.data()), Length);
}

void AppendBytes(const std::filesystem::path& file, std::size_t n) {
  std::ofstream(file, std::ios::binary | std::ios::app) << std::string(n, 'x');
}

// Day 1 at LAKE with details 1-2 and remarks 1-2, day 2 at RIVER with detail 3.
void WriteSmallLog(const TempDir& dir) {
  PosixFileSystem fs(dir.str());
  Log log(fs, kTestYear);
  StoreSampleDay(log, "LAKE", "061589", {SampleDetail(), SampleDetail()}, {"one", "two"});
  StoreSampleDay(log, "RIVER", " 5 789", {SampleDetail()});
}

TEST(LogCheck, NamesTheRecordOfEachFault) {
  using Damage = std::function<void(const std::filesystem::path&)>;
  struct Case {
    const char* what;
    Damage damage;
    std::set<std::string> places;
  };
  const auto index = [](std::int16_t day, const char* location) {
    return [=](const std::filesystem::path& dir) {
      const IndexImage image = Encode(IndexEntry{location, "89", "06", day});
      std::ofstream(dir / kIndexFileName, std::ios::binary | std::ios::app)
          .write(reinterpret_cast<const char*>(image.data()), image.size());
    };
  };
  const Case cases[] = {
      {"nothing", [](const auto&) {}, {}},
      {"an index entry naming no day", index(9, "LAKE"), {"LUNKLDG.IDX 3"}},
      {"a second entry for a day", index(1, "LAKE"), {"LUNKLDG.IDX 3"}},
      {"a day whose key is not its entry's",
       [](const auto& dir) {
         EditRecord(dir / kDayFileName, &DecodeDayRecord, 2,
                    [](DayRecord& r) { r.location = "SEA"; });
       },
       {"LUNKLDG.IDX 2"}},
      {"a first link outside the file",
       [](const auto& dir) {
         EditRecord(dir / kDayFileName, &DecodeDayRecord, 1,
                    [](DayRecord& r) { r.firstRemark = 99; });
       },
       {"LUNKLDG.HDR 1"}},
      {"a chain in a cycle",
       [](const auto& dir) {
         EditRecord(dir / kDetailFileName, &DecodeDetailRecord, 2,
                    [](DetailRecord& r) { r.nextDetail = 1; });
       },
       {"LUNKLDG.HDR 1"}},
      {"a line of another day",
       [](const auto& dir) {
         EditRecord(dir / kDetailFileName, &DecodeDetailRecord, 3,
                    [](DetailRecord& r) { r.dayRecord = 1; });
       },
       {"LUNKLDG.DTL 3"}},
      {"a line reached from two days",
       [](const auto& dir) {
         EditRecord(dir / kDayFileName, &DecodeDayRecord, 2,
                    [](DayRecord& r) { r.firstDetail = 2; });
       },
       {"LUNKLDG.DTL 2"}},
      // What a store cut short leaves: no screen reaches these.
      {"unreached records and partial ones",
       [](const auto& dir) {
         std::filesystem::copy_file(dir / kDayFileName, dir / "copy");
         std::ifstream in(dir / "copy", std::ios::binary);
         std::ofstream(dir / kDayFileName, std::ios::binary | std::ios::app) << in.rdbuf();
         AppendBytes(dir / kDetailFileName, kDetailRecordLength * 2 + 5);
         AppendBytes(dir / kRemarksFileName, 40);
         AppendBytes(dir / kIndexFileName, 30);
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteSmallLog(dir);
    c.damage(dir.path());
    std::set<std::string> places;
    for (const std::string& problem : LogProblems(dir.path())) places.insert(ProblemPlace(problem));
    EXPECT_EQ(places, c.places) << Lines(LogProblems(dir.path()));
  }
}

TEST(LogCheck, TheForeignLogIsSound) {
  EXPECT_EQ(LogProblems(std::filesystem::path(LUNKER_FIXTURES) / "foreign-log"),
            std::vector<std::string>{});
}

// A first start on no log, and logs of a few dozen days.
int DaysFor(int seed) { return seed == 1 ? 0 : 30 + seed; }

TEST(Monkey, RandomKeysOnAValidLogLeaveItSound) {
  for (int seed = 1; seed <= kSeeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Watchdog watchdog(std::chrono::seconds(60),
                      "monkey on a valid log, seed " + std::to_string(seed));
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
    TempDir dir;
    WriteRandomLog(dir.path(), random, DaysFor(seed));
    ASSERT_EQ(LogProblems(dir.path()), std::vector<std::string>{});

    RunOnKeys(dir, RandomKeys(random, kKeysPerSeed), seed % 2 == 0, "seed " + std::to_string(seed));
    const std::vector<std::string> after = LogProblems(dir.path());
    EXPECT_TRUE(after.empty()) << Lines(after);
    const std::vector<std::string> checked = CheckToolProblems(dir.path());
    EXPECT_TRUE(checked.empty()) << Lines(checked);
  }
}

// The log one day short of the most the index file can address: a stored day
// fills it, and day entry then refuses to start another.
TEST(Monkey, RandomKeysOnANearlyFullLogLeaveItSound) {
  Watchdog watchdog(std::chrono::seconds(60), "monkey on a nearly full log");
  std::mt19937 random(7);
  TempDir dir;
  WriteRandomLog(dir.path(), random, 30);
  FillLog(dir.path(), LocationIndex::kCapacity - 1);
  RunOnKeys(dir, RandomKeys(random, kKeysPerSeed), true, "nearly full log, seed 7");
  const std::vector<std::string> after = LogProblems(dir.path());
  EXPECT_TRUE(after.empty()) << Lines(after);
  const std::vector<std::string> checked = CheckToolProblems(dir.path());
  EXPECT_TRUE(checked.empty()) << Lines(checked);
  EXPECT_LE(std::filesystem::file_size(dir.path() / kDayFileName) / kDayRecordLength,
            static_cast<std::uintmax_t>(LocationIndex::kCapacity));
}

// The records each file held: the length of a record of each file, by name.
std::map<std::string, std::uintmax_t> RecordCounts(const TempDir& dir) {
  const std::pair<const char*, std::size_t> files[] = {{kDayFileName, kDayRecordLength},
                                                       {kDetailFileName, kDetailRecordLength},
                                                       {kRemarksFileName, kRemarksRecordLength},
                                                       {kIndexFileName, kIndexEntryLength}};
  std::map<std::string, std::uintmax_t> counts;
  for (const auto& [name, length] : files) {
    counts[name] = std::filesystem::file_size(dir.path() / name) / length;
  }
  return counts;
}

// No worse: every record that was there before and has a fault afterwards had
// one before. The screens may mend a fault (an addition relinks a broken chain)
// but never make a new one. Records the run appended are left out: a damaged
// link that pointed past the end of its file reaches them once they are there,
// which is the damage's doing; the valid logs show the run's own records sound.
TEST(Monkey, RandomKeysOnADamagedLogLeaveItNoWorse) {
  for (int seed = 101; seed <= 100 + kSeeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Watchdog watchdog(std::chrono::seconds(60),
                      "monkey on a damaged log, seed " + std::to_string(seed));
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
    TempDir dir;
    WriteRandomLog(dir.path(), random, DaysFor(seed - 100));
    const std::vector<std::string> damage = DamageLog(dir.path(), random);
    SCOPED_TRACE("damage:\n" + Lines(damage));
    const std::vector<std::string> before = LogProblems(dir.path());
    std::set<std::string> places;
    for (const std::string& problem : before) places.insert(ProblemPlace(problem));
    const std::map<std::string, std::uintmax_t> counts = RecordCounts(dir);

    RunOnKeys(dir, RandomKeys(random, kKeysPerSeed), seed % 2 == 0, "seed " + std::to_string(seed));
    for (const std::string& problem : LogProblems(dir.path())) {
      const std::string place = ProblemPlace(problem);
      const std::size_t blank = place.find(' ');
      const bool appended = std::stoul(place.substr(blank + 1)) > counts.at(place.substr(0, blank));
      EXPECT_TRUE(appended || places.count(place)) << "new fault: " << problem << "\nbefore:\n"
                                                   << Lines(before);
    }
  }
}

}  // namespace
}  // namespace lunker
