#pragma once
// What the page draws beyond the tables: the fish of every date fished (the
// seasons' calendar), the fish by month and hour of the catch, the largest
// fish of each species in each unit of size, and each location's best day.

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "tools/query/fields.h"
#include "tools/stats/stats_log.h"

namespace lunker {

struct DateCatch {
  int year = 0, month = 0, day = 0;
  std::int64_t fish = 0;
  int days = 0;  // days of the log on that date (several logs, or a day entered twice)
};

// A size's unit as typed after its number, said one way: "lb", "in", "cm",
// "kg", "oz"...; "" when none was typed. name: "pounds", "inches", "no unit"...
struct SizeUnit {
  std::string unit, name;
};
SizeUnit UnitOfSize(std::string_view typed);

struct PersonalBest {
  std::string species;  // as first seen
  SizeUnit unit;
  double size = 0;
  std::string sizeText, date, location, lure;
  int depth = 0;  // 0: not entered
};

struct BestDay {
  std::string location;  // as first seen
  std::int64_t fish = 0;
  std::string date;
  int days = 0;  // at the location
  std::int64_t total = 0;
};

class PageFacts {
 public:
  // A day counted, with the catch lines that count for it.
  void Take(const LoggedDay& day, const DayFacts& facts,
            const std::vector<const DetailRecord*>& lines);

  // Every date fished in order of the calendar; dates that cannot be read are left out.
  std::vector<DateCatch> Dates() const;
  // Fish caught in each month (0 = January) and hour of the catch line's time.
  const std::array<std::array<std::int64_t, 24>, 12>& hours() const { return hours_; }
  // Fish of catch lines without a time or a readable date, left out of hours().
  std::int64_t untimed() const { return untimed_; }
  // By species as the species table sorts them (most fish first), then by unit.
  std::vector<PersonalBest> Bests() const;
  // By the best day's fish, most first.
  std::vector<BestDay> BestDays() const;

 private:
  struct SpeciesBests {
    std::int64_t fish = 0;
    std::size_t first = 0;  // when first seen, for ties
    std::vector<PersonalBest> byUnit;
  };
  std::vector<DateCatch> dates_;
  std::array<std::array<std::int64_t, 24>, 12> hours_{};
  std::int64_t untimed_ = 0;
  std::unordered_map<std::string, SpeciesBests> bests_;
  std::unordered_map<std::string, BestDay> bestDays_;
  std::vector<std::string> locationOrder_;
};

}  // namespace lunker
