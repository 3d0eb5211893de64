/*
 * Types the weather steps of a stored day's correction and checks a log's linked records.
 * TypeWeatherWalk goes through the steps in order, so a step without an entry still gets its Enter
 * and the later ones stay in place. BrokenChains takes the days one by one and has CheckChain test
 * both chains of each, stopping at the first fault.
 */
#include "support/correction_typing.h"

#include <cstddef>
#include <iterator>

#include "support/day_typing.h"

namespace lunker {

void TypeWeatherWalk(ScreenFixture& f, const std::map<int, std::string>& entries) {
  // The widths of the eleven text steps; the four times follow.
  constexpr std::size_t kWidths[] = {4, 15, 2, 2, 5, 1, 2, 4, 1, 10, 2};
  constexpr int kSteps = 15;
  for (int step = 0; step < kSteps; ++step) {
    const auto found = entries.find(step);
    const std::string typed = found == entries.end() ? std::string() : found->second;
    if (step < static_cast<int>(std::size(kWidths))) {
      // Field adds Enter only if the text is shorter than the width, so a wrong width here would
      // shift the steps after it.
      Field(f, typed, kWidths[step]);
    } else {
      // Time entries must bring their own Enter keys, as none is added.
      f.Type(typed.empty() ? "\r" : typed);
    }
  }
}

namespace {

template <class Chain>
std::string CheckChain(const Chain& chain, std::int32_t day, std::int32_t first, const char* kind,
                       auto link) {
  const std::string where = "day " + std::to_string(day) + " " + kind + ": ";
  if (first != 0 && chain.empty()) return where + "first link names no record";
  for (std::size_t k = 0; k < chain.size(); ++k) {
    const auto& [number, record] = chain[k];
    if (record.dayRecord != day) {
      return where + "record " + std::to_string(number) + " belongs to day " +
             std::to_string(record.dayRecord);
    }
    const std::int32_t next = link(record);
    // For records 4 and 7, record 4 must link to 7 and record 7 to 0. A last record with another
    // link means the chain was cut short.
    const std::int32_t expected = k + 1 < chain.size() ? chain[k + 1].first : 0;
    if (next != expected) {
      return where + "record " + std::to_string(number) + " links to " + std::to_string(next);
    }
  }
  return {};
}

}  // namespace

std::string BrokenChains(Log& log) {
  for (std::int32_t d = 1; d <= log.dayCount(); ++d) {
    const auto day = log.Day(d);
    if (!day) return "day " + std::to_string(d) + " unreadable";
    std::string why = CheckChain(log.DetailChain(day->firstDetail), d, day->firstDetail, "detail",
                                 [](const DetailRecord& r) { return r.nextDetail; });
    if (why.empty()) {
      why = CheckChain(log.RemarksChain(day->firstRemark), d, day->firstRemark, "remarks",
                       [](const RemarksRecord& r) { return r.nextRemark; });
    }
    if (!why.empty()) return why;
  }
  return {};
}

}  // namespace lunker
