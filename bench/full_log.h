/*
 * Builds a log whose files agree with one another and returns its folder. FullLogOf looks the day
 * count up among the folders this process has made and calls WriteLog only on a miss. WriteLog
 * encodes the records into one byte vector per file, then writes each vector whole. A record's
 * number is its place in the order of appending, counted from 1, and the links between records
 * rely on that.
 */
#pragma once
// A generated log for the benchmarks: days days of three catch lines and two
// remarks lines each, written once to a temporary directory and reused.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "store/log_files.h"
#include "store/records.h"

namespace lunker {
namespace bench {

inline constexpr int kFullLog = 32767;

template <class Record>
inline void Append(std::vector<char>& bytes, const Record& record) {
  const auto image = Encode(record);
  bytes.insert(bytes.end(), image.begin(), image.end());
}

// days days; their values cycle through a fixed set, so a longer log holds
// more days but no more distinct values.
inline std::filesystem::path WriteLog(int days) {
  static const char* const kSpecies[] = {"BASS",    "CRAPPIE", "BLUEGILL", "CATFISH",
                                         "STRIPER", "WALLEYE", "PIKE",     "PERCH"};
  static const char* const kSkies[] = {"CLEAR", "PARTLY CLOUDY", "CLOUDY", "RAIN", "FOG"};
  static const char* const kLures[] = {"JIG", "CRANKBAIT", "SPINNERBAIT", "WORM", "MINNOW"};
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("lunker-stats-bench-" + std::to_string(days));
  // The folder's name depends on days alone, so a later run may find it there; opening the files
  // below truncates their old contents.
  std::filesystem::create_directories(dir);
  std::vector<char> dayBytes, lineBytes, remarkBytes, indexBytes;
  for (int d = 1; d <= days; ++d) {
    DayRecord day;
    // 7919 shares no factor with 300, so all 300 names come up before one repeats: days 1, 2 and 3
    // get LAKE 119, 238 and 57.
    day.location = "LAKE " + std::to_string(d * 7919 % 300);
    char date[8];
    // Month, day and year take two characters each, blank-padded but for the year: d = 336 gives "
    // 1 101". The day stops at 28, so it exists in every month.
    std::snprintf(date, sizeof date, "%2d%2d%02d", 1 + d % 12, 1 + d % 28, d / 336 % 100);
    day.date = date;
    day.airTemp = static_cast<std::int16_t>(30 + d % 60);
    day.sky = kSkies[d % 5];
    day.barometer = static_cast<std::int16_t>(2950 + d % 100);
    day.baroTrend = "+- "[d % 3];
    day.windDirection = "NW";
    day.windVelocity = std::to_string(d % 25);
    day.waterTemp = std::to_string(40 + d % 45);
    day.majorHi = " 630";
    day.minorHi = "1215";
    day.firstDetail = 3 * d - 2;
    day.firstRemark = 2 * d - 1;
    for (int k = 0; k < 3; ++k) {
      DetailRecord line;
      line.species = kSpecies[(d + k) % 8];
      line.quantity = static_cast<std::int16_t>(1 + (d + k) % 5);
      line.time = static_cast<std::int16_t>(600 + 100 * ((d + k) % 12));
      line.depth = static_cast<std::int16_t>(1 + (d * k) % 30);
      line.lure = kLures[(d + k) % 5];
      line.fishSize = std::to_string(8 + d % 15);
      line.dayRecord = d;
      // Links each line to the next, with 0 ending the chain: day 2 starts at record 4, which
      // leads to 5, then 6, then 0.
      line.nextDetail = k < 2 ? 3 * d - 1 + k : 0;
      Append(lineBytes, line);
    }
    Append(remarkBytes, RemarksRecord{"WIND PICKED UP AFTER NOON", d, 2 * d});
    Append(remarkBytes, RemarksRecord{"FISH ON THE POINTS", d, 0});
    Append(dayBytes, day);
    Append(indexBytes, IndexEntryOf(day, d));
  }
  const std::pair<const char*, std::vector<char>*> files[] = {{kDayFileName, &dayBytes},
                                                              {kDetailFileName, &lineBytes},
                                                              {kRemarksFileName, &remarkBytes},
                                                              {kIndexFileName, &indexBytes}};
  for (const auto& [name, bytes] : files) {
    std::ofstream(dir / name, std::ios::binary)
        .write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
  }
  return dir;
}

// The reference points into the vector, so take what you need from it before asking for another
// day count, which may move the elements.
inline const std::filesystem::path& FullLogOf(int days) {
  static std::vector<std::pair<int, std::filesystem::path>> made;
  for (const auto& [count, dir] : made) {
    if (count == days) return dir;
  }
  made.emplace_back(days, WriteLog(days));
  return made.back().second;
}

}  // namespace bench
}  // namespace lunker
