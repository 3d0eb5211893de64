#include "tools/stats/stats.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "base/text.h"
#include "tools/common/threads.h"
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
  double largest = 0;
  std::string largestText;
  double order = 0;  // months and years sort by their number
};

// What counting a group touches, apart from its names: a table's counting
// stays in one small array.
struct Counts {
  std::int32_t lastDay = 0;  // so a day counts once per group
  std::int64_t days = 0;
  std::int64_t fish = 0;
};

// Groups kept by their text without regard to case, each by its number.
class Tallies {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;

  // The group's number, not counted; a new group as first seen.
  std::uint32_t Of(const std::string& group, double order = 0) {
    return Of(UpperCaseUtf8(group), group, order);
  }
  // Counts day (numbered across every log read) once in group g, and the fish.
  void Count(std::uint32_t g, std::int32_t day, std::int64_t fish) {
    Counts& counts = counts_[g];
    counts.days += counts.lastDay != day;
    counts.lastDay = day;
    counts.fish += fish;
  }
  Tally& operator[](std::uint32_t g) { return tallies_[g]; }
  // The groups and counts of another's days, days after these (numbered
  // apart from them): a group keeps the text and order first seen, the
  // largest fish the first of the largest.
  void Add(const Tallies& later) {
    for (std::size_t g = 0; g < later.tallies_.size(); ++g) {
      const Tally& from = later.tallies_[g];
      const std::uint32_t to = Of(*later.keys_[g], from.shown, from.order);
      counts_[to].days += later.counts_[g].days;
      counts_[to].fish += later.counts_[g].fish;
      Tally& t = tallies_[to];
      if (!from.largestText.empty() && (t.largestText.empty() || from.largest > t.largest)) {
        t.largest = from.largest;
        t.largestText = from.largestText;
      }
    }
  }
  // The counts into the tallies, once every day is counted.
  void Settle() {
    for (std::size_t g = 0; g < tallies_.size(); ++g) {
      tallies_[g].days = counts_[g].days;
      tallies_[g].fish = counts_[g].fish;
    }
  }
  std::vector<const Tally*> All() const {
    std::vector<const Tally*> all;
    // Groups that only a filtered-out value led to were never counted.
    for (const Tally& tally : tallies_) {
      if (tally.days > 0) all.push_back(&tally);
    }
    return all;
  }

 private:
  std::uint32_t Of(const std::string& key, const std::string& group, double order) {
    const auto [it, added] = groups_.try_emplace(key, static_cast<std::uint32_t>(tallies_.size()));
    if (added) {
      tallies_.emplace_back();
      tallies_.back().shown = group;
      tallies_.back().order = order;
      counts_.emplace_back();
      keys_.push_back(&it->first);
    }
    return it->second;
  }

  std::unordered_map<std::string, std::uint32_t> groups_;
  std::vector<const std::string*> keys_;  // each group's key in groups_, by its number
  std::vector<Tally> tallies_;
  std::vector<Counts> counts_;
};

// Where a --by table's key lies in a stored day: a field's bytes in the
// day's or a catch line's image, the date (month, year and moon phase come
// from it alone: the table keys on what it gives), or the day's solunar
// times with the catch's time.
enum class KeyFrom { Day, Line, Date, Solunar };

// One --by table: the group of each code, worked out the first time the code
// is seen.
struct ByTallies {
  explicit ByTallies(const StatsField& of) : field(&of), codes(8) {
    switch (of.derived) {
      case Derived::Month:
      case Derived::Year:
      case Derived::MoonPhase:
        from = KeyFrom::Date;
        return;
      case Derived::Solunar:
        from = KeyFrom::Solunar;
        return;
      case Derived::None:
        break;
    }
    const ImagePlace place = CodedPlaceOf(*of.stored);
    from = of.ofLine ? KeyFrom::Line : KeyFrom::Day;
    offset = place.offset;
    codes = ByteCodes(place.width);
  }
  const StatsField* field;
  KeyFrom from = KeyFrom::Day;
  std::size_t offset = 0;
  ByteCodes codes;
  std::vector<std::uint32_t> byCode;       // the group of each code
  std::uint32_t noCatch = Tallies::kNone;  // a line's field on a day without lines
  Tallies groups;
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

// A stored field's place in its image, found once.
template <auto Member>
std::size_t OffsetOf() {
  static const std::size_t offset = ImageOffsetOf(Member);
  return offset;
}

// A stored number, little-endian as Decode reads it.
std::int16_t Int16At(const std::uint8_t* bytes) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)));
}

