#pragma once
// The date of a new day, keyed as three two-digit parts on row 5: month in
// columns 7-8, day in 10-11, year in 13-14.

#include <optional>
#include <string>

#include "console/colour_scheme.h"
#include "console/console.h"

namespace lunker {

// Returns "MMDDYY", a part typed as one digit being a blank and that digit, or
// nullopt when the user pressed Esc (the day entry then ends).
std::optional<std::string> DateField(Console& console, const ColourScheme& scheme);

}  // namespace lunker
