#pragma once
// The day's fields on the screen: their captions drawn and lit, their values
// written in the forms the field table gives, and a typed value taken into its
// record. The day entry, the day view and the corrections draw the same grid
// at different top rows, so its rows are offsets from the block's top row.

#include <optional>
#include <string>
#include <string_view>

#include "console/colour_scheme.h"
#include "console/console.h"
#include "layout/day_fields.h"
#include "store/records.h"

namespace lunker {

inline constexpr char kRuleChar = '\xC4';  // code 196, the horizontal line

// The captions between the general section's rule and its last row (weather,
// water and solunar), which every screen of a stored day draws; the location,
// comment and section name belong to the day entry's form alone.
void DrawWeatherCaptions(Console& console, int top, ColourPair colours);
// Every caption and heading of the general section, for the day entry's form.
void DrawGeneralCaptions(Console& console, int top, ColourPair colours);
void DrawDetailCaptions(Console& console, int firstRow, ColourPair colours);

// The caption lit while field is typed, in colours.
void WriteCaption(Console& console, int top, const DayField& field, ColourPair colours);

// The value in the form shown gives (its appended unit included); nothing
// when the form leaves an empty value out or writes nothing there.
std::optional<std::string> ShownText(const Shown& shown, const DayField& field,
                                     const DayRecord& day, const DetailRecord& line);

// Writes the value at the field's place in the block at top, in highlight
// colours, with its unit at the unit's column; a time not given is dotted in
// the normal colours where the form says so.
void WriteShown(Console& console, const ColourScheme& scheme, int top, const DayField& field,
                const Shown& shown, const DayRecord& day, const DetailRecord& line);

// Puts what was typed into the field: text as typed, a whole number by its
// rounded value. False, and the records unchanged, when the number does not fit.
bool TakeTyped(const DayField& field, DayRecord& day, DetailRecord& line, const std::string& typed);

// The mark a stored tendency is shown as: code 24 (up) for '+', code 25
// (down) for '-', a blank for anything else.
char TrendMark(char trend);

// A rule of code 196 across the whole row with heading after the first
// before characters of it.
std::string RuleRow(std::string_view heading, int before);

}  // namespace lunker
