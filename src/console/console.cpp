/*
 * Keeps the screen as an array of cells and turns raw key presses into KeyCodes or calls of trap
 * handlers. Text goes through PutChar, which fills one cell in the current colours and advances
 * the write position; the display changes only when Present hands cells and cursor to the device.
 * A key read presents first, then passes the press to Deliver, where the trap table is asked
 * before the screen gets the key. Handlers run inside that call and return nothing, so they answer
 * a waiting screen through currentKey.
 */
#include "console/console.h"

#include <algorithm>
#include <utility>

namespace lunker {
namespace {

// Scan codes of the built-in traps 1-14: F1-F10, then Up, Left, Right, Down.
constexpr std::array<std::uint8_t, 15> kBuiltInScan = {0,  59, 60, 61, 62, 63, 64, 65,
                                                       66, 67, 68, 72, 75, 77, 80};
constexpr int kLastBuiltInTrap = 14;

bool ValidTrap(int number) { return number >= 1 && number <= Console::kTrapCount; }

}  // namespace

Console::Console(Device& device) : device_(device) { screen_.cells.fill(Cell{' ', 7, 0, false}); }

void Console::SetColours(int fg, int bg) {
  // A foreground of 31 is kept as colour 15 with blinking on; 15 gives the same colour, steady.
  blink_ = fg >= 16;
  fg_ = (blink_ ? fg - 16 : fg) & 15;
  bg_ = bg & 7;
}

void Console::MoveTo(int row, int column) {
  row_ = std::clamp(row, 1, kScreenRows);
  column_ = std::clamp(column, 1, kScreenColumns);
}

void Console::MoveToColumn(int column) { column_ = std::clamp(column, 1, kScreenColumns); }

Cell Console::ColouredCell(std::uint8_t ch) const {
  return Cell{ch, static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_), blink_};
}

// Copies from the top down, so each row is read before it is overwritten. The freed bottom row
// takes the current colours, and the write position stays where it is.
void Console::ScrollWindow() {
  for (int row = windowTop_; row < windowBottom_; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      screen_.at(row, column) = screen_.at(row + 1, column);
    }
  }
  for (int column = 1; column <= kScreenColumns; ++column) {
    screen_.at(windowBottom_, column) = ColouredCell(' ');
  }
}

void Console::PutChar(std::uint8_t ch) {
  // The wrap waits for the next character: filling column 80 leaves column_ at 81 and scrolls
  // nothing, so a text of exactly 80 characters stays on its row.
  if (column_ > kScreenColumns) {
    // The bottom line never scrolls: text that runs past its end is dropped.
    if (row_ == kScreenRows) return;
    if (row_ == windowBottom_) {
      ScrollWindow();
    } else {
      ++row_;
    }
    column_ = 1;
  }
  screen_.at(row_, column_) = ColouredCell(ch);
  ++column_;
}

void Console::Write(std::string_view text) {
  for (char c : text) PutChar(static_cast<std::uint8_t>(c));
}

void Console::WriteChar(std::uint8_t ch) { PutChar(ch); }

void Console::WriteLine(std::string_view text) {
  Write(text);
  // Resetting the column also cancels a pending wrap, so a full row of 80 characters is followed
  // by one row step and not two.
  column_ = 1;
  if (row_ == kScreenRows) return;
  if (row_ == windowBottom_) {
    ScrollWindow();
  } else {
    ++row_;
  }
}

void Console::WriteBlanks(int n) {
  for (int i = 0; i < n; ++i) PutChar(' ');
}

void Console::PadToColumn(int n) {
  while (column_ < n && column_ <= kScreenColumns) PutChar(' ');
}

void Console::SetPrintWindow(int top, int bottom) {
  top = std::clamp(top, 1, kScreenRows);
  // Uses the clamped top as lower limit, so the window has at least one row: (30, 10) becomes rows
  // 25 to 25.
  bottom = std::clamp(bottom, top, kScreenRows);
  windowTop_ = top;
  windowBottom_ = bottom;
  MoveTo(top, 1);
}

void Console::ClearWindow() {
  const Cell blank = ColouredCell(' ');
  for (int row = windowTop_; row <= windowBottom_; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) screen_.at(row, column) = blank;
  }
  MoveTo(windowTop_, 1);
}

void Console::SetCursor(bool visible, int startLine, int stopLine) {
  cursor_.visible = visible;
  cursor_.startLine = startLine;
  cursor_.stopLine = stopLine;
}

void Console::Present() {
  // The hardware cursor sits at the write position, as on the PC screen.
  cursor_.row = row_;
  // After a write into column 80 the position is 81, which is no cell, so the cursor is shown on
  // 80.
  cursor_.column = std::min(column_, kScreenColumns);
  device_.Present(screen_, cursor_);
}

void Console::Beep() {
  // Presented first, so that what was drawn before the bell is on the display when it sounds; Tone
  // and Pause do the same.
  Present();
  device_.Beep();
}

void Console::Tone(int hertz, int milliseconds) {
  Present();
  device_.Tone(hertz, milliseconds);
}

void Console::Pause(std::chrono::milliseconds length) {
  Present();
  device_.Pause(length);
}

