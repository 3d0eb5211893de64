/*
 * Places two-digit years in a sliding window of a hundred years and checks dates against the
 * Gregorian calendar.
 */
#include "base/century.h"

#include <ctime>

namespace lunker {

int FullYear(int twoDigits, int currentYear) {
  const int last = currentYear + kCenturyLookAhead;
  // Steps back from the window's last year to the nearest one ending in twoDigits. For 99 in 2026:
  // last is 2036, 36 - 99 is -63, plus 100 is 37, giving 1999.
  return last - ((last % 100 - twoDigits) % 100 + 100) % 100;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int LongestMonth(int month) {
  constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month >= 1 && month <= 12 ? kDays[month - 1] : 0;
}

int DaysInMonth(int year, int month) {
  return month == 2 && !IsLeapYear(year) ? 28 : LongestMonth(month);
}

bool IsCalendarDate(int month, int day, int twoDigits, int currentYear) {
  if (day < 1 || day > LongestMonth(month) || twoDigits < 0 || twoDigits > 99) return false;
  return month != 2 || day != 29 || IsLeapYear(FullYear(twoDigits, currentYear));
}

int CurrentYear() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  return parts.tm_year + 1900;
}

}  // namespace lunker
