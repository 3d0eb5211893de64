#include "entry/date_field.h"

#include "base/century.h"

namespace lunker {
namespace {

constexpr int kDateRow = 5;
constexpr int kMonthColumn = 7;
constexpr int kDayColumn = 10;
constexpr int kYearColumn = 13;

enum class PartEnd { Escape, Digits, Enter, BackspaceEmpty };

struct PartResult {
  PartEnd end = PartEnd::Escape;
  std::string digits;  // what was typed: two digits, or fewer when Enter ended it
};

// One two-digit part at column: ends at the second digit, Enter, Esc, or
// Backspace with nothing typed. Every other key is ignored.
PartResult ReadDatePart(Console& console, const ColourScheme& scheme, int column) {
  WriteAt(console, kDateRow, column, "  ", scheme.normal);
  std::string digits;
  for (;;) {
    const int at = column + static_cast<int>(digits.size());
    WriteAt(console, kDateRow, at, "_", scheme.cursor);
    const KeyCode key = console.WaitForKey();
    if (key.Is(kEscape)) return {PartEnd::Escape, {}};
    if (key.IsDigit()) {
      WriteAt(console, kDateRow, at, std::string(1, char(key.ch)), scheme.highlight);
      digits += static_cast<char>(key.ch);
      if (digits.size() == 2) return {PartEnd::Digits, digits};
    } else if (key.Is(kEnter)) {
      return {PartEnd::Enter, digits};
    } else if (key.Is(kBackspace)) {
      if (digits.empty()) return {PartEnd::BackspaceEmpty, {}};
      // The blank takes the cursor's place; the cursor goes back over the digit.
      WriteAt(console, kDateRow, at, " ", scheme.normal);
      digits.clear();
    }
  }
}

// A month or day part as stored: two digits as typed, or a blank and the one
// digit that Enter ended. Empty when nothing was typed.
std::string PartText(const PartResult& result) {
  if (result.digits.size() == 1) return " " + result.digits;
  return result.digits;
}

int PartValue(const std::string& text) {
  int value = 0;
  for (char ch : text) {
    if (ch != ' ') value = value * 10 + (ch - '0');
  }
  return value;
}

}  // namespace

std::optional<std::string> DateField(Console& console, const ColourScheme& scheme,
                                     int currentYear) {
  enum class Part { Month, Day, Year };
  for (;;) {  // each pass starts the whole date afresh
    WriteAt(console, kDateRow, 1, "Date    /  /  ", scheme.normal);
    WriteAt(console, kDateRow, 1, "Date", scheme.highlight);

    std::string month, day;
    Part part = Part::Month;
    bool restart = false;
    while (!restart) {
      const int column = part == Part::Month ? kMonthColumn
                         : part == Part::Day ? kDayColumn
                                             : kYearColumn;
      const PartResult result = ReadDatePart(console, scheme, column);
      if (result.end == PartEnd::Escape) return std::nullopt;

      switch (part) {
        case Part::Month: {
          if (result.end == PartEnd::BackspaceEmpty) break;  // nothing to take back
          const std::string text = PartText(result);
          const int value = PartValue(text);
          if (text.empty() || value < 1 || value > 12) {
            console.Beep();
            restart = true;
            break;
          }
          month = text;
          WriteAt(console, kDateRow, kMonthColumn, month, scheme.highlight);
          part = Part::Day;
          break;
        }
        case Part::Day: {
          if (result.end == PartEnd::BackspaceEmpty) {
            // Back to a fresh month: the accepted one must be typed again.
            WriteAt(console, kDateRow, kDayColumn, " ", scheme.normal);
            month.clear();
            part = Part::Month;
            break;
          }
          const std::string text = PartText(result);
          const int value = PartValue(text);
          if (text.empty() || value < 1 || value > LongestMonth(PartValue(month))) {
            console.Beep();  // only the day starts again
            break;
          }
          day = text;
          WriteAt(console, kDateRow, kDayColumn, day, scheme.highlight);
          part = Part::Year;
          break;
        }
        case Part::Year: {
          if (result.end == PartEnd::BackspaceEmpty) {
            WriteAt(console, kDateRow, kYearColumn, " ", scheme.normal);
            day.clear();
            part = Part::Day;
            break;
          }
          // The year always takes two digits, and 02/29 a leap year.
          if (result.end == PartEnd::Enter ||
              !IsCalendarDate(PartValue(month), PartValue(day), PartValue(result.digits),
                              currentYear)) {
            console.Beep();
            break;
          }
          WriteAt(console, kDateRow, 1, "Date", scheme.normal);
          return month + day + result.digits;
        }
      }
    }
  }
}

}  // namespace lunker
