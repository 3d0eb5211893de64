#pragma once
// The log keeps two-digit years. One rule turns them into full years for
// everything that needs a century (the export, the index order, the insights,
// the import): the hundred years that end ten years after the current one, so
// the window slides with the calendar and never runs out.

namespace lunker {

// How far past the current year a two-digit year may still be read.
inline constexpr int kCenturyLookAhead = 10;

// The full year of twoDigits (0-99) in the window that ends kCenturyLookAhead
// years after currentYear: with 2026, 0-36 are 2000-2036 and 37-99 1937-1999.
int FullYear(int twoDigits, int currentYear);

// The first and the last year of that window.
inline int FirstWindowYear(int currentYear) { return currentYear + kCenturyLookAhead - 99; }
inline int LastWindowYear(int currentYear) { return currentYear + kCenturyLookAhead; }

// Whether year (in full) is a leap year of the Gregorian calendar.
bool IsLeapYear(int year);

// The most days month (1-12) has in any year: 29 for February; 0 for no month.
int LongestMonth(int month);

// The days month (1-12) has in year (in full); 0 for no month.
int DaysInMonth(int year, int month);

// Whether month/day/twoDigits names a day of the calendar, the year placed in
// its century by FullYear: 02/29 only in a leap year (00 is 2000, a leap year,
// until the window passes 2099 and 00 becomes 2100, which is none).
bool IsCalendarDate(int month, int day, int twoDigits, int currentYear);

// The current year from the machine's clock; the one place that reads it for
// the century rule, so everything else takes the year as a parameter.
int CurrentYear();

}  // namespace lunker
