/*
 * Draws the fields of a day at offsets from a block's top row and takes typed values into the
 * records. What is written follows the field table: WriteShown asks ShownText for the text, which
 * settles empty values first and leaves the rest to Form. TakeTyped goes the other way, from typed
 * text to the stored value. The functions hold no state of their own, so one table serves blocks
 * at different top rows.
 */
#include "form/day_layout.h"

#include <cstdint>
#include <optional>

#include "base/text.h"
#include "form/formatting.h"
#include "form/numeric.h"

namespace lunker {

namespace {

// Rows are offsets from the block's top row; row 0 is excluded, so captions on the section's rule
// are left to the entry form.
bool InWeatherBlock(const Spot& at) { return at.row >= 1 && at.row <= 7; }

// Fields without a caption of their own are skipped, as a null pointer must not reach take; the
// headings follow the fields.
template <typename Take>
void EachGeneralCaption(Take take) {
  for (const DayField& field : GeneralFields()) {
    if (field.screen.caption) take(field.screen.caption, field.screen.captionAt);
  }
  for (const Heading& heading : GeneralHeadings()) take(heading.caption, heading.at);
}

// Whether the value holds something a form that leaves empties out shows.
bool Given(const DayField& field, const DayRecord& day, const DetailRecord& line, int width) {
  switch (field.kind) {
    case FieldKind::Tendency: {
      const char trend = day.*field.dayTrend;
      return trend == '+' || trend == '-';
    }
    case FieldKind::LineTime:
      return StoredNumber(field, day, line) != 0;
    case FieldKind::SolunarTime:
      // Once fitted to the full width, an empty or all-blank text equals the blanks and counts as
      // not given.
      return FitText(StoredText(field, day, line), kSolunarTimeWidth) >
             std::string(kSolunarTimeWidth, ' ');
    case FieldKind::Text:
    case FieldKind::Date:
      // Compared as bytes, as the stored fields are compared with blanks.
      return FitText(StoredText(field, day, line), static_cast<std::size_t>(width)) >
             std::string(static_cast<std::size_t>(width), ' ');
    case FieldKind::Whole:
    case FieldKind::Hundredths:
      // Zero and negative numbers both count as not given.
      return StoredNumber(field, day, line) > 0;
  }
  return false;
}

// A time's stored value as its four-character 24-hour text.
std::string TimeText(const DayField& field, const DayRecord& day, const DetailRecord& line) {
  // A stored 545 becomes "0545", the same shape as the text a solunar time already has.
  if (field.kind == FieldKind::LineTime) return TimeNumberText(StoredNumber(field, day, line));
  return FitText(StoredText(field, day, line), kSolunarTimeWidth);
}

// A time's stored value as a number, 0 when none was typed.
int TimeNumber(const DayField& field, const DayRecord& day, const DetailRecord& line) {
  if (field.kind == FieldKind::LineTime) return StoredNumber(field, day, line);
  return RoundToInt16(NumericValue(StoredText(field, day, line))).value;
}

std::string_view TrendWords(char trend, std::string_view steady) {
  if (trend == '+') return "(Rising)";
  if (trend == '-') return "(Falling)";
  return steady;
}

std::string Form(const Shown& shown, const DayField& field, const DayRecord& day,
                 const DetailRecord& line) {
  const auto width = static_cast<std::size_t>(shown.width);
  switch (shown.form) {
    case ShowForm::None:
      break;
    case ShowForm::Text:
      return FitText(StoredText(field, day, line), width);
    case ShowForm::TrimmedText:
      return WithoutTrailingBlanks(FitText(StoredText(field, day, line), width));
    case ShowForm::Picture:
      return FormatPicture(shown.picture, StoredNumber(field, day, line));
    case ShowForm::ListNumber:
      return ListNumber(StoredNumber(field, day, line));
    case ShowForm::Barometer:
      return FormatBarometer(StoredNumber(field, day, line));
    case ShowForm::Mark:
      return std::string(1, TrendMark(day.*field.dayTrend));
    case ShowForm::Words:
      return std::string(TrendWords(day.*field.dayTrend, shown.steady));
    case ShowForm::Clock:
      return ClockText(TimeText(field, day, line));
    case ShowForm::Date:
      return DateDisplay(StoredText(field, day, line));
  }
  return {};
}

}  // namespace

void DrawWeatherCaptions(Console& console, int top, ColourPair colours) {
  EachGeneralCaption([&](const char* text, Spot at) {
    if (InWeatherBlock(at)) WriteAt(console, top + at.row, at.column, text, colours);
  });
}

void DrawGeneralCaptions(Console& console, int top, ColourPair colours) {
  EachGeneralCaption(
      [&](const char* text, Spot at) { WriteAt(console, top + at.row, at.column, text, colours); });
}

void DrawDetailCaptions(Console& console, int firstRow, ColourPair colours) {
  for (const DayField& field : LineFields()) WriteCaption(console, firstRow, field, colours);
}

void WriteCaption(Console& console, int top, const DayField& field, ColourPair colours) {
  // The caption's text and place come from the field CaptionField returns, which need not be the
  // one being typed.
  const FieldScreen& screen = CaptionField(field).screen;
  WriteAt(console, top + screen.captionAt.row, screen.captionAt.column, screen.caption, colours);
}

std::optional<std::string> ShownText(const Shown& shown, const DayField& field,
                                     const DayRecord& day, const DetailRecord& line) {
  if (shown.form == ShowForm::None) return std::nullopt;
  // With no text returned, the screen keeps what stands at that place; a Blanked zero instead
  // overwrites it with spaces.
  if (shown.empty == WhenEmpty::Left && !Given(field, day, line, shown.width)) return std::nullopt;
  if (shown.empty == WhenEmpty::Blanked && StoredNumber(field, day, line) == 0) {
    return std::string(static_cast<std::size_t>(shown.width), ' ');
  }
  // Zero stands for no time and gives the dots; 545 passes through "0545" to ClockText. This
  // branch returns before a unit could be appended.
  if (shown.empty == WhenEmpty::Dotted) {
    // A time read back as its number, as a correction shows the one it keeps.
    const int time = TimeNumber(field, day, line);
    return time == 0 ? "..:.." : ClockText(TimeNumberText(time));
  }
  std::string text = Form(shown, field, day, line);
  // Column 0 means the unit belongs right behind the value; a unit with a column of its own is
  // left to WriteShown.
  if (shown.unit && shown.unitColumn == 0) text += shown.unit;
  return text;
}

void WriteShown(Console& console, const ColourScheme& scheme, int top, const DayField& field,
                const Shown& shown, const DayRecord& day, const DetailRecord& line) {
  const std::optional<std::string> text = ShownText(shown, field, day, line);
  if (!text) return;
  const Spot at = field.screen.valueAt;
  const bool dotted = shown.empty == WhenEmpty::Dotted && TimeNumber(field, day, line) == 0;
  WriteAt(console, top + at.row, at.column, *text, dotted ? scheme.normal : scheme.highlight);
  if (shown.unit && shown.unitColumn != 0) {
    WriteAt(console, top + at.row, shown.unitColumn, shown.unit, scheme.highlight);
  }
}

bool TakeTyped(const DayField& field, DayRecord& day, DetailRecord& line,
               const std::string& typed) {
  // A tendency keeps just the first character typed, and an empty entry becomes a blank, which
  // Given and TrendMark treat as no trend.
  if (field.dayTrend) {
    day.*field.dayTrend = typed.empty() ? ' ' : typed[0];
    return true;
  }
  if (StoredAsText(field)) {
    // The member pointer that is set decides which record takes the text; a text field without
    // lineText must have a dayText.
    if (field.lineText) {
      line.*field.lineText = typed;
    } else {
      day.*field.dayText = typed;
    }
    return true;
  }
  // Hundredths are scaled up to a whole number: a typed 2.5 is stored as 250.
  const std::optional<std::int16_t> value =
      NumberValue(typed, field.kind == FieldKind::Hundredths ? 100.0 : 1.0);
  if (!value) return false;
  SetStoredNumber(field, day, line, *value);
  return true;
}

char TrendMark(char trend) {
  if (trend == '+') return '\x18';
  if (trend == '-') return '\x19';
  return ' ';
}

std::string RuleRow(std::string_view heading, int before) {
  // The heading and the characters before it must together fit in kScreenColumns: the last count
  // is unsigned and would wrap to a huge length.
  return std::string(before, kRuleChar) + std::string(heading) +
         std::string(kScreenColumns - before - heading.size(), kRuleChar);
}

}  // namespace lunker
