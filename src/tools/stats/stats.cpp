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

bool IsNotEntered(const Tally& t) { return t.shown == kNotEntered; }

// Blank groups go last wherever a table is in its own order.
void SortBy(std::vector<const Tally*>& rows, bool (*before)(const Tally&, const Tally&)) {
  std::sort(rows.begin(), rows.end(), [before](const Tally* a, const Tally* b) {
    if (IsNotEntered(*a) != IsNotEntered(*b)) return IsNotEntered(*b);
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
  Builder(StatsSource& source, const StatsOptions& options, bool summary, bool like,
          std::vector<const StatsField*> by)
      : source_(source),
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
    // No table counts by the remarks.
    source_.ForEachDay([this](const LoggedDay& day) { Take(day); }, false);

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
    NoteUnreadable(day, facts);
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
    return Coded(tallies.groups, tallies.coded,
                 CodeOf(field, facts, line, tallies.coded.codes, key_),
                 [&] { return GroupOf(field, ValueOf(field, facts, line)); });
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

  void NoteUnreadable(const LoggedDay& day, const DayFacts& facts) {
    if (facts.year) return;
    const std::string date = TrimmedUtf8(day.day.date);
    if (!date.empty()) {
      source_.Skip("day " + std::to_string(day.number) + ": date \"" + date +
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
    std::vector<const Tally*> rows = tallies.All();
    std::sort(rows.begin(), rows.end(), [overall](const Tally* a, const Tally* b) {
      const double ra = ShrunkRate(*a, overall), rb = ShrunkRate(*b, overall);
      if (ra != rb) return ra > rb;
      if (a->days != b->days) return a->days > b->days;
      return a->shown < b->shown;
    });
    for (const Tally* t : rows) {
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

  StatsSource& source_;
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

// A field asked for twice (--by species --by Species) is one table.
std::vector<const StatsField*> Distinct(const std::vector<const StatsField*>& by) {
  std::vector<const StatsField*> distinct;
  for (const StatsField* field : by) {
    if (std::find(distinct.begin(), distinct.end(), field) == distinct.end())
      distinct.push_back(field);
  }
  return distinct;
}

StatsReport BuildReport(StatsSource& source, const StatsOptions& options) {
  const bool like = options.likeDay || options.likeCondition;
  return Builder(source, options, options.by.empty() && !like, like, Distinct(options.by)).Build();
}

StatsReport BuildPageReport(StatsSource& source, const StatsOptions& options) {
  return Builder(source, options, true, false,
                 options.by.empty() ? AllByFields() : Distinct(options.by))
      .Build();
}

}  // namespace lunker
