/*
 * Collects what the statistics page charts, one logged day at a time, and hands it out sorted.
 * Take adds a day's lines to tallies by date, by month and hour, by species and by location.
 * Dates, Bests and BestDays sort copies, so the tallies stay in the order they were taken. Sizes
 * compete only within one species and one unit, which UnitOfSize reads from the typed text.
 */
#include "tools/stats/stats_page_facts.h"

#include <algorithm>
#include <cctype>
#include <tuple>

#include "base/text.h"

namespace lunker {

namespace {

struct UnitWords {
  const char* typed;
  const char* unit;
  const char* name;
};
// Matched whole against lower-cased text that has lost one final full stop, so a spelling with a
// capital or a closing stop would never match.
constexpr UnitWords kUnits[] = {
    {"lb", "lb", "pounds"},      {"lbs", "lb", "pounds"},       {"#", "lb", "pounds"},
    {"pound", "lb", "pounds"},   {"pounds", "lb", "pounds"},    {"oz", "oz", "ounces"},
    {"ounce", "oz", "ounces"},   {"ounces", "oz", "ounces"},    {"in", "in", "inches"},
    {"inch", "in", "inches"},    {"inches", "in", "inches"},    {"\"", "in", "inches"},
    {"cm", "cm", "centimetres"}, {"mm", "mm", "millimetres"},   {"kg", "kg", "kilograms"},
    {"kilo", "kg", "kilograms"}, {"kilos", "kg", "kilograms"},  {"g", "g", "grams"},
    {"ft", "ft", "feet"},        {"'", "ft", "feet"},
};

}  // namespace

// "5.5 Lbs." leaves "Lbs." after the number, becomes "lbs" and gives the unit "lb", named
// "pounds".
SizeUnit UnitOfSize(std::string_view typed) {
  // What follows the number: past a sign, digits and a decimal part.
  std::size_t k = typed.find_first_not_of(' ');
  if (k == std::string_view::npos) return {"", "no unit"};
  if (typed[k] == '+' || typed[k] == '-') ++k;
  while (k < typed.size() && (std::isdigit(static_cast<unsigned char>(typed[k])) || typed[k] == '.'))
    ++k;
  std::string rest = TrimmedUtf8(std::string(typed.substr(k)));
  // For blank text the search gives npos, and the erase then clears the whole string.
  rest.erase(0, rest.find_first_not_of(' '));
  std::string lower;
  for (char c : rest) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!lower.empty() && lower.back() == '.') lower.pop_back();
  if (lower.empty()) return {"", "no unit"};
  for (const UnitWords& words : kUnits) {
    if (lower == words.typed) return {words.unit, words.name};
  }
  // An unlisted unit stands for itself: "4 lb 8 oz" gives "lb 8 oz", which is kept apart from
  // plain pounds.
  return {lower, lower};
}

