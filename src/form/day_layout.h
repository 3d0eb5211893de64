#pragma once
// Where a day's general section and detail lines stand on the screen. The day
// entry, the day view and the corrections draw the same grid at different top
// rows, so its rows are offsets from the block's top row (the row of its rule).

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "console/colour_scheme.h"
#include "console/console.h"
#include "store/records.h"

namespace lunker {

inline constexpr char kRuleChar = '\xC4';  // code 196, the horizontal line

struct Caption {
  int row;  // offset from the block's top row
  int column;
  const char* text;
};

// The captions of the general section, by name, so a screen can light one.
enum GeneralCaption {
  kLocationCaption,
  kAirTempCaption,
  kSkyCaption,
  kDirectionCaption,
  kVelocityCaption,
  kBarometerCaption,
  kTemperatureCaption,
  kLevelCaption,
  kColorCaption,
  kMoonCaption,
  kMajorHiCaption,
  kMajorLoCaption,
  kMinorHiCaption,
  kMinorLoCaption,
  kCommentCaption,
  kWeatherHeading,
  kWindHeading,
  kWaterHeading,
  kSolunarHeading,
  kMajorHeading,
  kMinorHeading,
  kGeneralHeading,  // the section's name within its rule
  kGeneralCaptionCount
};

inline constexpr Caption kGeneralCaptions[kGeneralCaptionCount] = {
    {-1, 20, "Location:"},    {2, 3, "Air Temp:"}, {3, 3, "Sky:"},
    {5, 6, "Direction:"},     {6, 6, "Velocity:"}, {7, 3, "Barometer:"},
    {2, 33, "Temperature:"},  {3, 33, "Level:"},   {4, 33, "Color:"},
    {6, 33, "Moon:"},         {3, 66, "Hi:"},      {4, 66, "Lo:"},
    {6, 66, "Hi:"},           {7, 66, "Lo:"},      {8, 1, "Comment:"},
    {1, 1, "Weather-"},       {4, 3, "Wind-"},     {1, 30, "Water Condition-"},
    {1, 60, "Solunar Time-"}, {2, 63, "Major-"},   {5, 63, "Minor-"},
    {0, 38, "General"},
};

// The captions between the rule and the block's last row (weather, water and
// solunar), which every screen of a stored day draws; the location, comment
// and section name belong to the day entry's form alone.
bool InWeatherBlock(const Caption& caption);
void DrawWeatherCaptions(Console& console, int top, ColourPair colours);

// Where each value of the weather block is written, as offsets from the top row.
struct ValuePlace {
  int row;
  int column;
};
inline constexpr ValuePlace kAirTempPlace{2, 12};
inline constexpr ValuePlace kWaterTempPlace{2, 46};
inline constexpr ValuePlace kSkyPlace{3, 8};
inline constexpr ValuePlace kWaterLevelPlace{3, 40};
inline constexpr int kFeetColumn = 45;
inline constexpr ValuePlace kLevelTrendPlace{3, 48};
inline constexpr ValuePlace kMajorHiPlace{3, 70};
inline constexpr ValuePlace kWaterColorPlace{4, 40};
inline constexpr ValuePlace kMajorLoPlace{4, 70};
inline constexpr ValuePlace kWindDirectionPlace{5, 17};
inline constexpr ValuePlace kWindVelocityPlace{6, 16};
inline constexpr int kMphColumn = 19;
inline constexpr ValuePlace kMoonPlace{6, 39};
inline constexpr ValuePlace kMinorHiPlace{6, 70};
inline constexpr ValuePlace kBarometerPlace{7, 14};
inline constexpr ValuePlace kBaroTrendPlace{7, 20};
inline constexpr ValuePlace kMinorLoPlace{7, 70};

// The captions of one detail line, as offsets from its first row.
inline constexpr Caption kDetailCaptions[] = {
    {0, 1, "Time:"},    {0, 31, "Area:"},    {1, 3, "Species:"}, {1, 31, "Method:"},
    {1, 55, "Tackle:"}, {2, 3, "Quantity:"}, {2, 31, "Depth:"},  {2, 55, "Lure/Bait:"},
    {3, 3, "Size:"},    {3, 55, "Color:"},   {4, 55, "Size:"},
};
void DrawDetailCaptions(Console& console, int firstRow, ColourPair colours);

// The fields of a detail line after its time, in the order they are typed;
// Shift-Tab leads to the one before, and from the area back to the time.
struct DetailField {
  int caption;  // into kDetailCaptions
  int row;      // offset from the line's first row
  int column;
  int width;  // the places a new line's field takes
  std::string DetailRecord::*text = nullptr;
  std::int16_t DetailRecord::*number = nullptr;
};
inline const DetailField kDetailFields[] = {
    {1, 0, 37, 30, &DetailRecord::area},
    {2, 1, 12, 10, &DetailRecord::species},
    {5, 2, 13, 3, nullptr, &DetailRecord::quantity},
    {8, 3, 9, 5, &DetailRecord::fishSize},
    {3, 1, 39, 15, &DetailRecord::method},
    {6, 2, 38, 3, nullptr, &DetailRecord::depth},
    {4, 1, 63, 15, &DetailRecord::tackle},
    {7, 2, 65, 15, &DetailRecord::lure},
    {9, 3, 62, 15, &DetailRecord::lureColor},
    {10, 4, 61, 5, &DetailRecord::lureSize},
};
inline constexpr int kDetailFieldCount = static_cast<int>(std::size(kDetailFields));

// Puts what was typed into the field of line: text as typed, a number by its
// rounded value. False, and line unchanged, when the number does not fit.
bool TakeDetailField(DetailRecord& line, const DetailField& field, const std::string& typed);
// Where the time of a detail line is typed, on its first row.
inline constexpr int kDetailTimeColumn = 7;

// The mark a stored tendency is shown as: code 24 (up) for '+', code 25
// (down) for '-', a blank for anything else.
char TrendMark(char trend);

// A rule of code 196 across the whole row with heading after the first
// before characters of it.
std::string RuleRow(std::string_view heading, int before);

}  // namespace lunker
