#include "tools/stats/stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <unordered_map>

#include "base/text.h"
#include "tools/stats/stats_codes.h"
#include "tools/stats/stats_like.h"
#include "tools/stats/stats_logs.h"
#include "tools/stats/stats_page_facts.h"

namespace lunker {

namespace {

struct Tally {
  std::string shown;  // the group as first seen
  std::int64_t days = 0;
  std::int64_t fish = 0;
  std::int32_t lastDay = 0;  // so a day counts once per group
  double largest = 0;
  std::string largestText;
  double order = 0;  // months and years sort by their number
};

// Groups kept by their text without regard to case.
class Tallies {
 public:
  Tally& At(const std::string& group, std::int32_t day, double order = 0) {
    return Count(Of(group, order), day);
  }
  // The group's tally, not counted.
  Tally& Of(const std::string& group, double order = 0) {
    auto [it, added] = groups_.try_emplace(UpperCaseUtf8(group));
    Tally& tally = it->second;
    if (added) {
      tally.shown = group;
      tally.order = order;
    }
    return tally;
  }
  // Counts day once in tally.
  static Tally& Count(Tally& tally, std::int32_t day) {
    if (tally.lastDay != day) {
      tally.lastDay = day;
      ++tally.days;
    }
    return tally;
  }
  std::vector<const Tally*> All() const {
    std::vector<const Tally*> all;
    // Groups that only a filtered-out value led to were never counted.
    for (const auto& [key, tally] : groups_) {
      if (tally.days > 0) all.push_back(&tally);
    }
    return all;
  }

 private:
  std::unordered_map<std::string, Tally> groups_;
};

// The tallies of a table reached through the code of a stored value: the
// group is worked out the first time a code is seen.
struct CodedTallies {
  StoredCodes codes;
  std::vector<Tally*> byCode;
};

// One --by table's tallies.
struct ByTallies {
  Tallies groups;
  CodedTallies coded;
};

// A catch line's size as the species table takes it, once per stored size.
struct FishSize {
  std::optional<double> size;
  std::string text;
};

// Where blank groups sort among groups in their own order: last.
constexpr double kLast = 1e300;

bool IsNotEntered(const Tally& t) { return t.shown == kNotEntered || t.shown == kNoCatch; }

// A value's place in its field's own order: its band's low end, its number,
// its phase in the cycle.
double OrderOf(const StatsField& field, const FieldValue& value) {
  if (!value.entered) return kLast;
  if (field.derived == Derived::MoonPhase) {
    const std::optional<MoonPhase> phase = MoonPhaseNamed(value.text);
    return phase ? static_cast<double>(*phase) : kLast;
  }
  if (field.derived == Derived::Solunar)
    return value.text == "major" ? 0 : value.text == "minor" ? 1 : 2;
  if (field.band >= 1) return std::floor(value.number / field.band) * field.band;
  if (field.band > 0) {
    // Hundredths, as GroupOf bands them.
    const double step = std::round(field.band * 100);
    return std::floor(std::round(value.number * 100) / step) * step / 100;
  }
  return value.number;
}

// Blank groups go last wherever a table is in its own order.
void SortBy(std::vector<const Tally*>& rows, bool (*before)(const Tally&, const Tally&)) {
  std::sort(rows.begin(), rows.end(), [before](const Tally* a, const Tally* b) {
    if (IsNotEntered(*a) != IsNotEntered(*b)) return IsNotEntered(*b);
    // Of the two blanks, a field left blank before a day without catch lines.
    if (IsNotEntered(*a) && a->shown != b->shown) return b->shown == kNoCatch;
    if (before(*a, *b)) return true;
    if (before(*b, *a)) return false;
    return a->shown < b->shown;
  });
}

bool MoreFish(const Tally& a, const Tally& b) {
  return a.fish != b.fish ? a.fish > b.fish : a.days > b.days;
}
bool InOrder(const Tally& a, const Tally& b) { return a.order < b.order; }

double PerDay(std::int64_t fish, std::int64_t days) {
  return days == 0 ? 0 : static_cast<double>(fish) / static_cast<double>(days);
}

double ShrunkRate(const Tally& t, double overall) {
  return (static_cast<double>(t.fish) + kPriorDays * overall) /
         (static_cast<double>(t.days) + kPriorDays);
}

class Builder {
 public:
  Builder(std::span<StatsSource* const> sources, const StatsOptions& options, bool summary,
          bool like, std::vector<const StatsField*> by)
      : sources_(sources),
        source_(*sources.front()),
        logs_(sources.size()),
        options_(options),
        summary_(summary),
        like_(like),
        by_(std::move(by)),
        byTallies_(by_.size()) {
    // Only the moon's own tables, --like and a filter look at its phase.
    needsPhase_ = like_ || options_.where != nullptr;
    for (const StatsField* field : by_) needsPhase_ |= field->derived == Derived::MoonPhase;
  }

