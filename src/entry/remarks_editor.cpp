/*
 * Types the remarks lines of a day on row 22, breaking a line that outgrows 75 characters at a
 * word. EnterRemarks collects what NextLine returns until an end word comes, or an empty line
 * after the first. The two share carry_, which brings the tail of a wrapped line into the next
 * NextLine call, so lines must be typed in order.
 */
#include "entry/remarks_editor.h"

namespace lunker {

std::vector<std::string> RemarksEditor::EnterRemarks(
    const std::function<void(const std::vector<std::string>&)>& lineEnded) {
  console_.SetColours(scheme_.highlight);
  console_.SetPrintWindow(kRow, kRow + 1);
  lineNumber_ = 0;
  carry_.clear();

  std::vector<std::string> lines;
  for (;;) {
    std::string line = NextLine();
    if (IsEndWord(line) || (!lines.empty() && line.empty())) return lines;
    // A wrap at a blank typed in the last column leaves that blank beyond the record.
    if (line.size() > kLineLength) line.resize(kLineLength);
    lines.push_back(std::move(line));
    if (lineEnded) lineEnded(lines);
    console_.SetColours(scheme_.highlight);
    console_.ClearWindow();
  }
}

void RemarksEditor::ShowCursor(int column) { WriteAt(console_, kRow, column, "_", scheme_.cursor); }

std::string RemarksEditor::NextLine() {
  ++lineNumber_;
  WriteAt(console_, kRow, 1, std::to_string(lineNumber_) + ".", scheme_.highlight);
  WriteAt(console_, kRow, kFirstColumn, std::string(kLineLength, '.'), scheme_.normal);

  std::string text;
  if (!carry_.empty()) {
    WriteAt(console_, kRow, kFirstColumn, carry_, scheme_.highlight);
    text = std::move(carry_);
    carry_.clear();
  }

  for (;;) {
    const int column = kFirstColumn + static_cast<int>(text.size());
    if (static_cast<int>(text.size()) > kLineLength) {
      // A 76-character text whose last blank is its 70th character is cut at 70: the other 6 open
      // the next line, with the cursor at column 11.
      const std::size_t cut = RemarksWrapCut(text);
      carry_ = text.substr(cut);
      text.resize(cut);
      return text;
    }

    ShowCursor(column);
    const KeyCode key = console_.WaitForKey();
    if (key.Is(kBackspace)) {
      if (text.empty()) continue;
      // The dot replaces the cursor; the next pass draws the cursor over the removed character.
      WriteAt(console_, kRow, column, ".", scheme_.normal);
      text.pop_back();
    } else if (key.Is(kEnter)) {
      return text;
    } else if (key.IsText()) {
      WriteAt(console_, kRow, column, std::string(1, char(key.ch)), scheme_.highlight);
      text += static_cast<char>(key.ch);
    } else if (key.Is(kForeignCharacter)) {
      console_.Beep();
    } else {
      console_.Tone(kToneHertz, kToneMilliseconds);
    }
  }
}

}  // namespace lunker
