#include "edit/add_lines.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/text.h"
#include "console/key_code.h"
#include "form/day_layout.h"
#include "form/detail_line.h"
#include "form/field_editor.h"
#include "form/numeric.h"
#include "form/remarks_text.h"

namespace lunker {
namespace {

// The remarks occupy rows 15 to 21; from row 21 on they scroll.
constexpr int kFirstRemarksRow = 15;
constexpr int kLastRemarksRow = 21;
constexpr int kTextColumn = 5;
constexpr int kLastColumn = kScreenColumns;

// The detail form: rows 15 to 20, a line's first row being 15.
constexpr int kFormTop = 15;
constexpr int kFormBottom = 20;

// Each finished line goes to the log at once, through the store's append:
// the new record first, then the old last line's link to it. So a stop at any
// moment loses at most the line being typed and never leaves a link to a
// record that is not there.
class Additions {
 public:
  explicit Additions(Session& session)
      : session_(session),
        console_(session.console),
        scheme_(session.scheme),
        editor_(session.console, session.scheme) {}

  AddLinesResult Remarks(const AddLinesInputs& in) {
    AddLinesResult result{false, in.lastRemark, in.linesShown};
    ReachEndOfRemarks(in, result);

    std::string carry;
    // Once a line on the bottom row is stored the rows move up for the next.
    bool scroll = false;
    for (;;) {
      const int n = result.lineCount + 1;
      if (scroll) ScrollRemarks();
      const int row = RemarksRow(n);
      int column = 0;
      const std::string finished = TypeRemarksLine(n, row, carry, column);
      if (finished.empty() || IsEndWord(finished)) {
        WriteAt(console_, row, 1, std::string(kScreenColumns, ' '), scheme_.normal);
        break;
      }
      const std::string text = FitText(finished, kRemarksTextWidth);
      const std::int32_t record =
          session_.log.AppendRemarksLines(in.dayRecord, std::vector<std::string>{text});
      if (record == 0) {  // the day is gone from its file: nothing can be linked to it
        console_.Beep();
        break;
      }
      result.lastRemark = record;
      result.lineCount = n;
      SetRemarkLine(n, text, record);
      scroll = row == kLastRemarksRow;
      if (column <= kLastColumn) WriteAt(console_, row, column, ".", scheme_.normal);
    }
    console_.SetPrintWindow();
    return result;
  }

  AddLinesResult Detail(const AddLinesInputs& in) {
    for (;;) {
      console_.SetPrintWindow(kFormTop, kFormBottom);
      console_.SetColours(scheme_.normal);
      console_.ClearWindow();
      DrawDetailCaptions(console_, kFormTop, scheme_.normal);
      DetailRecord line;
      if (!TypeDetailLine(console_, scheme_, editor_, kFormTop, line, LineTyping::NewLine)) break;
      if (session_.log.AppendDetailLines(in.dayRecord, std::vector<DetailRecord>{line}) == 0) {
        console_.Beep();  // the day is gone from its file, as for the remarks
        break;
      }
    }
    console_.SetPrintWindow();
    return {true, in.lastRemark, in.linesShown};
  }

 private:
  static int RemarksRow(int n) { return std::min(kFirstRemarksRow - 1 + n, kLastRemarksRow); }

  // Lines the viewer has not shown yet are read on to the day's last one.
  void ReachEndOfRemarks(const AddLinesInputs& in, AddLinesResult& result) {
    if (!in.remark) return;
    RemarksRecord record = *in.remark;
    // The walk ends, as the viewer's does, at a line already shown, so a chain
    // that comes back on itself numbers new lines after those on the screen;
    // and it takes no more steps than the file has records.
    std::unordered_set<std::int32_t> seen{in.lastRemark};
    const std::vector<RemarkLine>& shown = session_.remarkLines;
    for (std::size_t k = 0; k < shown.size() && k < static_cast<std::size_t>(in.linesShown); ++k) {
      seen.insert(shown[k].record);
    }
    for (std::int32_t steps = 0; record.nextRemark != 0 && steps < session_.log.remarksCount();
         ++steps) {
      if (!seen.insert(record.nextRemark).second) break;
      const std::optional<RemarksRecord> next = session_.log.Remark(record.nextRemark);
      if (!next) break;
      result.lastRemark = record.nextRemark;
      record = *next;
      ++result.lineCount;
      result.redrawNeeded = true;
      SetRemarkLine(result.lineCount, record.text, result.lastRemark);
    }
  }

  void SetRemarkLine(int n, const std::string& text, std::int32_t record) {
    std::vector<RemarkLine>& lines = session_.remarkLines;
    if (static_cast<int>(lines.size()) < n) lines.resize(n);
    lines[n - 1] = {FitText(text, kRemarksTextWidth), record};
  }

  void ScrollRemarks() {
    console_.SetPrintWindow(kFirstRemarksRow, kLastRemarksRow);
    console_.SetColours(scheme_.normal);
    console_.MoveTo(kLastRemarksRow, 1);
    console_.WriteLine();
    console_.SetPrintWindow();
  }

  // One line of up to 75 characters; a word that runs past the margin moves
  // to the next line through carry. column is left where the input ended.
  std::string TypeRemarksLine(int n, int row, std::string& carry, int& column) {
    WriteAt(console_, row, 1, std::to_string(n) + ".", scheme_.highlight);
    console_.SetColours(scheme_.normal);
    console_.PadToColumn(kTextColumn);
    WriteAt(console_, row, kTextColumn, std::string(kRemarksTextWidth, '.'), scheme_.normal);
    std::string text;
    if (!carry.empty()) {
      WriteAt(console_, row, kTextColumn, carry, scheme_.highlight);
      text = std::move(carry);
      carry.clear();
    }
    for (;;) {
      column = kTextColumn + static_cast<int>(text.size());
      if (column > kLastColumn) {
        const std::size_t cut = RemarksWrapCut(text);
        carry = text.substr(cut);
        text.resize(cut);
        return text;
      }
      WriteAt(console_, row, column, "_", scheme_.cursor);
      const KeyCode key = console_.WaitForKey();
      if (key.Is(kBackspace)) {
        if (text.empty()) continue;
        WriteAt(console_, row, column, ".", scheme_.normal);
        text.pop_back();
      } else if (key.Is(kEnter)) {
        return text;
      } else if (key.IsText()) {
        text += char(key.ch);
        if (column == kLastColumn && key.ch != ' ') {
          // The word that moves to the next line leaves this one.
          const int from = kTextColumn + static_cast<int>(RemarksWrapCut(text));
          WriteAt(console_, row, from, std::string(kLastColumn - from + 1, ' '), scheme_.normal);
        } else {
          WriteAt(console_, row, column, std::string(1, char(key.ch)), scheme_.highlight);
        }
      } else if (key.Is(kForeignCharacter)) {
        console_.Beep();
      }
      // Other keys do not fit a remarks line and are ignored without a sound.
    }
  }

  Session& session_;
  Console& console_;
  const ColourScheme& scheme_;
  FieldEditor editor_;
};

}  // namespace

AddLinesResult AddLines(Session& session, const AddLinesInputs& inputs) {
  Additions additions(session);
  return inputs.mode == AddMode::RemarksLines ? additions.Remarks(inputs)
                                              : additions.Detail(inputs);
}

}  // namespace lunker
