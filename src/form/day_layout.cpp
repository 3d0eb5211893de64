#include "form/day_layout.h"

#include <optional>

#include "store/numeric.h"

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

bool TakeDetailField(DetailRecord& line, const DetailField& field, const std::string& typed) {
  if (!field.number) {
    line.*field.text = typed;
    return true;
  }
  const std::optional<std::int16_t> value = NumberValue(typed);
  if (!value) return false;
  line.*field.number = *value;
  return true;
}

char TrendMark(char trend) {
  if (trend == '+') return '\x18';
  if (trend == '-') return '\x19';
  return ' ';
}

std::string RuleRow(std::string_view heading, int before) {
  return std::string(before, kRuleChar) + std::string(heading) +
         std::string(kScreenColumns - before - heading.size(), kRuleChar);
}

}  // namespace lunker
