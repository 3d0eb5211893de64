// Writes the logs the page is tried on in a browser, each in its own
// directory under the one named: a single day; a year with gaps (months
// without a day, days without a catch, bands left empty, sizes in several
// units); 500 locations over years with one not fished; and the format's
// limit of days, three catch lines and two remarks lines a day.

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/log_builder.h"

namespace {

using lunker::Catch;
using lunker::DayAt;
using lunker::DayRecord;
using lunker::DetailRecord;
using lunker::LogBuilder;

// The same numbers every run.
class Dice {
 public:
  int Roll(int sides) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>((state_ >> 33) % static_cast<unsigned long long>(sides));
  }

 private:
  unsigned long long state_ = 20240601;
};

const char* const kSpecies[] = {"BASS", "CRAPPIE", "BLUEGILL", "CATFISH", "STRIPER", "WALLEYE"};
const char* const kSkies[] = {"CLEAR", "PARTLY CLOUDY", "CLOUDY", "RAIN & WIND", "FOG"};
const char* const kLures[] = {"JIG", "CRANKBAIT", "SPINNERBAIT", "PLASTIC WORM", "MINNOW",
                              "TOPWATER", "SPOON"};
const char* const kSizes[] = {"lb", "in", "cm", "kg", ""};
const char* const kDirections[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
const char* const kColors[] = {"CLEAR", "STAINED", "MUDDY"};

std::string Date(int month, int day, int year) {
  char date[8];
  std::snprintf(date, sizeof date, "%2d%2d%02d", month, day, year % 100);
  return date;
}

// A day of ordinary conditions and lines catch lines.
void AddDay(LogBuilder& log, Dice& dice, const std::string& location, const std::string& date,
            int lines, bool remarks) {
  DayRecord day = DayAt(location, date);
  day.waterTemp = std::to_string(45 + dice.Roll(35));
  day.airTemp = static_cast<std::int16_t>(35 + dice.Roll(55));
  day.barometer = static_cast<std::int16_t>(2960 + dice.Roll(90));
  day.baroTrend = "+- "[dice.Roll(3)];
  day.levelTrend = "+- "[dice.Roll(3)];
  day.sky = kSkies[dice.Roll(5)];
  day.windDirection = kDirections[dice.Roll(8)];
  day.windVelocity = std::to_string(dice.Roll(25));
  day.waterColor = kColors[dice.Roll(3)];
  day.waterLevel = static_cast<std::int16_t>(dice.Roll(6));
  day.majorHi = " 630";
  day.majorLo = "1845";
  day.minorHi = "1215";
  day.minorLo = "  30";
  std::vector<DetailRecord> caught;
  for (int n = 0; n < lines; ++n) {
    DetailRecord line = Catch(kSpecies[dice.Roll(6)], dice.Roll(6));
    line.time = static_cast<std::int16_t>((5 + dice.Roll(16)) * 100 + dice.Roll(60));
    line.depth = static_cast<std::int16_t>(dice.Roll(30));
    line.lure = kLures[dice.Roll(7)];
    line.method = n % 2 ? "CASTING" : "TROLLING";
    line.fishSize = std::to_string(1 + dice.Roll(24)) + kSizes[dice.Roll(5)];
    caught.push_back(line);
  }
  log.Day(day, caught,
          remarks ? std::vector<std::string>{"A remarks line of the day.", "And another."}
                  : std::vector<std::string>{});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
    return 2;
  }
  const std::filesystem::path top = argv[1];
  Dice dice;

  {
    LogBuilder log;
    AddDay(log, dice, "TOLEDO BEND", Date(4, 15, 2024), 2, true);
    std::filesystem::create_directories(top / "one-day");
    log.WriteTo(top / "one-day");
  }
  {
    // 2023: January to March, June and October; a day in three without a catch.
    LogBuilder log;
    const int months[] = {1, 2, 3, 6, 10};
    int k = 0;
    for (int month : months) {
      for (int day = 3; day <= 28; day += 3, ++k) {
        AddDay(log, dice, k % 7 == 0 ? "A LOCATION OF TWENTY-FIVE" : k % 2 ? "LAKE FORK" : "CADDO",
               Date(month, day, 2023), k % 3 == 0 ? 0 : 1 + k % 3, false);
      }
    }
    std::filesystem::create_directories(top / "year-with-gaps");
    log.WriteTo(top / "year-with-gaps");
  }
  {
    // 500 places over 2015 to 2022, 2019 not fished.
    LogBuilder log;
    // Seven years of 2015 to 2022, a date each day once.
    for (int k = 0; k < 1400; ++k) {
      const int year = 2015 + k % 7 + (k % 7 >= 4);
      const int dayOfYear = k / 7 * 16 / 10;  // below 12 x 28
      AddDay(log, dice, "LAKE NUMBER " + std::to_string(k % 500),
             Date(1 + dayOfYear / 28, 1 + dayOfYear % 28, year), 1 + k % 3, false);
    }
    std::filesystem::create_directories(top / "locations");
    log.WriteTo(top / "locations");
  }
  {
    // As many days as the format holds, one a date from 1940 on.
    LogBuilder log;
    int year = 1940, month = 1, day = 1;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int k = 0; k < 32767; ++k) {
      AddDay(log, dice, "LAKE " + std::to_string(k % 40), Date(month, day, year), 3, true);
      const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
      if (++day > kDays[month - 1] + (month == 2 && leap)) {
        day = 1;
        if (++month > 12) {
          month = 1;
          ++year;
        }
      }
    }
    std::filesystem::create_directories(top / "full");
    log.WriteTo(top / "full");
  }
  return 0;
}
