/*
 * Draws the captions of a day's screen from shared tables, adding each caption's row to a starting
 * row given by the caller.
 */
#include "input/day_layout.h"

namespace lunker {

bool InWeatherBlock(const Caption& caption) { return caption.row >= 1 && caption.row <= 7; }

void DrawWeatherCaptions(Console& console, int top, ColourPair colours) {
  for (const Caption& caption : kGeneralCaptions) {
    if (InWeatherBlock(caption)) {
      WriteAt(console, top + caption.row, caption.column, caption.text, colours);
    }
  }
}

void DrawDetailCaptions(Console& console, int firstRow, ColourPair colours) {
  for (const Caption& caption : kDetailCaptions) {
    WriteAt(console, firstRow + caption.row, caption.column, caption.text, colours);
  }
}

char TrendMark(char trend) {
  // A trend other than plus or minus, blank included, shows as a blank.
  if (trend == '+') return '\x18';
  if (trend == '-') return '\x19';
  return ' ';
}

std::string RuleRow(std::string_view heading, int before) {
  // Needs before plus the heading's length within kScreenColumns, since the unsigned subtraction
  // would wrap.
  return std::string(before, kRuleChar) + std::string(heading) +
         std::string(kScreenColumns - before - heading.size(), kRuleChar);
}

}  // namespace lunker
