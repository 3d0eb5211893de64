/*
 * Builds predictable days for tests to store, varying only with the arguments, so expected values
 * can be worked out from them. The overload taking a count of remarks makes the texts and hands
 * them to the one taking lines.
 */
#include "support/new_day.h"

#include <cstdint>
#include <utility>

namespace lunker {

NewDay SampleNewDay(const std::string& location, const std::string& date, int details,
                    std::vector<std::string> remarks) {
  NewDay day;
  day.day.location = location;
  day.day.date = date;
  day.day.comment = "day at " + location;
  day.day.airTemp = 72;
  day.day.barometer = 3012;
  for (int k = 0; k < details; ++k) {
    DetailRecord line;
    line.area = "cove " + std::to_string(k + 1);
    // Clock time as HHMM, so the minutes stay valid up to k = 29, which gives 959.
    line.time = static_cast<std::int16_t>(930 + k);
    line.species = "BASS";
    line.quantity = static_cast<std::int16_t>(k + 1);
    day.details.push_back(line);
  }
  day.remarks = std::move(remarks);
  return day;
}

NewDay SampleNewDay(const std::string& location, const std::string& date, int details,
                    int remarks) {
  std::vector<std::string> lines;
  for (int k = 0; k < remarks; ++k) lines.push_back("remark " + std::to_string(k));
  return SampleNewDay(location, date, details, std::move(lines));
}

}  // namespace lunker
