#include "edit/correct_day.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/century.h"
#include "base/text.h"
#include "console/key_code.h"
#include "console/trap_scope.h"
#include "form/day_layout.h"
#include "form/detail_line.h"
#include "form/field_editor.h"
#include "form/formatting.h"
#include "form/numeric.h"
#include "layout/day_fields.h"

namespace lunker {
namespace {

constexpr int kPromptRow = 24;
constexpr int kGeneralBelowList = 14;
constexpr int kGeneralOnTop = 4;

// The day's line in the look-up list: "MM/DD/YY", the location, the comment.
const int kMonthColumn = FindField("date")->screen.listColumn;
const int kDayColumn = kMonthColumn + 3;
const int kYearColumn = kMonthColumn + 6;
const int kLocationColumn = FindField("location")->screen.listColumn;
const int kCommentColumn = FindField("comment")->screen.listColumn;

// The remarks lines shown stand on rows 15 to 20, their text from column 5.
constexpr int kFirstRemarksRow = 15;
constexpr int kRemarksRowsShown = 6;
constexpr int kRemarkTextColumn = 5;
constexpr int kLastArrowColumn = 75;

constexpr std::string_view kLinePrompt = "Enter Line # to Correct or (Q)uit...";
constexpr int kLineEntryColumn = 37;
constexpr int kLineEntryLength = kScreenColumns - kLineEntryColumn + 1;

// The separate cursor block's Left and Right, with and without Caps Lock.
constexpr int kTrapBlockRight = 19;
constexpr int kTrapCapsBlockRight = 20;
constexpr int kTrapBlockLeft = 21;
constexpr int kTrapCapsBlockLeft = 22;

// The keypad's Left and Right and those of the separate cursor block, with and
// without Caps Lock, all reach the arrow handlers while a day is corrected.
std::vector<TrapUse> ArrowTraps(Console& console) {
  const Console::TrapHandler left = [&console] { LeftArrowHandler(console); };
  const Console::TrapHandler right = [&console] { RightArrowHandler(console); };
  constexpr std::uint8_t kCaps = kShiftCursorBlock | kShiftCapsLock;
  return {
      {kTrapLeft, left},
      {kTrapRight, right},
      {kTrapBlockRight, right, true, TrapKeyDefinition{kShiftCursorBlock, kScanRight}},
      {kTrapCapsBlockRight, right, true, TrapKeyDefinition{kCaps, kScanRight}},
      {kTrapBlockLeft, left, true, TrapKeyDefinition{kShiftCursorBlock, kScanLeft}},
      {kTrapCapsBlockLeft, left, true, TrapKeyDefinition{kCaps, kScanLeft}},
  };
}

// For the whole correction the arrows edit and the screen is the print
// window; on every way out row 24 is blanked and the keys are given back.
class CorrectionRun {
 public:
  CorrectionRun(Console& console, const ColourScheme& scheme)
      : console_(console), scheme_(scheme), traps_(console, ArrowTraps(console)) {
    console_.arrowEditing = true;
    console_.SetPrintWindow();
  }
  ~CorrectionRun() {
    console_.SetPrintWindow();
    const CursorState& cursor = console_.Cursor();
    console_.SetCursor(false, cursor.startLine, cursor.stopLine);
    WriteAt(console_, kPromptRow, 1, std::string(kScreenColumns, ' '), scheme_.normal);
    console_.arrowEditing = false;
  }
  CorrectionRun(const CorrectionRun&) = delete;
  CorrectionRun& operator=(const CorrectionRun&) = delete;