// Built-in traps are tried first and the lowest number wins, so of two active traps defined with
// the same key only the lower one runs.
int Console::MatchTrap(const KeyPress& press) const {
  // Keys of the separate cursor block come with a prefix the built-in traps never see.
  if ((press.shift & kShiftCursorBlock) == 0) {
    for (int n = 1; n <= kLastBuiltInTrap; ++n) {
      if (traps_[n].on && press.scan == kBuiltInScan[n]) return n;
    }
  }
  for (int n = kLastBuiltInTrap + 1; n <= kTrapCount; ++n) {
    const TrapKey& trap = traps_[n];
    if (trap.on && trap.defined && press.scan == trap.scanCode && press.shift == trap.shiftState) {
      return n;
    }
  }
  return 0;
}

// trapped is reported separately because the empty KeyCode returned for a consumed key says
// nothing about whether a handler ran.
KeyCode Console::Deliver(const KeyPress& press, bool& trapped) {
  const int trap = MatchTrap(press);
  trapped = trap != 0;
  if (trapped) {
    // A copy: the handler may re-arm this very trap.
    TrapHandler handler = traps_[trap].handler;
    if (handler) handler();
    return {};
  }
  return press.ch != 0 ? KeyCode::Char(press.ch) : KeyCode::Scan(press.scan);
}

// An empty result means either no key or a trapped one. currentKey is not touched here, so a mark
// a handler left there has to be read by the caller.
KeyCode Console::PollKey() {
  Present();
  std::optional<KeyPress> press = device_.PollKey();
  if (!press) return {};
  bool trapped = false;
  return Deliver(*press, trapped);
}

KeyCode Console::WaitForKey() {
  // Cleared first, or a mark left by an earlier key would end the wait after the next trapped key,
  // even if its handler set nothing.
  currentKey = {};
  for (;;) {
    Present();
    std::optional<KeyPress> press = device_.NextKey();
    // With the keyboard gone the loop could never end, so the exception leaves through every
    // caller that does not catch it.
    if (!press) throw InputClosed{};
    bool trapped = false;
    KeyCode key = Deliver(*press, trapped);
    if (!trapped) {
      currentKey = key;
      return currentKey;
    }
    // A handler that left a marker hands it to the waiting screen.
    if (!currentKey.Empty()) return currentKey;
  }
}

std::string Console::ReadLine() {
  std::string text;
  for (;;) {
    KeyCode key = WaitForKey();
    if (key.Is(kEnter)) return text;
    if (key.Is(kBackspace)) {
      if (!text.empty()) {
        text.pop_back();
        // PutChar advances, so the position steps back both before and after the blank: from
        // column 7 to 6, blank at 6, then from 7 to 6 again.
        --column_;
        PutChar(' ');
        --column_;
      }
      continue;
    }
    if (key.IsText()) {
      // Refusing text here keeps the line on one row, which the column arithmetic of Backspace
      // depends on.
      if (column_ > kScreenColumns) {
        Beep();
        continue;
      }
      text.push_back(static_cast<char>(key.ch));
      PutChar(key.ch);
    } else if (key.Is(kForeignCharacter)) {
      Beep();
    }
  }
}

// Sets the handler only; whether the trap is on and which key it takes stay as they were. Numbers
// outside 1-25 are ignored.
void Console::ArmTrap(int number, TrapHandler handler) {
  if (ValidTrap(number)) traps_[number].handler = std::move(handler);
}

void Console::DefineTrap(int number, std::uint8_t shiftState, std::uint8_t scanCode) {
  if (number <= kLastBuiltInTrap || !ValidTrap(number)) return;
  traps_[number].shiftState = shiftState;
  traps_[number].scanCode = scanCode;
  traps_[number].defined = true;
}

void Console::TrapOn(int number) {
  if (ValidTrap(number)) traps_[number].on = true;
}

void Console::TrapOff(int number) {
  if (ValidTrap(number)) traps_[number].on = false;
}

bool Console::TrapIsOn(int number) const { return ValidTrap(number) && traps_[number].on; }

// Returns a copy, so later changes to the table do not reach it. A number out of range gives an
// empty entry, which RestoreTrap ignores for that same number.
Console::TrapKey Console::SaveTrap(int number) const {
  return ValidTrap(number) ? traps_[number] : TrapKey{};
}

void Console::RestoreTrap(int number, TrapKey state) {
  if (ValidTrap(number)) traps_[number] = std::move(state);
}

// Stops at column 80, so the result can be shorter than length. Row and column are not checked and
// must lie on the screen.
std::string Console::TextAt(int row, int column, int length) const {
  std::string text;
  for (int c = column; c < column + length && c <= kScreenColumns; ++c) {
    text.push_back(static_cast<char>(screen_.at(row, c).ch));
  }
  return text;
}

void WriteAt(Console& console, int row, int column, std::string_view text, ColourPair colours) {
  console.SetColours(colours);
  console.MoveTo(row, column);
  console.Write(text);
}

// The right edge may be column 80: the pending wrap its last character leaves is cancelled by the
// next MoveTo.
void DrawBox(Console& console, int top, int left, int bottom, int right) {
  auto horizontal = [&](int row, std::uint8_t first, std::uint8_t last) {
    console.MoveTo(row, left);
    console.WriteChar(first);
    for (int column = left + 1; column < right; ++column) console.WriteChar(205);
    console.WriteChar(last);
  };
  horizontal(top, 201, 187);
  for (int row = top + 1; row < bottom; ++row) {
    console.MoveTo(row, left);
    console.WriteChar(186);
    console.MoveTo(row, right);
    console.WriteChar(186);
  }
  horizontal(bottom, 200, 188);
}

}  // namespace lunker
