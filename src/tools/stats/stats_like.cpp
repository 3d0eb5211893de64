/*
 * Measures how unlike two fishing days are and keeps the ten stored days nearest a target. A
 * target is built by one of the ConditionsOf overloads, from a day's facts or from a parsed
 * expression, and LikeDistance sums the differences over the parts it holds. For a stored day a
 * caller asks Distance, then Wants, and calls Add only for a day worth describing; Table turns the
 * list into rows. Distance reads raw day images through a cache of decoded parts, so a field's
 * stored value is decoded once however many days share it. Lists built separately can be merged by
 * the second Add.
 */
#include "tools/stats/stats_like.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "base/text.h"
#include "tools/stats/stats_codes.h"

namespace lunker {

namespace {

// Named arrays, because a string literal cannot be a template argument and Field takes the name as
// one. Month and moon phase are not among them since they come straight from DayFacts.
constexpr char kWaterTemp[] = "waterTemp", kBarometer[] = "barometer",
               kWindVelocity[] = "windVelocity", kBaroTrend[] = "baroTrend", kSky[] = "sky",
               kWindDirection[] = "windDirection", kLocation[] = "location";

// Texts compare by the program's one capitalising rule.
std::string Folded(std::string_view text) { return UpperCaseUtf8(text); }

// The field of that name, found once: the parts are read for every day.
template <const char* Name>
const StatsField& Field() {
  // The result is dereferenced without a test, so a name used here must be one FindStatsField
  // knows.
  static const StatsField& field = *FindStatsField(Name);
  return field;
}

// A value not entered becomes nullopt, which Part tells apart from an entered one. The folding has
// to match the one in Collect, or a typed "clear" would differ from a stored "Clear".
std::optional<std::string> TextPart(const StatsField& field, const DayFacts& facts) {
  const FieldValue value = ValueOf(field, facts, nullptr);
  if (!value.entered) return std::nullopt;
  return Folded(value.text);
}

std::optional<double> NumberPart(const StatsField& field, const DayFacts& facts) {
  const FieldValue value = ValueOf(field, facts, nullptr);
  if (!value.entered) return std::nullopt;
  return value.number;
}

// Walks the and-tree left before right and writes each comparison into out, so a field named twice
// keeps its last value: sky=clear and sky=rain looks for rain. Errors carry a column so that a
// message can point into the typed expression.
void Collect(const Condition& c, LikeConditions& out) {
  if (c.type == Condition::Type::And) {
    Collect(*c.parts[0], out);
    Collect(*c.parts[1], out);
    return;
  }
  // Whatever is neither And nor Compare is refused here, at the column of its first operand.
  if (c.type != Condition::Type::Compare) {
    throw ExpressionError(c.parts.front()->column,
                          "--like takes field=value conditions joined by and");
  }
  if (c.comparison != Comparison::Equal || c.value.empty())
    throw ExpressionError(c.column, "--like takes field=value conditions joined by and");
  const std::string name = c.field->name;
  if (name == "month") {
    // The floor test refuses 6.5, which the cast below would otherwise cut to 6.
    if (c.number < 1 || c.number > 12 || c.number != std::floor(c.number))
      throw ExpressionError(c.valueColumn, "month is 1 to 12");
    out.month = static_cast<int>(c.number);
  } else if (name == "waterTemp") {
    out.waterTemp = c.number;
  } else if (name == "barometer") {
    out.barometer = c.number;
  } else if (name == "windVelocity") {
    out.windVelocity = c.number;
  } else if (name == "baroTrend") {
    out.baroTrend = Folded(c.value);
  } else if (name == "sky") {
    out.sky = Folded(c.value);
  } else if (name == "windDirection") {
    out.windDirection = Folded(c.value);
  } else if (name == "location") {
    out.location = Folded(c.value);
  } else if (name == "moonPhase") {
    out.moonPhase = MoonPhaseNamed(c.value);
  } else {
    throw ExpressionError(c.column,
                          "--like compares month, waterTemp, barometer, baroTrend, sky, "
                          "windDirection, windVelocity, moonPhase and location");
  }
}

// The distance of one part: 0 alike, up to 1; a part the stored day lacks is 1.
template <class T, class Far>
double Part(const std::optional<T>& target, const std::optional<T>& stored, Far far) {
  // The order of the tests matters: a part the target lacks costs 0 even when the stored day lacks
  // it too. The cap keeps one far-off value from outweighing the rest: water of 60 against 75
  // gives 15 / 10 = 1.5, counted as 1.
  if (!target) return 0;
  if (!stored) return 1;
  return std::min(1.0, far(*target, *stored));
}

constexpr std::size_t kNeighbours = 10;

std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
  return text;
}

// Keeps the order of first appearance and compares exactly, so "Jig" and "jig" would both stay.
void AddDistinct(std::vector<std::string>& parts, std::string part) {
  if (!part.empty() && std::find(parts.begin(), parts.end(), part) == parts.end())
    parts.push_back(std::move(part));
}

}  // namespace