  StatsReport Build() {
    if (like_ && options_.likeDay) {
      const std::optional<LoggedDay> day = source_.Day(*options_.likeDay);
      if (!day) {
        const std::string asked = "--like " + std::to_string(*options_.likeDay) + ": ";
        throw NoSuchDay(source_.DayCount() == 0 ? asked + "the log holds no day"
                                                : asked + "the log has days 1 to " +
                                                      std::to_string(source_.DayCount()));
      }
      const DayFacts facts = FactsOf(day->day, options_.currentYear);
      nearest_.emplace(ConditionsOf(facts), day->number);
    } else if (like_ && options_.likeCondition) {
      nearest_.emplace(ConditionsOf(*options_.likeCondition), std::nullopt);
    }
    std::optional<SeenDays> seen;
    if (sources_.size() > 1) seen.emplace();
    for (std::size_t k = 0; k < sources_.size(); ++k) {
      log_ = k;
      // No table counts by the remarks; a day alike in two logs is one by them too.
      sources_[k]->ForEachDay(
          [this, &seen](const LoggedDay& day) {
            if (seen && !seen->Add(day)) {
              ++logs_[log_].repeated;
              return;
            }
            Take(day);
          },
          seen.has_value());
    }

    StatsReport report;
    if (summary_) Summary(report);
    const double overall = PerDay(fish_, days_);
    for (std::size_t k = 0; k < by_.size(); ++k)
      report.tables.push_back(ByTable(*by_[k], byTallies_[k].groups, overall));
    if (nearest_) report.tables.push_back(nearest_->Table());
    return report;
  }

 private:
  bool SpeciesCounts(const DetailRecord& line) const {
    return !options_.species ||
           UpperCaseUtf8(TrimmedUtf8(line.species)) == UpperCaseUtf8(Trimmed(*options_.species));
  }

