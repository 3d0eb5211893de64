#include "base/century.h"

#include <ctime>

namespace lunker {

int FullYear(int twoDigits, int currentYear) {
  const int last = currentYear + kCenturyLookAhead;
  return last - ((last % 100 - twoDigits) % 100 + 100) % 100;
}

int CurrentYear() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  return parts.tm_year + 1900;
}

}  // namespace lunker