// These figures restate the scales and weights in LikeDistance, so a change there has to be made
// here too.
const char* const kLikeMethod =
    "the distance is a sum over what the day (or EXPR) gives: the month's distance\n"
    "around the year / 6, water temperature difference / 10 degrees, barometer\n"
    "difference / 0.30 inch (each at most 1); tendency, sky and location 1 when\n"
    "they differ; wind direction (differs: 1) and velocity (difference / 10) half\n"
    "each; moon phase steps around the cycle / 4. What a stored day lacks counts 1.";

// StoredConditions fills the same parts by way of the cache. A part added here and not there would
// count 1 against every stored day, the target's own among them.
LikeConditions ConditionsOf(const DayFacts& facts) {
  LikeConditions out;
  out.month = facts.month;
  out.waterTemp = NumberPart(Field<kWaterTemp>(), facts);
  out.barometer = NumberPart(Field<kBarometer>(), facts);
  out.windVelocity = NumberPart(Field<kWindVelocity>(), facts);
  out.baroTrend = TextPart(Field<kBaroTrend>(), facts);
  out.sky = TextPart(Field<kSky>(), facts);
  out.windDirection = TextPart(Field<kWindDirection>(), facts);
  out.location = TextPart(Field<kLocation>(), facts);
  out.moonPhase = facts.phase;
  return out;
}

// Parts the expression does not name stay empty and so cost nothing.
LikeConditions ConditionsOf(const Condition& condition) {
  LikeConditions out;
  Collect(condition, out);
  return out;
}

// The sum is at most 8: seven parts of up to 1 and two wind parts of up to 0.5.
double LikeDistance(const LikeConditions& target, const LikeConditions& stored) {
  const auto differs = [](const std::string& a, const std::string& b) {
    return a == b ? 0.0 : 1.0;
  };
  const auto scaled = [](double scale) {
    return [scale](double a, double b) { return std::abs(a - b) / scale; };
  };
  double distance = 0;
  // Months lie on a circle of 12: December and January differ by 11, min(11, 1) gives 1, so the
  // cost is 1/6. Half a year apart costs 6/6 = 1.
  distance += Part(target.month, stored.month, [](int a, int b) {
    const int d = std::abs(a - b);
    return std::min(d, 12 - d) / 6.0;
  });
  distance += Part(target.waterTemp, stored.waterTemp, scaled(10));
  distance += Part(target.barometer, stored.barometer, scaled(0.30));
  distance += Part(target.baroTrend, stored.baroTrend, differs);
  distance += Part(target.sky, stored.sky, differs);
  // Direction and velocity are halved so that the wind as a whole weighs as much as one other
  // part.
  distance += 0.5 * Part(target.windDirection, stored.windDirection, differs);
  distance += 0.5 * Part(target.windVelocity, stored.windVelocity, scaled(10));
  // Phases lie on a circle too: the first and the last are kMoonPhases - 1 apart by number but one
  // step apart in the cycle, which costs 0.25.
  distance += Part(target.moonPhase, stored.moonPhase, [](MoonPhase a, MoonPhase b) {
    const int d = std::abs(static_cast<int>(a) - static_cast<int>(b));
    return std::min(d, kMoonPhases - d) / 4.0;
  });
  distance += Part(target.location, stored.location, differs);
  return distance;
}