  void Take(const LoggedDay& day) {
    const DayFacts facts = FactsOf(day.day, options_.currentYear, needsPhase_);
    NoteUnreadable(*sources_[log_], day, facts);
    // The lines the filter keeps; a day without lines is judged on its own.
    lines_.clear();
    bool kept = false;
    if (day.lines.empty()) {
      kept = !options_.where || Holds(*options_.where, facts, nullptr);
    }
    for (const DetailRecord& line : day.lines) {
      if (options_.where && !Holds(*options_.where, facts, &line)) continue;
      kept = true;
      if (SpeciesCounts(line)) lines_.push_back(&line);
    }
    if (!kept) return;

    std::int64_t fish = 0;
    for (const DetailRecord* line : lines_) fish += line->quantity;
    ++days_;
    fish_ += fish;
    ++logs_[log_].days;
    logs_[log_].fish += fish;
    if (options_.page) options_.page->Take(day, facts, lines_);
    const std::int32_t d = day.number;
    if (!facts.isoDate.empty()) {
      if (first_.empty() || facts.isoDate < first_) first_ = facts.isoDate;
      if (last_.empty() || facts.isoDate > last_) last_ = facts.isoDate;
    }
    if (summary_) {
      for (const DetailRecord* line : lines_) {
        Tally& t = Tallies::Count(
            Coded(species_, speciesTallies_, speciesTallies_.codes.Code(line->species),
                  [&] { return NameOrNotEntered(line->species); }),
            d);
        t.fish += line->quantity;
        const std::uint32_t sizeCode = sizes_.Code(line->fishSize);
        if (sizeCode == sizeOf_.size())
          sizeOf_.push_back({LeadingNumber(line->fishSize), TrimmedUtf8(line->fishSize)});
        const FishSize& size = sizeOf_[sizeCode];
        if (size.size && (t.largestText.empty() || *size.size > t.largest)) {
          t.largest = *size.size;
          t.largestText = size.text;
        }
      }
      Tallies::Count(Coded(locations_, locationTallies_,
                           locationTallies_.codes.Code(day.day.location),
                           [&] { return NameOrNotEntered(day.day.location); }),
                     d)
          .fish += fish;
      const std::uint32_t month = static_cast<std::uint32_t>(facts.month.value_or(13));
      Tallies::Count(Coded(
                         months_, monthTallies_, monthTallies_.codes.Number(month),
                         [&] {
                           return facts.month ? std::string(MonthName(*facts.month))
                                              : std::string(kNotEntered);
                         },
                         month),
                     d)
          .fish += fish;
      const int year = facts.year.value_or(99999);
      Tallies::Count(Coded(
                         years_, yearTallies_,
                         year >= 0 && year < 65536 ? yearTallies_.codes.Number(year)
                                                   : yearTallies_.codes.Code(std::to_string(year)),
                         [&] {
                           return facts.year ? std::to_string(*facts.year)
                                             : std::string(kNotEntered);
                         },
                         year),
                     d)
          .fish += fish;
    }
    for (std::size_t k = 0; k < by_.size(); ++k) {
      const StatsField& field = *by_[k];
      ByTallies& tallies = byTallies_[k];
      if (!field.ofLine) {
        Tallies::Count(GroupFor(field, tallies, facts, nullptr), d).fish += fish;
        continue;
      }
      if (lines_.empty()) Tallies::Count(GroupFor(field, tallies, facts, nullptr), d);
      for (const DetailRecord* line : lines_)
        Tallies::Count(GroupFor(field, tallies, facts, line), d).fish += line->quantity;
    }
    if (nearest_) nearest_->Offer(day, facts, lines_);
  }

  Tally& GroupFor(const StatsField& field, ByTallies& tallies, const DayFacts& facts,
                  const DetailRecord* line) {
    const std::uint32_t code = CodeOf(field, facts, line, tallies.coded.codes, key_);
    if (code < tallies.coded.byCode.size()) return *tallies.coded.byCode[code];
    Tally* tally = nullptr;
    if (field.ofLine && line == nullptr) {
      tally = &tallies.groups.Of(std::string(kNoCatch), kLast);
    } else {
      const FieldValue value = ValueOf(field, facts, line);
      tally = &tallies.groups.Of(GroupOf(field, value), OrderOf(field, value));
    }
    tallies.coded.byCode.push_back(tally);
    return *tally;
  }

  // The tally of a stored value's code, its group named by group() the first
  // time the code is seen.
  template <class Group>
  static Tally& Coded(Tallies& tallies, CodedTallies& coded, std::uint32_t code, Group group,
                      double order = 0) {
    if (code < coded.byCode.size()) return *coded.byCode[code];
    Tally& tally = tallies.Of(group(), order);
    coded.byCode.push_back(&tally);
    return tally;
  }

  static std::string NameOrNotEntered(const std::string& stored) {
    std::string name = TrimmedUtf8(stored);
    return name.empty() ? std::string(kNotEntered) : name;
  }

  void NoteUnreadable(StatsSource& source, const LoggedDay& day, const DayFacts& facts) {
    if (facts.year) return;
    const std::string date = TrimmedUtf8(day.day.date);
    if (!date.empty()) {
      source.Skip("day " + std::to_string(day.number) + ": date \"" + date +
                   "\" is not readable; left out of its month and year");
    }
  }

