#include "form/field_editor.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/key_code.h"
#include "console/trap_scope.h"
#include "form/numeric.h"

namespace lunker {

namespace {

// While a time is typed, the keypad Left key and the Left keys the caller
// named go to LeftArrowHandler; the caller gets them back exactly as it had
// them, however the edit ends.
std::vector<TrapUse> LeftArrowRouting(Console& console, const std::vector<int>& leftTraps) {
  std::vector<TrapUse> uses{{kTrapLeft, [&console] { LeftArrowHandler(console); }}};
  for (int number : leftTraps) uses.push_back({number, [&console] { LeftArrowHandler(console); }});
  return uses;
}

enum class Next { Restart, Minutes, AmPm, Done };

// Hour text as shown while the time is typed: 13 to 24 shortened to 1 to 12,
// and 0 taken as the hour after midnight, like 24. 1 to 12 stay as typed.
std::string ShownHour(std::string typed) {
  int v = 0;
  for (char c : typed) v = v * 10 + (c - '0');
  if (v == 0) return "12";
  if (typed.size() == 1) return " " + typed;
  if (v <= 12) return typed;
  v -= 12;
  return (v < 10 ? " " : "") + std::to_string(v);
}

struct TimeEdit {
  Console& console;
  const ColourScheme& scheme;
  int row, column;
  TimeFieldResult result;

  void Put(int col, std::string_view text, ColourPair colours) {
    WriteAt(console, row, col, text, colours);
  }

  Next HourStep() {
    int p = column;
    std::uint8_t first = 0;
    bool haveFirst = false;
    for (;;) {
      Put(p, "_", scheme.cursor);
      const KeyCode key = console.WaitForKey();
      if (key.IsBackTab()) {
        // Both hour places: a lone digit typed there is not kept, so it is not shown.
        Put(column, "..", scheme.normal);
        // The blank and the AM/PM places of this field, wherever the input position was.
        Put(column + 5, "   ", scheme.normal);
        result = {EditOutcome::BackTab, "", ""};
        return Next::Done;
      }
      if (key.Is(kBackspace)) {
        if (!haveFirst) continue;
        Put(p, ".", scheme.normal);
        return Next::Restart;
      }
      if (key.Is(kEscape)) {
        Put(column, "..", scheme.normal);
        result = {EditOutcome::Escape, "", ""};
        return Next::Done;
      }
      if (key.Is(kEnter)) {
        if (!haveFirst) {
          Put(p, ".", scheme.normal);
          result = {EditOutcome::Accepted, "", ""};
          return Next::Done;
        }
        result.hourText = ShownHour(std::string(1, char(first)));
        Put(column, result.hourText, scheme.highlight);
        return Next::Minutes;
      }
      if (!key.IsDigit()) continue;
      Put(p, std::string(1, char(key.ch)), scheme.highlight);
      if (!haveFirst) {
        first = key.ch;
        haveFirst = true;
        ++p;
        continue;
      }
      const int v = (first - '0') * 10 + (key.ch - '0');
      if (v > 24) {
        console.Beep();
        return Next::Restart;
      }
      result.hourText = ShownHour(std::string{char(first), char(key.ch)});
      Put(column, result.hourText, scheme.highlight);
      return Next::Minutes;
    }
  }