// Sums such as 0.1 + 0.2 and 0.3 both become 300000 and so tie. A tie goes to the target's own
// day, then to the lower number; the sorted insertions below depend on this strict order.
bool NearestDays::Nearer(const Neighbour& a, const Neighbour& b) {
  // Rounded, so that two days alike in print are ordered by their number.
  const long da = std::lround(a.distance * 1e6), db = std::lround(b.distance * 1e6);
  if (da != db) return da < db;
  if (a.itself != b.itself) return a.itself;
  return a.day < b.day;
}

NearestDays::Neighbour NearestDays::Describe(const LoggedDay& day, const DayFacts& facts,
                                             const std::vector<const DetailRecord*>& lines,
                                             double distance, bool itself) {
  // The values follow the order of Neighbour's members; the four empty ones are the texts filled
  // in below.
  Neighbour n{distance, itself, day.number, facts.isoDate, TrimmedUtf8(day.day.location), {},
              {},       {},     {}};
  // A vector, not a map, keeps the species in the order of the catch lines. Names that differ only
  // in case are added up under the first spelling: 2 "Bass" and 3 "BASS" become "5 Bass".
  std::vector<std::pair<std::string, std::int64_t>> caught;
  std::vector<std::string> lures, methods, depths;
  for (const DetailRecord* line : lines) {
    const std::string species = TrimmedUtf8(line->species);
    auto it = std::find_if(caught.begin(), caught.end(), [&](const auto& c) {
      return UpperCaseUtf8(c.first) == UpperCaseUtf8(species);
    });
    if (it == caught.end()) {
      caught.emplace_back(species, line->quantity);
    } else {
      it->second += line->quantity;
    }
    AddDistinct(lures, TrimmedUtf8(line->lure));
    AddDistinct(methods, TrimmedUtf8(line->method));
    if (line->depth != 0) AddDistinct(depths, std::to_string(line->depth) + " ft");
  }
  std::vector<std::string> catches;
  for (const auto& [species, fish] : caught)
    catches.push_back(std::to_string(fish) + " " + (species.empty() ? "(no species)" : species));
  n.caught = catches.empty() ? "nothing" : Joined(catches);
  n.lures = Joined(lures);
  n.methods = Joined(methods);
  n.depths = Joined(depths);
  return n;
}

namespace {

// One part of the conditions by the code of the stored value it comes from.
template <class T>
struct CodedPart {
  // Members are initialised in the order they are declared, so place must stay above codes, which
  // needs its width. The field must have a stored place, as of.stored is dereferenced.
  explicit CodedPart(const StatsField& of)
      : field(of), place(CodedPlaceOf(*of.stored)), codes(place.width) {}

  const std::optional<T>& Of(const DayImage& image, const DayFacts& facts,
                             std::optional<T> (*part)(const StatsField&, const DayFacts&)) {
    // Codes number the distinct byte patterns from 0, so a new one equals values.size() and the
    // push below puts its part at that index. The two must grow together.
    const std::uint32_t code = codes.Code(image.data() + place.offset);
    if (code == values.size()) {
      // Decoded only for a value not seen before.
      DayRecord day;
      DecodeInto(std::span<const std::uint8_t, kDayRecordLength>(image), day);
      // The facts are copied so that only the copy points at the record just decoded; part returns
      // by value, so nothing refers to that record afterwards.
      DayFacts with = facts;
      with.day = &day;
      values.push_back(part(field, with));
    }
    // The reference lasts until a later push_back moves the vector; StoredConditions copies from
    // it at once.
    return values[code];
  }

  const StatsField& field;
  ImagePlace place;
  ByteCodes codes;
  std::vector<std::optional<T>> values;  // by code
};

}  // namespace

