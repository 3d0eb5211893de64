#pragma once
// What the log says across its days: the summary, the tables by condition
// with a rate that one lucky day cannot top, and the days most like a given
// one. The log is read once, a day at a time; only the tallies are kept.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/query/expression.h"
#include "tools/stats/stats_log.h"
#include "tools/stats/stats_table.h"

namespace lunker {

// The prior of the shrunk rate: this many days at the log's overall rate.
inline constexpr double kPriorDays = 5;

struct StatsOptions {
  std::vector<const StatsField*> by;         // one condition table each, in order
  std::optional<std::string> species;        // count this species only (case ignored)
  std::unique_ptr<Condition> where;          // keep the days and lines it holds for
  std::optional<std::int32_t> likeDay;       // --like DAY
  std::unique_ptr<Condition> likeCondition;  // --like EXPR
  int currentYear = 2000;                    // for the century of two-digit years
};

// The fields --by all gives: all but the ones every day has its own value of.
std::vector<const StatsField*> AllByFields();

// A --like DAY that names no day of the log.
class NoSuchDay : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The summary (with no --by and no --like), the --by tables, the --like table.
// Throws NoSuchDay, ExpressionError (a --like EXPR) and what reading throws.
StatsReport BuildReport(StatsSource& source, const StatsOptions& options);
// Summary and condition tables both, for the page.
StatsReport BuildPageReport(StatsSource& source, const StatsOptions& options);

}  // namespace lunker
