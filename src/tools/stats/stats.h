#pragma once
// What the log says across its days: the summary, the tables by condition
// with a rate that one lucky day cannot top, and the days most like a given
// one. The log is read once, a day at a time; only the tallies are kept.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/query/expression.h"
#include "tools/stats/stats_log.h"
#include "tools/stats/stats_table.h"

namespace lunker {

// The prior of the shrunk rate: this many days at the log's overall rate.
inline constexpr double kPriorDays = 5;

// A catch line's field on a day without catch lines (or none of the species asked).
inline constexpr std::string_view kNoCatch = "(no catch)";

// How a --by table is sorted: bands (and months, years, moon phases, the
// solunar classes) in their own order, categories by rate; or all by rate.
enum class TableOrder { Band, Rate };

class PageFacts;

struct StatsOptions {
  std::vector<const StatsField*> by;         // one condition table each, in order
  std::optional<std::string> species;        // count this species only (case ignored)
  std::unique_ptr<Condition> where;          // keep the days and lines it holds for
  std::optional<std::int32_t> likeDay;       // --like DAY
  std::unique_ptr<Condition> likeCondition;  // --like EXPR
  int currentYear = 2000;                    // for the century of two-digit years
  TableOrder order = TableOrder::Band;
  // With several logs: each log's name for the table of fish by log.
  std::vector<std::string> logNames;
  PageFacts* page = nullptr;  // also given every day counted, for the page
  // How many threads may count one log's days at once, each a part of the
  // file (with no page, and a log of some thousands of days); the report is
  // the same whatever the number. More than 1 needs a file system that can
  // be read from several threads, as the POSIX one can.
  int threads = 1;
  std::int32_t leastPartDays = 2048;  // fewer days are not worth a thread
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
// Summary, condition tables (every field unless options.by names some; the
// moon's and solunar's always) and, with --like, its table: for the page.
StatsReport BuildPageReport(StatsSource& source, const StatsOptions& options);

// Over several logs at once, each day counted once: a day stored alike in
// two logs (every field of its general section, its catch lines and its
// remarks, in order) counts in the first. --like DAY is a day of the first log.
// The summary then has a table of fish by log.
StatsReport BuildReport(std::span<StatsSource* const> sources, const StatsOptions& options);
StatsReport BuildPageReport(std::span<StatsSource* const> sources, const StatsOptions& options);

// Whether a --by table of the field is in the field's own order by default.
bool InItsOwnOrder(const StatsField& field);

}  // namespace lunker