  Next MinuteStep() {
    const int start = column + 3;
    int p = start;
    std::uint8_t first = 0;
    bool haveFirst = false;
    for (;;) {
      Put(p, "_", scheme.cursor);
      const KeyCode key = console.WaitForKey();
      if (key.Is(kBackspace)) {
        if (!haveFirst) {
          // The hour is given up too.
          Put(start, ".", scheme.normal);
          Put(column + 1, ".", scheme.normal);
          return Next::Restart;
        }
        Put(p, ".", scheme.normal);
        --p;
        haveFirst = false;
        continue;
      }
      if (key.Is(kEscape)) {
        // The field is left with its hour alone: no blinking underscore, and no
        // lone minute digit that was not taken.
        Put(start, "..", scheme.normal);
        result.outcome = EditOutcome::Escape;
        result.minuteText.clear();
        return Next::Done;
      }
      if (key.Is(kEnter)) {
        if (!haveFirst) {
          result.minuteText = "00";
          Put(start, result.minuteText, scheme.highlight);
          return Next::AmPm;
        }
        console.Beep();
        Put(start, "..", scheme.normal);
        haveFirst = false;
        p = start;
        continue;
      }
      if (!key.IsDigit()) continue;
      Put(p, std::string(1, char(key.ch)), scheme.highlight);
      if (!haveFirst) {
        first = key.ch;
        haveFirst = true;
        ++p;
        continue;
      }
      // Minutes above 59 are no time of day: refused like a lone minute digit.
      if (first > '5') {
        console.Beep();
        Put(start, "..", scheme.normal);
        haveFirst = false;
        p = start;
        continue;
      }
      result.minuteText = std::string{char(first), char(key.ch)};
      return Next::AmPm;
    }
  }

  void AmPmStep() {
    bool pm = false;  // AM on every entry, whatever hour was typed
    for (;;) {
      Put(column + 6, pm ? "PM" : "AM", scheme.cursor);
      const KeyCode key = console.WaitForKey();
      if (!key.Is(kEnter)) {
        pm = !pm;
        continue;
      }
      Put(column + 6, pm ? "PM" : "AM", scheme.highlight);
      const int v = RoundToInt16(NumericValue(result.hourText)).value;
      if (!pm) {
        if (v == 12) result.hourText = "24";
      } else if (v < 12) {
        result.hourText = std::to_string(v + 12);
      } else {
        result.hourText = "12";
      }
      result.outcome = EditOutcome::Accepted;
      return;
    }
  }
};

}  // namespace

TextFieldResult FieldEditor::EditTextField(int row, int column, int width) {
  TextFieldResult result;
  if (width <= 0) return result;
  int p = column;
  WriteAt(console_, row, column, std::string(width, '.'), scheme_.normal);
  for (bool full = false; !full;) {
    WriteAt(console_, row, p, "_", scheme_.cursor);
    for (;;) {
      const KeyCode key = console_.WaitForKey();
      if (key.Is(kEnter)) {
        full = true;
        break;
      }
      if (key.IsBackTab()) {
        WriteAt(console_, row, p, ".", scheme_.normal);
        return {EditOutcome::BackTab, std::move(result.text)};
      }
      if (key.Is(kBackspace)) {
        if (p == column) continue;
        WriteAt(console_, row, p, ".", scheme_.normal);
        --p;
        result.text.pop_back();
        break;
      }
      // Esc, Tab, the Right-arrow code, NUL-led keys, the trapped-key mark and
      // 255 are no text; a character the log cannot hold is told by the bell.
      if (!key.IsText()) {
        if (key.Is(kForeignCharacter)) console_.Beep();
        continue;
      }
      result.text += char(key.ch);
      WriteAt(console_, row, p, std::string(1, char(key.ch)), scheme_.highlight);
      ++p;
      full = p == column + width;
      break;
    }
  }
  WriteAt(console_, row, column, std::string(width, ' '), scheme_.highlight);
  WriteAt(console_, row, column, result.text, scheme_.highlight);
  result.outcome = EditOutcome::Accepted;
  return result;
}

TimeFieldResult FieldEditor::EditTimeField(int row, int column) {
  TrapScope routing(console_, LeftArrowRouting(console_, leftTraps_));
  TimeEdit edit{console_, scheme_, row, column, {}};
  for (;;) {
    edit.result = {};
    edit.Put(column, "..:..   ", scheme_.normal);
    Next next = edit.HourStep();
    if (next == Next::Minutes) next = edit.MinuteStep();
    if (next == Next::Restart) continue;
    if (next == Next::AmPm) edit.AmPmStep();
    return edit.result;
  }
}

void LeftArrowHandler(Console& console) {
  if (console.arrowEditing) console.currentKey = KeyCode::Char(kBackspace);
}

void RightArrowHandler(Console& console) {
  if (console.arrowEditing) console.currentKey = KeyCode::Char(kCursorRightCode);
}

}  // namespace lunker
