#pragma once
// "Days like this one": how far a stored day is from a day or from the
// conditions of a trip to come, over the conditions an angler plans by.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/records.h"
#include "tools/query/expression.h"
#include "tools/query/fields.h"
#include "tools/stats/stats_log.h"
#include "tools/stats/stats_table.h"

namespace lunker {

// The conditions compared; a part not known is left out of the distance.
struct LikeConditions {
  std::optional<int> month;
  std::optional<double> waterTemp, barometer, windVelocity;
  std::optional<std::string> baroTrend, sky, windDirection, location;  // lower case
  std::optional<MoonPhase> moonPhase;
};

LikeConditions ConditionsOf(const DayFacts& facts);
// From "field=value and ..." over the fields above; throws ExpressionError for
// anything else, at its column.
LikeConditions ConditionsOf(const Condition& condition);

// The sum over the parts the target knows: the month's distance around the
// year / 6, water temperature / 10 degrees, barometer / 0.30 inch, each at most
// 1; tendency, sky and location 1 when they differ; wind direction and
// velocity (/ 10) half each; moon phase steps around the cycle / 4. A part the
// stored day lacks counts in full.
double LikeDistance(const LikeConditions& target, const LikeConditions& stored);

// The stored days nearest a target, nearest first, kept ten at a time as the
// log is read: the --like table.
class NearestDays {
 public:
  // itself: the day the target was taken from, first among equals.
  NearestDays(LikeConditions target, std::optional<std::int32_t> itself);

  // How far a stored day (its record as stored, the facts of its date) is
  // from the target; each part worked out once per distinct stored value.
  double Distance(const DayImage& day, const DayFacts& facts);
  // Whether a day that far would now be among the nearest.
  bool Wants(double distance, std::int32_t day) const;
  // A day at that distance, with the catch lines that count for it.
  void Add(const LoggedDay& day, const DayFacts& facts,
           const std::vector<const DetailRecord*>& lines, double distance);
  // Another's nearest days, of other days than these, among these.
  void Add(const NearestDays& other);
  StatsTable Table() const;

 private:
  struct Neighbour {
    double distance;
    bool itself;
    std::int32_t day;
    std::string date, location, caught, lures, methods, depths;
  };
  // The parts of a stored day's conditions, each worked out once per stored value.
  struct PartCache;
  const LikeConditions& StoredConditions(const DayImage& day, const DayFacts& facts);

  static bool Nearer(const Neighbour& a, const Neighbour& b);
  static Neighbour Describe(const LoggedDay& day, const DayFacts& facts,
                            const std::vector<const DetailRecord*>& lines, double distance,
                            bool itself);

  LikeConditions target_;
  std::optional<std::int32_t> itself_;
  std::vector<Neighbour> neighbours_;
  std::shared_ptr<PartCache> cache_;
  LikeConditions stored_;  // of the day offered, its storage reused
};

// The text --help gives for it.
extern const char* const kLikeMethod;

}  // namespace lunker
