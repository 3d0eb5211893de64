#pragma once
// How stored times, numbers and dates look on the screen and on paper.

#include <string>
#include <string_view>

#include "console/colour_scheme.h"
#include "console/console.h"

namespace lunker {

struct TwelveHourTime {
  std::string text;    // four characters: hour (blank-led below 10) and minutes
  std::string marker;  // "AM" or "PM"
};

// timeText: hour (two characters) and minutes (two), on the stored 24-hour scale.
// The hour 0, which only a log written elsewhere can hold, is shown as 12 AM.
TwelveHourTime TimeTo12Hour(std::string_view timeText);

// "hh:mm AM": eight characters from a four-character time text.
std::string ClockText(std::string_view timeText);

// The four-character time text of a stored time number (930 gives " 930", 30
// gives " 030"); a number outside 0-9999 gives its plain digits.
std::string TimeNumberText(int time);

// Writes a detail-line time at (row, column): "..:.." in normal colours for 0,
// else eight characters such as " 9:30 AM" in highlight colours.
void ShowTime(Console& console, const ColourScheme& scheme, int row, int column, int time);

// Pictures "####", "###", "##.##": right-justified, every decimal place filled;
// a value that needs more places is written in full after a "%".
std::string FormatPicture(std::string_view picture, double value);

// The barometer is stored in hundredths and shown through "##.##" (3012 is 30.12).
std::string FormatBarometer(int hundredths);

// A number in list form: a minus sign or a blank, the digits, one blank (5 is " 5 ").
std::string ListNumber(int value);

// "MMDDYY" as "MM/DD/YY" (eight characters; a short date is padded with blanks).
std::string DateDisplay(std::string_view date);

}  // namespace lunker