  void Summary(StatsReport& report) {
    StatsTable summary;
    summary.name = "summary";
    summary.title = "Summary";
    summary.columns = {{"daysFished", "Days fished"},
                       {"firstDate", "First"},
                       {"lastDate", "Last"},
                       {"fish", "Fish caught"}};
    summary.rows.push_back({NumberCell(static_cast<double>(days_)), TextCell(first_),
                            TextCell(last_), NumberCell(static_cast<double>(fish_))});
    report.tables.push_back(std::move(summary));

    StatsTable species;
    species.name = "species";
    species.title = "Fish by species";
    species.columns = {{"species", "Species"},
                       {"days", "Days"},
                       {"fish", "Fish"},
                       {"share", "Share %"},
                       {"largest", "Largest"}};
    species.barColumn = 2;
    species.daysColumn = 1;
    std::vector<const Tally*> rows = species_.All();
    SortBy(rows, MoreFish);
    for (const Tally* t : rows) {
      species.rows.push_back(
          {TextCell(t->shown), NumberCell(static_cast<double>(t->days)),
           NumberCell(static_cast<double>(t->fish)),
           NumberCell(
               fish_ == 0 ? 0 : 100.0 * static_cast<double>(t->fish) / static_cast<double>(fish_),
               1),
           TextCell(t->largestText)});
    }
    report.tables.push_back(std::move(species));
    report.tables.push_back(
        CountTable("location", "Fish by location", "Location", locations_, MoreFish));
    report.tables.push_back(
        CountTable("month", "Fish by month of the year", "Month", months_, InOrder));
    report.tables.push_back(CountTable("year", "Fish by year", "Year", years_, InOrder));
    if (sources_.size() > 1) report.tables.push_back(LogTable());
  }

  StatsTable LogTable() const {
    StatsTable table;
    table.name = "log";
    table.title = "Fish by log";
    table.columns = {{"log", "Log"},
                     {"days", "Days"},
                     {"fish", "Fish"},
                     {"fishPerDay", "Per day"},
                     {"repeated", "Days of an earlier log"}};
    table.barColumn = 2;
    table.daysColumn = 1;
    for (std::size_t k = 0; k < logs_.size(); ++k) {
      const std::string name = k < options_.logNames.size() ? options_.logNames[k]
                                                             : "log " + std::to_string(k + 1);
      table.rows.push_back({TextCell(name), NumberCell(static_cast<double>(logs_[k].days)),
                            NumberCell(static_cast<double>(logs_[k].fish)),
                            NumberCell(PerDay(logs_[k].fish, logs_[k].days), 2),
                            NumberCell(static_cast<double>(logs_[k].repeated))});
    }
    return table;
  }

  StatsTable CountTable(const char* name, const char* title, const char* heading,
                        const Tallies& tallies, bool (*order)(const Tally&, const Tally&)) {
    StatsTable table;
    table.name = name;
    table.title = title;
    table.columns = {
        {name, heading}, {"days", "Days"}, {"fish", "Fish"}, {"fishPerDay", "Per day"}};
    table.barColumn = 2;
    table.daysColumn = 1;
    std::vector<const Tally*> rows = tallies.All();
    SortBy(rows, order);
    for (const Tally* t : rows) {
      table.rows.push_back({TextCell(t->shown), NumberCell(static_cast<double>(t->days)),
                            NumberCell(static_cast<double>(t->fish)),
                            NumberCell(PerDay(t->fish, t->days), 2)});
    }
    return table;
  }