// One entry for each condition read from the stored record. The header only declares the type,
// which std::shared_ptr allows; copies of a NearestDays share one cache.
struct NearestDays::PartCache {
  CodedPart<double> waterTemp{Field<kWaterTemp>()}, barometer{Field<kBarometer>()},
      windVelocity{Field<kWindVelocity>()};
  CodedPart<std::string> baroTrend{Field<kBaroTrend>()}, sky{Field<kSky>()},
      windDirection{Field<kWindDirection>()}, location{Field<kLocation>()};
};

NearestDays::NearestDays(LikeConditions target, std::optional<std::int32_t> itself)
    : target_(std::move(target)), itself_(itself), cache_(std::make_shared<PartCache>()) {}

// Overwrites stored_ and returns a reference to it, so the result holds only until the next call.
// Every part is assigned, empty ones included, so nothing of the day before stays behind.
const LikeConditions& NearestDays::StoredConditions(const DayImage& day, const DayFacts& facts) {
  // As ConditionsOf(facts) gives them.
  PartCache& cache = *cache_;
  stored_.month = facts.month;
  stored_.waterTemp = cache.waterTemp.Of(day, facts, NumberPart);
  stored_.barometer = cache.barometer.Of(day, facts, NumberPart);
  stored_.windVelocity = cache.windVelocity.Of(day, facts, NumberPart);
  stored_.baroTrend = cache.baroTrend.Of(day, facts, TextPart);
  stored_.sky = cache.sky.Of(day, facts, TextPart);
  stored_.windDirection = cache.windDirection.Of(day, facts, TextPart);
  stored_.location = cache.location.Of(day, facts, TextPart);
  stored_.moonPhase = facts.phase;
  return stored_;
}

double NearestDays::Distance(const DayImage& day, const DayFacts& facts) {
  return LikeDistance(target_, StoredConditions(day, facts));
}

// Lets a caller skip describing a day that would not stay. The probe's texts can be empty since
// Nearer reads only distance, itself and day. back() is reached only once ten days are held, so
// not on an empty list.
bool NearestDays::Wants(double distance, std::int32_t day) const {
  const Neighbour probe{distance, itself_ == day, day, {}, {}, {}, {}, {}, {}};
  return neighbours_.size() < kNeighbours || Nearer(probe, neighbours_.back());
}

void NearestDays::Add(const LoggedDay& day, const DayFacts& facts,
                      const std::vector<const DetailRecord*>& lines, double distance) {
  Neighbour n = Describe(day, facts, lines, distance, itself_ == day.number);
  // std::move is only a cast, so upper_bound still sees n whole; insert moves from it afterwards.
  // Inserting in order keeps the farthest day last, where pop_back drops it.
  neighbours_.insert(std::upper_bound(neighbours_.begin(), neighbours_.end(), n, Nearer),
                     std::move(n));
  if (neighbours_.size() > kNeighbours) neighbours_.pop_back();
}

// Other must be a different object, since this list changes while the loop runs over the other
// one.
void NearestDays::Add(const NearestDays& other) {
  // Nearer orders every two days, so the nearest of the two sets are the nearest of all.
  for (const Neighbour& n : other.neighbours_) {
    neighbours_.insert(std::upper_bound(neighbours_.begin(), neighbours_.end(), n, Nearer), n);
    if (neighbours_.size() > kNeighbours) neighbours_.pop_back();
  }
}

// Each row's cells stand in the order of the columns. The list is already sorted, so the rows go
// out as they are.
StatsTable NearestDays::Table() const {
  StatsTable table;
  table.name = "like";
  table.title =
      itself_ ? "Days like day " + std::to_string(*itself_) : "Days like these conditions";
  table.columns = {{"distance", "Dist"},     {"day", "Day"},       {"date", "Date", true},
                   {"location", "Location"}, {"caught", "Caught"}, {"lure", "Lure/Bait"},
                   {"method", "Method"},     {"depth", "Depth"}};
  for (const Neighbour& n : neighbours_) {
    table.rows.push_back({NumberCell(n.distance, 2), NumberCell(n.day), TextCell(n.date),
                          TextCell(n.location), TextCell(n.caught), TextCell(n.lures),
                          TextCell(n.methods), TextCell(n.depths)});
  }
  return table;
}

}  // namespace lunker
