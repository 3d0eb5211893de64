#pragma once
// The date of a new day, keyed as three two-digit parts on row 5: month in
// columns 7-8, day in 10-11, year in 13-14.

#include <optional>
#include <string>

#include "console/colour_scheme.h"
#include "console/console.h"

namespace lunker {

// Returns "MMDDYY", a part typed as one digit being a blank and that digit, or
// nullopt when the user pressed Esc (the day entry then ends). Only a day of
// the calendar is taken: a day the month never has (04/31, 02/30) rings the
// bell and the day is typed again; 02/29 in a year that is not a leap year
// (currentYear places it in its century) rings it and the year is typed again.
std::optional<std::string> DateField(Console& console, const ColourScheme& scheme,
                                     int currentYear);

}  // namespace lunker