// The order of calls matters: on a tie the day taken first keeps the record, and a location keeps
// its first spelling.
void PageFacts::Take(const LoggedDay& day, const DayFacts& facts,
                     const std::vector<const DetailRecord*>& lines) {
  std::int64_t fish = 0;
  for (const DetailRecord* line : lines) fish += line->quantity;
  // The year vouches for month and day, which are read unchecked. A day without fish is still
  // recorded.
  if (facts.year) dates_.push_back({*facts.year, *facts.month, *facts.dayOfMonth, fish, 1});

  for (const DetailRecord* line : lines) {
    const int time = line->time;
    // Time is hours and minutes as one number: 1430 falls in hour 14, 1475 is refused, 0 counts as
    // untimed and 2400 wraps to hour 0.
    const bool timed = time > 0 && time % 100 < 60 && time / 100 <= 24;
    if (timed && facts.month) {
      hours_[static_cast<std::size_t>(*facts.month - 1)][static_cast<std::size_t>(time / 100 % 24)] +=
          line->quantity;
    } else {
      untimed_ += line->quantity;
    }
    const std::string species = TrimmedUtf8(line->species);
    auto [it, added] = bests_.try_emplace(UpperCaseUtf8(species));
    SpeciesBests& of = it->second;
    // The size already includes the new entry, so species number from 1 in order of appearance;
    // Bests breaks ties by it.
    if (added) of.first = bests_.size();
    of.fish += line->quantity;
    const std::optional<double> size = LeadingNumber(line->fishSize);
    // The fish were counted above, so unsized ones still raise the species' rank.
    if (!size) continue;
    const SizeUnit unit = UnitOfSize(line->fishSize);
    auto best = std::find_if(of.byUnit.begin(), of.byUnit.end(),
                             [&](const PersonalBest& b) { return b.unit.unit == unit.unit; });
    if (best != of.byUnit.end() && !(*size > best->size)) continue;
    PersonalBest now{species.empty() ? std::string(kNotEntered) : species,
                     unit,
                     *size,
                     TrimmedUtf8(line->fishSize),
                     facts.isoDate,
                     TrimmedUtf8(day.day.location),
                     TrimmedUtf8(line->lure),
                     line->depth};
    if (best == of.byUnit.end()) {
      of.byUnit.push_back(std::move(now));
    } else {
      *best = std::move(now);
    }
  }

  const std::string location = TrimmedUtf8(day.day.location);
  auto [it, added] = bestDays_.try_emplace(UpperCaseUtf8(location));
  BestDay& best = it->second;
  // The first day sets the record even with no fish, so each location has a date.
  if (added) {
    best.location = location.empty() ? std::string(kNotEntered) : location;
    best.date = facts.isoDate;
    best.fish = fish;
  } else if (fish > best.fish) {
    best.fish = fish;
    best.date = facts.isoDate;
  }
  ++best.days;
  best.total += fish;
}

std::vector<DateCatch> PageFacts::Dates() const {
  std::vector<DateCatch> dates = dates_;
  // Merging looks only at the last entry, so equal dates must be neighbours. Two days on one date
  // with 3 and 2 fish become 5 fish over 2 days.
  std::sort(dates.begin(), dates.end(), [](const DateCatch& a, const DateCatch& b) {
    return std::tie(a.year, a.month, a.day) < std::tie(b.year, b.month, b.day);
  });
  std::vector<DateCatch> merged;
  for (const DateCatch& date : dates) {
    if (!merged.empty() && merged.back().year == date.year && merged.back().month == date.month &&
        merged.back().day == date.day) {
      merged.back().fish += date.fish;
      merged.back().days += date.days;
    } else {
      merged.push_back(date);
    }
  }
  return merged;
}

std::vector<PersonalBest> PageFacts::Bests() const {
  std::vector<const SpeciesBests*> species;
  for (const auto& [key, of] : bests_) {
    // A species without a readable size has no best to show.
    if (!of.byUnit.empty()) species.push_back(&of);
  }
  std::sort(species.begin(), species.end(), [](const SpeciesBests* a, const SpeciesBests* b) {
    return a->fish != b->fish ? a->fish > b->fish : a->first < b->first;
  });
  std::vector<PersonalBest> bests;
  for (const SpeciesBests* of : species) {
    std::vector<PersonalBest> units = of->byUnit;
    std::sort(units.begin(), units.end(), [](const PersonalBest& a, const PersonalBest& b) {
      return a.unit.unit < b.unit.unit;
    });
    bests.insert(bests.end(), units.begin(), units.end());
  }
  return bests;
}

std::vector<BestDay> PageFacts::BestDays() const {
  std::vector<BestDay> days;
  for (const auto& [key, best] : bestDays_) days.push_back(best);
  std::sort(days.begin(), days.end(), [](const BestDay& a, const BestDay& b) {
    if (a.fish != b.fish) return a.fish > b.fish;
    if (a.total != b.total) return a.total > b.total;
    return a.location < b.location;
  });
  return days;
}

}  // namespace lunker