std::int16_t QuantityOf(const DetailImage& line) {
  return Int16At(line.data() + OffsetOf<&DetailRecord::quantity>());
}

template <std::size_t N>
std::array<std::uint32_t, N> Unseen() {
  std::array<std::uint32_t, N> none;
  none.fill(Tallies::kNone);
  return none;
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
        by_(std::move(by)) {
    // Only the moon's own tables, --like and a filter look at its phase.
    needsPhase_ = like_ || options_.where != nullptr;
    for (const StatsField* field : by_) {
      needsPhase_ |= field->derived == Derived::MoonPhase;
      solunar_ |= field->derived == Derived::Solunar;
      byTallies_.emplace_back(*field);
    }
    // The four solunar times lie side by side: one key for the day's.
    const std::size_t first = OffsetOf<&DayRecord::majorHi>();
    if (OffsetOf<&DayRecord::majorLo>() != first + kSolunarTimeWidth ||
        OffsetOf<&DayRecord::minorHi>() != first + 2 * kSolunarTimeWidth ||
        OffsetOf<&DayRecord::minorLo>() != first + 3 * kSolunarTimeWidth)
      throw std::logic_error("the solunar times are not side by side");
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
      likeTarget_.emplace(ConditionsOf(facts), day->number);
    } else if (like_ && options_.likeCondition) {
      likeTarget_.emplace(ConditionsOf(*options_.likeCondition), std::nullopt);
    }
    if (likeTarget_) nearest_.emplace(likeTarget_->first, likeTarget_->second);
    const std::size_t parts = PartsToCount();
    if (parts > 1) {
      CountInParts(parts);
    } else {
      CountEveryDay();
    }

    for (Tallies* tallies : {&species_, &locations_, &months_, &years_}) tallies->Settle();
    for (ByTallies& tallies : byTallies_) tallies.groups.Settle();
    StatsReport report;
    if (summary_) Summary(report);
    const double overall = PerDay(fish_, days_);
    for (std::size_t k = 0; k < by_.size(); ++k)
      report.tables.push_back(ByTable(*by_[k], byTallies_[k].groups, overall));
    if (nearest_) report.tables.push_back(nearest_->Table());
    return report;
  }

 private:
  void CountEveryDay() {
    std::optional<SeenDays> seen;
    if (severalLogs_) seen.emplace();
    for (std::size_t k = 0; k < sources_.size(); ++k) {
      log_ = k;
      // No table counts by the remarks; a day alike in two logs is one by them too.
      sources_[k]->ForEachDayImages(
          [this, &seen](const DayImages& day) {
            stored_ = &day;
            decodedDay_ = decodedLines_ = false;
            if (seen && !seen->Add(Decoded())) {
              ++logs_[log_].repeated;
              return;
            }
            Take(day);
          },
          severalLogs_);
    }
  }

  // Into how many parts the one log's days are cut, to be counted on several
  // threads at once; 1: read as one. The page takes its days in order, and
  // several logs are compared day by day, so those are read as one.
  std::size_t PartsToCount() const {
    if (options_.threads <= 1 || severalLogs_ || options_.page != nullptr) return 1;
    const std::int32_t least = std::max<std::int32_t>(options_.leastPartDays, 1);
    const auto most = static_cast<std::size_t>(source_.DayCount() / least);
    return std::min(most, static_cast<std::size_t>(options_.threads));
  }

  // The days in parts, each counted by a builder of its own on its own reader,
  // the parts taken by the threads as they come free; then added up in the
  // order of the days, so that every table and every message is as one
  // reader would have made it.
  void CountInParts(std::size_t count) {
    counting_ = std::make_unique<Counting>(count);
    Counting& parts = *counting_;
    // This thread only adds up: the helpers free their parts' builders while
    // it makes the report.
    try {
      for (int t = 0; t < options_.threads && parts.helpers.size() < count; ++t)
        parts.helpers.emplace_back([this] { CountParts(true); });
    } catch (const std::system_error&) {
      // No more threads to be had: the parts are counted on those there are.
    }
    if (parts.helpers.empty()) CountParts(false);
    for (std::size_t left; (left = parts.left.load()) != 0;) parts.left.wait(left);
    for (std::size_t k = 0; k < count; ++k) {
      if (parts.failures[k]) std::rethrow_exception(parts.failures[k]);
      Builder& part = *parts.builders[k];
      for (std::string& line : part.toldLines_) source_.Skip(std::move(line));
      if (part.failure_) std::rethrow_exception(part.failure_);
      Add(part);
      // The day file ended within the part, the rest told as dropped.
      if (!part.whole_) break;
    }
    // The parts' builders are free to go (should this throw, ~Counting says so).
    parts.added.store(true);
    parts.added.notify_all();
  }

  // The parts still to count, taken one by one, each counted by a builder
  // made here (its memory this thread's own); a helper then frees those
  // builders once they are added up.
  void CountParts(bool helper) {
    Counting& parts = *counting_;
    if (helper) GrowOwnHeap();
    std::vector<std::size_t> mine;
    const std::size_t count = parts.builders.size();
    const auto days = static_cast<std::int64_t>(source_.DayCount());
    const auto dayAt = [&](std::size_t k) {
      return static_cast<std::int32_t>(days * static_cast<std::int64_t>(k) /
                                       static_cast<std::int64_t>(count));
    };
    for (std::size_t k; (k = parts.next.fetch_add(1)) < count;) {
      try {
        mine.push_back(k);
        auto part = std::make_unique<Builder>(sources_, options_, summary_, like_, by_);
        if (likeTarget_) part->nearest_.emplace(likeTarget_->first, likeTarget_->second);
        part->inPart_ = true;
        part->CountPart(dayAt(k) + 1, dayAt(k + 1));
        parts.builders[k] = std::move(part);
      } catch (...) {
        parts.failures[k] = std::current_exception();
      }
      // The last part counted wakes the thread that adds them up.
      if (parts.left.fetch_sub(1) == 1) parts.left.notify_all();
    }
    if (!helper) return;
    parts.added.wait(false);
    for (const std::size_t k : mine) parts.builders[k].reset();
  }

  // Days first to last, on a thread of its own: nothing it throws leaves it.
  void CountPart(std::int32_t first, std::int32_t last) {
    try {
      whole_ = source_.ForEachDayImagesIn(
          first, last, toldLines_,
          [this](const DayImages& day) {
            stored_ = &day;
            decodedDay_ = decodedLines_ = false;
            Take(day);
          },
          false);
    } catch (...) {
      failure_ = std::current_exception();
    }
  }

  // The counts of a part whose days come after those counted so far.
  void Add(const Builder& part) {
    days_ += part.days_;
    fish_ += part.fish_;
    logs_[0].days += part.logs_[0].days;
    logs_[0].fish += part.logs_[0].fish;
    if (!part.first_.empty() && (first_.empty() || part.first_ < first_)) first_ = part.first_;
    if (!part.last_.empty() && (last_.empty() || part.last_ > last_)) last_ = part.last_;
    species_.Add(part.species_);
    locations_.Add(part.locations_);
    months_.Add(part.months_);
    years_.Add(part.years_);
    for (std::size_t k = 0; k < byTallies_.size(); ++k)
      byTallies_[k].groups.Add(part.byTallies_[k].groups);
    if (nearest_) nearest_->Add(*part.nearest_);
  }

  // A day left out of its month and year, told now or, counting a part, once
  // the parts before it are told.
  void Tell(std::string line) {
    if (inPart_) {
      toldLines_.push_back(std::move(line));
    } else {
      sources_[log_]->Skip(std::move(line));
    }
  }

  // What a date says, worked out once per distinct stored date and kept
  // small: a log can hold as many dates as days.
  struct DateFacts {
    std::int32_t year = 0;
    std::int8_t month = 0, dayOfMonth = 0;
    std::int8_t phase = -1;    // none
    std::uint8_t isoSize = 0;  // 0: not readable
    std::array<char, 10> iso{};
  };

  DateFacts DateFactsOf(const DayImage& image) const {
    DayRecord date;
    date.date = TextAt(image.data(), OffsetOf<&DayRecord::date>(), kDateWidth);
    const DayFacts facts = FactsOf(date, options_.currentYear, needsPhase_);
    DateFacts out;
    if (facts.year) {
      if (facts.isoDate.size() > out.iso.size())
        throw std::logic_error("a date's ISO form is longer than kept");
      out.year = *facts.year;
      out.month = static_cast<std::int8_t>(*facts.month);
      out.dayOfMonth = static_cast<std::int8_t>(*facts.dayOfMonth);
      out.isoSize = static_cast<std::uint8_t>(facts.isoDate.size());
      std::copy(facts.isoDate.begin(), facts.isoDate.end(), out.iso.begin());
    }
    if (facts.phase) out.phase = static_cast<std::int8_t>(*facts.phase);
    return out;
  }

  // The place in dateFacts_ of the day's date, its facts worked out the
  // first time it is seen. A date of six digits (MMDDYY, a month and a day
  // that can be; a part's first digit may be a blank, as dates are stored)
  // is found by its digits, in an array in date order: the days of a log
  // come mostly in that order, where a hash of every date would miss the
  // cache on most days.
  std::uint32_t DateOf(const DayImage& image) {
    static_assert(kDateWidth == 6);
    const std::uint8_t* date = image.data() + OffsetOf<&DayRecord::date>();
    int digits[6];
    // Which parts have a blank for their first digit: each way is a date apart.
    std::size_t blanks = 0;
    bool plain = true;
    for (int k = 0; k < 6; ++k) {
      if (k % 2 == 0 && date[k] == ' ') {
        blanks |= std::size_t{1} << (k / 2);
        digits[k] = 0;
        continue;
      }
      digits[k] = date[k] - '0';
      plain &= digits[k] >= 0 && digits[k] <= 9;
    }
    const int month = digits[0] * 10 + digits[1], dayOfMonth = digits[2] * 10 + digits[3];
    std::uint32_t* known;
    if (plain && month >= 1 && month <= 12 && dayOfMonth >= 1 && dayOfMonth <= 31) {
      std::vector<std::uint32_t>& dates = plainDates_[blanks];
      if (dates.empty()) dates.assign(100 * 12 * 31, 0);
      known = &dates[static_cast<std::size_t>(((digits[4] * 10 + digits[5]) * 12 + month - 1) * 31 +
                                              dayOfMonth - 1)];
    } else {
      const std::uint32_t code = dates_.Code(date);
      if (code == otherDates_.size()) otherDates_.push_back(0);
      known = &otherDates_[code];
    }
    if (*known == 0) {
      dateFacts_.push_back(DateFactsOf(image));
      *known = static_cast<std::uint32_t>(dateFacts_.size());
    }
    return *known - 1;
  }

  // The facts of the date alone (no day, no solunar times), as FactsOf gives them.
  void DateInto(const DateFacts& date, DayFacts& facts) {
    facts = DayFacts();
    if (date.isoSize > 0) {
      facts.year = date.year;
      facts.month = date.month;
      facts.dayOfMonth = date.dayOfMonth;
      facts.isoDate.assign(date.iso.data(), date.isoSize);
    }
    if (date.phase >= 0) facts.phase = static_cast<MoonPhase>(date.phase);
  }

  // The day record decoded, and the facts that need it (the solunar times).
  const DayFacts& DayDecoded() {
    if (!decodedDay_) {
      DecodeInto(std::span<const std::uint8_t, kDayRecordLength>(stored_->day), decoded_.day);
      Complete();
    }
    return facts_;
  }
  // The whole day decoded, as the filter, the page, --like and the several
  // logs' comparison take it.
  const LoggedDay& Decoded() {
    if (!decodedLines_) {
      DecodeDay(*stored_, decoded_, severalLogs_);
      decodedLines_ = true;
      Complete();
    }
    return decoded_;
  }
  void Complete() {
    const DayFacts whole = FactsOf(decoded_.day, options_.currentYear, false);
    std::copy(std::begin(whole.solunar), std::end(whole.solunar), std::begin(facts_.solunar));
    facts_.day = &decoded_.day;
    decodedDay_ = true;
  }
  const DetailRecord& LineDecoded(std::size_t k) {
    if (decodedLines_) return decoded_.lines[k];
    DecodeInto(std::span<const std::uint8_t, kDetailRecordLength>(stored_->lines[k]), line_);
    return line_;
  }
  const std::vector<const DetailRecord*>& LinesDecoded() {
    const LoggedDay& day = Decoded();
    linePointers_.clear();
    for (const std::uint32_t k : lines_) linePointers_.push_back(&day.lines[k]);
    return linePointers_;
  }

  bool SpeciesCounts(const DetailImage& line) {
    if (!options_.species) return true;
    const std::uint32_t code = speciesAsked_.Code(line.data() + OffsetOf<&DetailRecord::species>());
    if (code == speciesCounts_.size()) {
      const std::string stored(
          reinterpret_cast<const char*>(line.data()) + OffsetOf<&DetailRecord::species>(),
          kSpeciesWidth);
      speciesCounts_.push_back(UpperCaseUtf8(TrimmedUtf8(stored)) ==
                               UpperCaseUtf8(Trimmed(*options_.species)));
    }
    return speciesCounts_[code];
  }

  void Take(const DayImages& day) {
    DateInto(dateFacts_[DateOf(day.day)], facts_);
    if (decodedDay_) Complete();  // decoded already for the comparison of logs
    if (!facts_.year) {
      const std::string date =
          TrimmedUtf8(TextAt(day.day.data(), OffsetOf<&DayRecord::date>(), kDateWidth));
      if (!date.empty()) {
        Tell("day " + std::to_string(day.number) + ": date \"" + date +
             "\" is not readable; left out of its month and year");
      }
    }
    // The lines the filter keeps; a day without lines is judged on its own.
    lines_.clear();
    bool kept = false;
    if (options_.where) {
      const LoggedDay& whole = Decoded();
      if (whole.lines.empty()) kept = Holds(*options_.where, facts_, nullptr);
      for (std::uint32_t k = 0; k < whole.lines.size(); ++k) {
        if (!Holds(*options_.where, facts_, &whole.lines[k])) continue;
        kept = true;
        if (SpeciesCounts(day.lines[k])) lines_.push_back(k);
      }
    } else {
      kept = true;
      for (std::uint32_t k = 0; k < day.lines.size(); ++k) {
        if (SpeciesCounts(day.lines[k])) lines_.push_back(k);
      }
    }
    if (!kept) return;

    std::int64_t fish = 0;
    for (const std::uint32_t k : lines_) fish += QuantityOf(day.lines[k]);
    ++days_;
    fish_ += fish;
    ++logs_[log_].days;
    logs_[log_].fish += fish;
    if (options_.page) options_.page->Take(Decoded(), facts_, LinesDecoded());
    // Numbered across the logs: each log numbers its days from 1.
    const std::int32_t d = static_cast<std::int32_t>(days_);
    if (!facts_.isoDate.empty()) {
      if (first_.empty() || facts_.isoDate < first_) first_ = facts_.isoDate;
      if (last_.empty() || facts_.isoDate > last_) last_ = facts_.isoDate;
    }
    if (summary_) Summarise(day, d, fish);
    const std::uint64_t solunarCode =
        solunar_ ? solunarDays_.Code(day.day.data() + OffsetOf<&DayRecord::majorHi>()) : 0;
    for (ByTallies& tallies : byTallies_) {
      switch (tallies.from) {
        case KeyFrom::Day:
          tallies.groups.Count(
              Group(tallies, tallies.codes.Code(day.day.data() + tallies.offset), -1), d, fish);
          continue;
        case KeyFrom::Date:
          tallies.groups.Count(Group(tallies, tallies.codes.Code(DateKey(*tallies.field)), -1), d,
                               fish);
          continue;
        case KeyFrom::Line:
        case KeyFrom::Solunar:
          break;
      }
      if (lines_.empty()) {
        if (tallies.noCatch == Tallies::kNone)
          tallies.noCatch = tallies.groups.Of(std::string(kNoCatch), kLast);
        tallies.groups.Count(tallies.noCatch, d, 0);
      }
      for (const std::uint32_t k : lines_) {
        const DetailImage& line = day.lines[k];
        const std::uint32_t code =
            tallies.from == KeyFrom::Line
                ? tallies.codes.Code(line.data() + tallies.offset)
                : tallies.codes.Code(solunarCode |
                                     static_cast<std::uint64_t>(static_cast<std::uint16_t>(
                                         Int16At(line.data() + OffsetOf<&DetailRecord::time>())))
                                         << 32);
        tallies.groups.Count(Group(tallies, code, static_cast<int>(k)), d, QuantityOf(line));
      }
    }
    if (nearest_) {
      const double distance = nearest_->Distance(day.day, facts_);
      if (nearest_->Wants(distance, day.number))
        nearest_->Add(Decoded(), facts_, LinesDecoded(), distance);
    }
  }

  // What a table of the date keys on: the month, the year or the phase it gives.
  std::uint64_t DateKey(const StatsField& field) const {
    const auto known = [](std::optional<int> part) {
      return part ? (std::uint64_t{1} << 32) | static_cast<std::uint32_t>(*part) : 0;
    };
    switch (field.derived) {
      case Derived::Month:
        return known(facts_.month);
      case Derived::Year:
        return known(facts_.year);
      case Derived::MoonPhase:
        return known(facts_.phase ? std::optional<int>(static_cast<int>(*facts_.phase))
                                  : std::nullopt);
      default:
        return 0;
    }
  }

  void Summarise(const DayImages& day, std::int32_t d, std::int64_t fish) {
    for (const std::uint32_t k : lines_) {
      const std::uint8_t* line = day.lines[k].data();
      const std::uint32_t code = speciesCodes_.Code(line + OffsetOf<&DetailRecord::species>());
      if (code == speciesOf_.size()) {
        speciesOf_.push_back(species_.Of(
            NameOrNotEntered(TextAt(line, OffsetOf<&DetailRecord::species>(), kSpeciesWidth))));
      }
      const std::uint32_t g = speciesOf_[code];
      species_.Count(g, d, QuantityOf(day.lines[k]));
      const std::uint32_t sizeCode = sizes_.Code(line + OffsetOf<&DetailRecord::fishSize>());
      if (sizeCode == sizeOf_.size()) {
        const std::string stored =
            TextAt(line, OffsetOf<&DetailRecord::fishSize>(), kFishSizeWidth);
        sizeOf_.push_back({LeadingNumber(stored), TrimmedUtf8(stored)});
      }
      const FishSize& size = sizeOf_[sizeCode];
      Tally& t = species_[g];
      if (size.size && (t.largestText.empty() || *size.size > t.largest)) {
        t.largest = *size.size;
        t.largestText = size.text;
      }
    }
    const std::uint32_t location =
        locationCodes_.Code(day.day.data() + OffsetOf<&DayRecord::location>());
    if (location == locationOf_.size()) {
      locationOf_.push_back(locations_.Of(NameOrNotEntered(
          TextAt(day.day.data(), OffsetOf<&DayRecord::location>(), kLocationWidth))));
    }
    locations_.Count(locationOf_[location], d, fish);
    std::uint32_t& month = monthOf_[static_cast<std::size_t>(facts_.month.value_or(13))];
    if (month == Tallies::kNone) {
      month = months_.Of(
          facts_.month ? std::string(MonthName(*facts_.month)) : std::string(kNotEntered),
          facts_.month.value_or(13));
    }
    months_.Count(month, d, fish);
    const int year = facts_.year.value_or(99999);
    const std::uint32_t yearCode =
        yearCodes_.Code(static_cast<std::uint64_t>(static_cast<std::uint32_t>(year)));
    if (yearCode == yearOf_.size()) {
      yearOf_.push_back(
          years_.Of(facts_.year ? std::to_string(*facts_.year) : std::string(kNotEntered), year));
    }
    years_.Count(yearOf_[yearCode], d, fish);
  }

  // The group of a code of the table, worked out from the value the first
  // time the code is seen; line: the catch line's number, or -1.
  std::uint32_t Group(ByTallies& tallies, std::uint32_t code, int line) {
    if (code < tallies.byCode.size()) return tallies.byCode[code];
    return NewGroup(tallies, line);
  }
  [[gnu::noinline]] std::uint32_t NewGroup(ByTallies& tallies, int line) {
    const DayFacts& facts = DayDecoded();
    const FieldValue value = ValueOf(
        *tallies.field, facts, line < 0 ? nullptr : &LineDecoded(static_cast<std::size_t>(line)));
    const std::uint32_t g =
        tallies.groups.Of(GroupOf(*tallies.field, value), OrderOf(*tallies.field, value));
    tallies.byCode.push_back(g);
    return g;
  }

  static std::string TextAt(const std::uint8_t* image, std::size_t offset, std::size_t width) {
    return std::string(reinterpret_cast<const char*>(image) + offset, width);
  }

  static std::string NameOrNotEntered(const std::string& stored) {
    std::string name = TrimmedUtf8(stored);
    return name.empty() ? std::string(kNotEntered) : name;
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
      const std::string name =
          k < options_.logNames.size() ? options_.logNames[k] : "log " + std::to_string(k + 1);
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
  bool severalLogs_ = sources_.size() > 1;
  bool solunar_ = false;  // a table of the solunar
  std::vector<const StatsField*> by_;
  std::vector<ByTallies> byTallies_;
  std::int64_t days_ = 0, fish_ = 0;
  std::string first_, last_;

  // The day being taken: as stored, the lines that count (by number), its
  // facts, and what of it was decoded.
  const DayImages* stored_ = nullptr;
  std::vector<std::uint32_t> lines_;
  DayFacts facts_;
  LoggedDay decoded_;
  bool decodedDay_ = false, decodedLines_ = false;
  DetailRecord line_;  // a line decoded alone
  std::vector<const DetailRecord*> linePointers_;

  std::vector<DateFacts> dateFacts_;
  // Each date's place in dateFacts_ + 1 (0: not seen yet): by its digits
  // (an array for each way of writing blanks, made when first used), or by
  // its code when it is not six digits of a month and day.
  std::array<std::vector<std::uint32_t>, 8> plainDates_;
  ByteCodes dates_{kDateWidth};
  std::vector<std::uint32_t> otherDates_;
  ByteCodes solunarDays_{4 * kSolunarTimeWidth};
  ByteCodes speciesCodes_{kSpeciesWidth};
  ByteCodes speciesAsked_{kSpeciesWidth};  // --species: whether each counts, by its code
  std::vector<char> speciesCounts_;
  Tallies species_, locations_, months_, years_;
  std::vector<std::uint32_t> speciesOf_;  // the group of each species' code
  ByteCodes locationCodes_{kLocationWidth};
  std::vector<std::uint32_t> locationOf_;
  std::array<std::uint32_t, 14> monthOf_ = Unseen<14>();  // 13: none
  ByteCodes yearCodes_{4};
  std::vector<std::uint32_t> yearOf_;
  ByteCodes sizes_{kFishSizeWidth};
  std::vector<FishSize> sizeOf_;        // by the code of the stored size
  std::optional<NearestDays> nearest_;  // with --like
  // --like's target and the day it is, if one, for every part's nearest_.
  std::optional<std::pair<LikeConditions, std::optional<std::int32_t>>> likeTarget_;

  // A part counted on its own: what it left out in order, whether it read
  // every day it was given, what it threw.
  bool inPart_ = false;  // else what is left out is told to the source at once
  std::vector<std::string> toldLines_;
  bool whole_ = true;
  std::exception_ptr failure_;

  // The parts being counted on several threads, and the threads: joined
  // before the rest goes, once they have freed what they made.
  struct Counting {
    explicit Counting(std::size_t count) : builders(count), failures(count), left(count) {}
    std::vector<std::unique_ptr<Builder>> builders;
    std::vector<std::exception_ptr> failures;  // of making or counting a part
    std::atomic<std::size_t> next{0};          // the next part to take
    std::atomic<std::size_t> left;             // parts not yet counted
    std::atomic<bool> added{false};            // the parts' builders are free to go
    std::vector<std::jthread> helpers;
    ~Counting() {
      added.store(true);
      added.notify_all();
    }
  };
  std::unique_ptr<Counting> counting_;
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