 private:
  Console& console_;
  const ColourScheme& scheme_;
  TrapScope traps_;
};

// A month or day typed in more than two places is kept as its number in two.
std::string TwoPlaces(const std::string& typed, double value) {
  if (typed.size() == 1) return " " + typed;
  if (typed.size() == 2) return typed;
  const int n = RoundToInt16(value).value;
  return (n < 10 ? " " : "") + std::to_string(n);
}

// A stored or typed part of a date as its number: digits, led by blanks or
// not; -1 for anything else.
int DateNumber(std::string_view part) {
  while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
  if (part.empty()) return -1;
  int value = 0;
  for (char c : part) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The index keeps a one-digit month with its leading zero.
std::string IndexMonthText(std::string month) {
  if (!month.empty() && month[0] == ' ') month[0] = '0';
  return month;
}

class Correction {
 public:
  explicit Correction(Session& session)
      : session_(session),
        console_(session.console),
        scheme_(session.scheme),
        editor_(session.console, session.scheme, {kTrapBlockLeft, kTrapCapsBlockLeft}) {}

  bool ListLineAndGeneral(const CorrectionInputs& in) {
    DayRecord day = *in.day;
    bool changedKey = false;
    const int row = in.dayLineRow;
    std::string month, dayOfMonth, year;
    // Whether any part of the date was typed: the date must then be a day of
    // the calendar. One left as stored is kept as it is.
    bool dateEntered = false;
    for (int step = 0; step < 5;) {
      switch (step) {
        case 0: {
          bool monthEntered = false;
          month = DatePart(row, kMonthColumn, FitText(day.date, 6).substr(0, 2), 12, false,
                           monthEntered);
          changedKey = changedKey || monthEntered;
          dateEntered = dateEntered || monthEntered;
          break;
        }
        case 1: {
          bool dayEntered = false;  // the day of the month is no part of the key
          // A day the month never has is refused, the stored one too once the
          // month is new.
          const int longest = LongestMonth(DateNumber(month));
          dayOfMonth = DatePart(row, kDayColumn, FitText(day.date, 6).substr(2, 2),
                                longest > 0 ? longest : 31, dateEntered, dayEntered);
          dateEntered = dateEntered || dayEntered;
          break;
        }
        case 2: {
          const std::string typed = ReadListEntry(row, kYearColumn);
          if (typed.empty()) {
            year = FitText(day.date, 6).substr(4, 2);
          } else if (typed.size() != 2 || DateNumber(typed) < 0 || typed[0] == ' ') {
            console_.Beep();  // a year takes two digits
            continue;
          } else {
            year = typed;
            changedKey = true;
            dateEntered = true;
          }
          WriteAt(console_, row, kYearColumn, year, scheme_.status);
          // 02/29 of a year that is not a leap year: the date again from its month.
          if (dateEntered && !IsCalendarDate(DateNumber(month), DateNumber(dayOfMonth),
                                             DateNumber(year), session_.log.currentYear())) {
            console_.Beep();
            step = 0;
            continue;
          }
          day.date = month + dayOfMonth + year;
          break;
        }
        case 3: {
          const TextFieldResult result =
              editor_.EditTextField(row, kLocationColumn, kLocationWidth);
          if (result.outcome == EditOutcome::BackTab) {
            WriteAt(console_, row, kLocationColumn, FitText(day.location, kLocationWidth),
                    scheme_.status);
            step = 0;
            continue;
          }
          if (!result.text.empty()) {
            day.location = UpperCase(result.text);
            changedKey = true;
          }
          WriteAt(console_, row, kLocationColumn, FitText(day.location, kLocationWidth),
                  scheme_.status);
          break;
        }
        case 4: {
          const TextFieldResult result = editor_.EditTextField(row, kCommentColumn, kCommentWidth);
          const bool back = result.outcome == EditOutcome::BackTab;
          if (!back && !result.text.empty()) day.comment = result.text;
          WriteAt(console_, row, kCommentColumn, FitText(day.comment, kCommentWidth),
                  scheme_.status);
          if (back) {
            step = 3;
            continue;
          }
          break;
        }
      }
      ++step;
    }
    WeatherBlock(day, kGeneralBelowList);
    if (changedKey) {
      session_.log.ChangeDayKey(in.dayRecord, day.location, year, IndexMonthText(month));
    }
    session_.log.RewriteDay(in.dayRecord, day);
    *in.day = day;
    return changedKey;
  }

  void General(const CorrectionInputs& in) {
    DayRecord day = *in.day;
    WeatherBlock(day, kGeneralOnTop);
    session_.log.RewriteDay(in.dayRecord, day);
    *in.day = day;
  }

  // The walk works on a copy: the viewer's record changes only with the file.
  void DetailLine(const CorrectionInputs& in) {
    DetailRecord line = *in.detail;
    if (!TypeDetailLine(console_, scheme_, editor_, in.firstDetailRow, line,
                        LineTyping::Correction)) {
      return;
    }
    session_.log.RewriteDetail(in.detailRecord, line);
    *in.detail = line;
  }

  void RemarksLines(const CorrectionInputs& in) {
    std::vector<RemarkLine>& lines = session_.remarkLines;
    // Only lines the viewer has put in the table can be chosen.
    const int last = std::min(in.lastRemarkLine, static_cast<int>(lines.size()));
    const int first = last > kRemarksRowsShown ? last - (kRemarksRowsShown - 1) : 1;
    for (;;) {
      const std::optional<int> n = AskLineNumber(first, last);
      if (!n) return;
      EditRemarksLine(lines[*n - 1], kFirstRemarksRow + *n - first);
    }
  }

 private:
  // The general section from its rule at row top, field by field, in the
  // order of the day entry; the location and the comment are corrected on
  // the day's list line instead.
  void WeatherBlock(DayRecord& day, int top) {
    std::vector<const DayField*> steps;
    for (const DayField* field : GeneralTypingOrder()) {
      if (field->screen.corrected != 0) steps.push_back(field);
    }
    const int count = static_cast<int>(steps.size());
    for (int step = 0; step < count;) {
      const DayField& current = *steps[static_cast<std::size_t>(step)];
      WriteCaption(console_, top, current, scheme_.highlight);
      const std::optional<bool> forward = WeatherField(current, day, top);
      WriteCaption(console_, top, current, scheme_.normal);
      if (!forward) continue;
      step = *forward ? step + 1 : BackStep(steps, step);
    }
  }

  // Shift-Tab passes over a tendency, to the number it belongs to.
  static int BackStep(const std::vector<const DayField*>& steps, int step) {
    int back = step - 1;
    if (back >= 0 && steps[static_cast<std::size_t>(back)]->kind == FieldKind::Tendency) --back;
    return std::max(back, 0);
  }

  // true: on to the next step; false: Shift-Tab; nullopt: refused, the same again.
  std::optional<bool> WeatherField(const DayField& current, DayRecord& day, int top) {
    const int row = top + current.screen.valueAt.row;
    const int column = current.screen.valueAt.column;
    DetailRecord noLine;  // a general field touches no catch line
    if (current.kind == FieldKind::SolunarTime) {
      const TimeFieldResult time = editor_.EditTimeField(row, column);
      const std::string typed = time.hourText + time.minuteText;
      const bool back = time.outcome == EditOutcome::BackTab;
      // An Esc after the hour keeps the hour: whatever was typed stands.
      if (!back && !typed.empty()) {
        day.*current.dayText = typed;
        return true;
      }
      WriteShown(console_, scheme_, top, current, current.screen.kept, day, noLine);
      return !back;
    }

    const TextFieldResult result = editor_.EditTextField(row, column, current.screen.corrected);
    const bool back = result.outcome == EditOutcome::BackTab;
    if (!back && !result.text.empty()) {
      if (!TakeTyped(current, day, noLine, result.text)) {
        console_.Beep();
        return std::nullopt;
      }
      if (current.kind == FieldKind::Text) return true;  // the typed text stays on the screen
    }
    WriteShown(console_, scheme_, top, current, current.screen.kept, day, noLine);
    return !back;
  }

  // A line of input on the list line, echoed in status colours over "..".
  // Whatever a long entry wrote past the two places is put back afterwards.
  std::string ReadListEntry(int row, int column) {
    WriteAt(console_, row, column, "..", scheme_.normal);
    std::vector<Cell> saved;
    for (int c = column; c <= kScreenColumns; ++c) saved.push_back(console_.CellAt(row, c));
    console_.SetColours(scheme_.status);
    console_.MoveTo(row, column);
    const std::string typed = console_.ReadLine();
    for (int c = column + 2; c <= kScreenColumns; ++c) {
      const Cell& cell = saved[c - column];
      if (console_.CellAt(row, c) == cell) continue;
      console_.SetColours(cell.fg + (cell.blink ? 16 : 0), cell.bg);
      console_.MoveTo(row, c);
      console_.WriteChar(cell.ch);
    }
    return typed;
  }

  // The month or the day: empty keeps the stored part; a number outside
  // 1..highest is refused with the bell and asked again, and so is the stored
  // part kept when keptMustFit.
  std::string DatePart(int row, int column, const std::string& stored, int highest,
                       bool keptMustFit, bool& entered) {
    std::string part;
    for (;;) {
      const std::string typed = ReadListEntry(row, column);
      if (typed.empty()) {
        const int kept = DateNumber(stored);
        if (keptMustFit && (kept < 1 || kept > highest)) {
          console_.Beep();
          continue;
        }
        part = stored;
        break;
      }
      const double value = NumericValue(typed);
      if (value < 1 || value > highest) {
        console_.Beep();
        continue;
      }
      part = TwoPlaces(typed, value);
      entered = true;
      break;
    }
    WriteAt(console_, row, column, part, scheme_.status);
    return part;
  }

  // The number of a line on the screen, or nothing for Q.
  std::optional<int> AskLineNumber(int first, int last) {
    for (;;) {
      // The prompt, and blanks over whatever an earlier entry left on the row.
      WriteAt(console_, kPromptRow, 1, std::string(kLinePrompt), scheme_.highlight);
      console_.PadToColumn(kScreenColumns + 1);
      console_.SetCursor(true, scheme_.cursorLine, scheme_.cursorLine);
      const std::optional<std::string> entry = ReadLineNumber();
      if (!entry) continue;  // Backspace: the prompt afresh
      if (UpperCase(*entry) == "Q") return std::nullopt;
      const double value = NumericValue(*entry);
      if (value > last || value < first) {
        console_.Beep();
        continue;
      }
      return RoundToInt16(value).value;
    }
  }

  // The entry up to Enter; nothing when Backspace clears it.
  std::optional<std::string> ReadLineNumber() {
    std::string entry;
    for (;;) {
      const int column = kLineEntryColumn + static_cast<int>(entry.size());
      console_.MoveTo(kPromptRow, column);
      const KeyCode key = console_.WaitForKey();
      if (key.Is(kEnter)) return entry;
      if (key.Is(kBackspace)) return std::nullopt;
      // Keys without a character, control codes and the marks of trapped
      // keys are no part of a line number; the row holds 44 characters.
      if (key.Is(kForeignCharacter)) console_.Beep();
      if (!key.IsText() || static_cast<int>(entry.size()) >= kLineEntryLength) continue;
      WriteAt(console_, kPromptRow, column, std::string(1, char(key.ch)), scheme_.highlight);
      entry += char(key.ch);
    }
  }

  // Overwrites characters of the line in place; every way out saves it.
  void EditRemarksLine(RemarkLine& line, int row) {
    line.text = FitText(line.text, kRemarksTextWidth);
    int column = kRemarkTextColumn;
    for (;;) {
      console_.SetCursor(true, 0, scheme_.cursorLine);
      console_.MoveTo(row, column);
      const KeyCode key = console_.WaitForKey();
      if (key.ch == 0) continue;
      if (key.Is(kEnter)) break;
      if (key.Is(kBackspace)) {
        column = std::max(kRemarkTextColumn, column - 1);
        continue;
      }
      if (key.Is(kCursorRightCode)) {
        if (++column > kLastArrowColumn) break;
        continue;
      }
      if (!key.IsText()) {
        if (key.Is(kForeignCharacter)) console_.Beep();
        continue;
      }
      WriteAt(console_, row, column, std::string(1, char(key.ch)), scheme_.highlight);
      const int p = column - (kRemarkTextColumn - 1);
      line.text[p - 1] = char(key.ch);
      if (p == static_cast<int>(kRemarksTextWidth)) break;
      ++column;
    }
    SaveRemarksLine(line);
  }

  void SaveRemarksLine(const RemarkLine& line) {
    std::optional<RemarksRecord> record = session_.log.Remark(line.record);
    if (!record) return;  // a line the file no longer holds has nothing to take the text
    record->text = line.text;
    session_.log.RewriteRemark(line.record, *record);
  }

  Session& session_;
  Console& console_;
  const ColourScheme& scheme_;
  FieldEditor editor_;
};

}  // namespace

bool CorrectDay(Session& session, const CorrectionInputs& inputs) {
  CorrectionRun run(session.console, session.scheme);
  Correction correction(session);
  switch (inputs.mode) {
    case CorrectionMode::ListLineAndGeneral:
      return correction.ListLineAndGeneral(inputs);
    case CorrectionMode::GeneralOnTop:
      correction.General(inputs);
      return false;
    case CorrectionMode::DetailLine:
      correction.DetailLine(inputs);
      return false;
    case CorrectionMode::RemarksLines:
      correction.RemarksLines(inputs);
      return false;
  }
  return false;
}

}  // namespace lunker