  StatsTable ByTable(const StatsField& field, const Tallies& tallies, double overall) {
    StatsTable table;
    table.name = std::string("by ") + field.name;
    table.title = std::string("Rate by ") + field.name;
    table.columns = {{field.name, field.name},
                     {"days", "Days"},
                     {"fish", "Fish"},
                     {"fishPerDay", "Per day"},
                     {"rate", "Rate"}};
    table.barColumn = 4;
    table.daysColumn = 1;
    table.field = field.name;
    table.band = field.band;
    std::vector<const Tally*> rows = tallies.All();
    if (options_.order == TableOrder::Band && InItsOwnOrder(field)) {
      SortBy(rows, InOrder);
    } else {
      std::sort(rows.begin(), rows.end(), [overall](const Tally* a, const Tally* b) {
        const double ra = ShrunkRate(*a, overall), rb = ShrunkRate(*b, overall);
        if (ra != rb) return ra > rb;
        if (a->days != b->days) return a->days > b->days;
        return a->shown < b->shown;
      });
    }
    for (const Tally* t : rows) {
      table.orders.push_back(t->order >= kLast ? std::nullopt : std::optional<double>(t->order));
      table.rows.push_back({TextCell(t->shown), NumberCell(static_cast<double>(t->days)),
                            NumberCell(static_cast<double>(t->fish)),
                            NumberCell(PerDay(t->fish, t->days), 2),
                            NumberCell(ShrunkRate(*t, overall), 2)});
    }
    char note[160];
    std::snprintf(note, sizeof note,
                  "Rate: (fish + %g x %.2f) / (days + %g), %.2f being the fish per day of all "
                  "%lld days",
                  kPriorDays, overall, kPriorDays, overall, static_cast<long long>(days_));
    table.note = note;
    return table;
  }

  struct LogTally {
    std::int64_t days = 0, fish = 0, repeated = 0;
  };
  std::span<StatsSource* const> sources_;
  StatsSource& source_;  // the first: --like DAY's
  std::vector<LogTally> logs_;
  std::size_t log_ = 0;  // of the day being taken
  const StatsOptions& options_;
  bool summary_;
  bool like_;
  bool needsPhase_ = true;
  std::vector<const StatsField*> by_;
  std::vector<const DetailRecord*> lines_;  // of the day being taken
  std::int64_t days_ = 0, fish_ = 0;
  std::string first_, last_;
  Tallies species_, locations_, months_, years_;
  CodedTallies speciesTallies_, locationTallies_, monthTallies_, yearTallies_;
  StoredCodes sizes_;
  std::vector<FishSize> sizeOf_;  // by the code of the stored size
  std::vector<ByTallies> byTallies_;
  std::string key_;                     // reused for every stored value looked up
  std::optional<NearestDays> nearest_;  // with --like
};

}  // namespace

std::vector<const StatsField*> AllByFields() {
  std::vector<const StatsField*> all;
  for (const StatsField& field : StatsFields()) {
    const std::string_view name = field.name;
    if (name != "date" && name != "comment") all.push_back(&field);
  }
  return all;
}

namespace {

// A field asked for twice (--by species --by Species) is one table.
std::vector<const StatsField*> Distinct(const std::vector<const StatsField*>& by) {
  std::vector<const StatsField*> distinct;
  for (const StatsField* field : by) {
    if (std::find(distinct.begin(), distinct.end(), field) == distinct.end())
      distinct.push_back(field);
  }
  return distinct;
}

}  // namespace

bool InItsOwnOrder(const StatsField& field) {
  return field.derived != Derived::None || field.kind == StatsKind::Number ||
         field.kind == StatsKind::Time;
}

StatsReport BuildReport(std::span<StatsSource* const> sources, const StatsOptions& options) {
  const bool like = options.likeDay || options.likeCondition;
  return Builder(sources, options, options.by.empty() && !like, like, Distinct(options.by)).Build();
}

StatsReport BuildPageReport(std::span<StatsSource* const> sources, const StatsOptions& options) {
  std::vector<const StatsField*> by = options.by.empty() ? AllByFields() : Distinct(options.by);
  // The page's moon section draws from these two whatever else was asked.
  for (const char* name : {"moonPhase", "solunar"}) {
    const StatsField* field = FindStatsField(name);
    if (std::find(by.begin(), by.end(), field) == by.end()) by.push_back(field);
  }
  const bool like = options.likeDay || options.likeCondition;
  return Builder(sources, options, true, like, std::move(by)).Build();
}

StatsReport BuildReport(StatsSource& source, const StatsOptions& options) {
  StatsSource* one[] = {&source};
  return BuildReport(one, options);
}

StatsReport BuildPageReport(StatsSource& source, const StatsOptions& options) {
  StatsSource* one[] = {&source};
  return BuildPageReport(one, options);
}

}  // namespace lunker
