#pragma once
// The console every screen draws on: a pure model of the 25 x 80 cells, the
// colours, the write position, the print window, the hardware cursor and the
// trap table. It shows itself through a Device and never touches a file itself.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/input_closed.h"
#include "console/colour_scheme.h"
#include "console/device.h"
#include "console/key_code.h"

namespace lunker {

class Console {
 public:
  static constexpr int kTrapCount = 25;

  explicit Console(Device& device);

  Device& device() { return device_; }

  // Colours: a foreground of 16-31 writes blinking characters in (fg - 16).
  void SetColours(int fg, int bg);
  void SetColours(ColourPair pair) { SetColours(pair.fg, pair.bg); }
  ColourPair Colours() const { return {fg_, bg_}; }

  // Positions count from 1. Row 25 may be addressed whatever the print window.
  void MoveTo(int row, int column);
  void MoveToColumn(int column);
  int Row() const { return row_; }
  int Column() const { return column_; }

  // Writes bytes of code page 437 from the write position. A write that passes
  // column 80 goes on at column 1 of the next row, scrolling the print window
  // when it was on its bottom row; on row 25 outside the window it stops at 80.
  void Write(std::string_view text);
  void WriteChar(std::uint8_t ch);
  // Writes text, then moves to column 1 of the next row, scrolling the print
  // window up by one when already on its bottom row.
  void WriteLine(std::string_view text = {});
  void WriteBlanks(int n);
  // Blanks from the write position up to column n - 1.
  void PadToColumn(int n);

  // Rows top..bottom; moves the write position to (top, 1).
  void SetPrintWindow(int top, int bottom);
  void SetPrintWindow() { SetPrintWindow(1, kScreenRows); }
  int WindowTop() const { return windowTop_; }
  int WindowBottom() const { return windowBottom_; }
  // Blanks every row of the print window in the current colours; to (top, 1).
  void ClearWindow();

  void SetCursor(bool visible, int startLine, int stopLine);
  const CursorState& Cursor() const { return cursor_; }

  void Beep();
  void Tone(int hertz, int milliseconds);
  void Pause(std::chrono::milliseconds length);

  // Returns the next KeyCode, or an empty one when none is waiting; a trapped
  // key runs its handler inside the poll and is consumed.
  KeyCode PollKey();
  // Polls until a KeyCode is not empty, or a trap handler has put one into
  // currentKey, and returns currentKey.
  KeyCode WaitForKey();
  // Reads a line at the write position: printable characters (32-125) are
  // echoed in the current colours, Backspace removes the last one, Enter ends.
  // Characters that would pass column 80 are refused with the bell.
  std::string ReadLine();

  // Trap table, numbers 1-25. Traps 1-10 are F1-F10, 11-14 Up, Left, Right,
  // Down (scan code in any shift state, never a key of the cursor block);
  // 15-25 are defined by a shift-state byte and a scan code, matched exactly.
  using TrapHandler = std::function<void()>;
  void ArmTrap(int number, TrapHandler handler);
  void DefineTrap(int number, std::uint8_t shiftState, std::uint8_t scanCode);
  void TrapOn(int number);
  void TrapOff(int number);
  bool TrapIsOn(int number) const;
  // One entry of the trap table: its handler, on or off, and for traps 15-25 the
  // key it takes. Saved whole, so a screen can give a trap back as it found it.
  struct TrapKey {
    TrapHandler handler;
    bool on = false;
    std::uint8_t shiftState = 0;
    std::uint8_t scanCode = 0;
    bool defined = false;
  };
  TrapKey SaveTrap(int number) const;
  void RestoreTrap(int number, TrapKey state);

  // Sends the model to the device now (key reads, pauses and sounds do it themselves).
  void Present();

  const ScreenBuffer& Screen() const { return screen_; }
  // Text of length characters at (row, column), as code page 437 bytes.
  std::string TextAt(int row, int column, int length) const;
  const Cell& CellAt(int row, int column) const { return screen_.at(row, column); }

  // Shared by every screen: the key the running screen is looking at.
  KeyCode currentKey;
  // On only while a stored day is being corrected: Left works as Backspace.
  bool arrowEditing = false;

 private:
  // The trap that takes this press, or 0.
  int MatchTrap(const KeyPress& press) const;
  // Runs a trapped key's handler, or returns the press as a KeyCode.
  KeyCode Deliver(const KeyPress& press, bool& trapped);
  void PutChar(std::uint8_t ch);
  // A cell holding ch in the current colours.
  Cell ColouredCell(std::uint8_t ch) const;
  void ScrollWindow();

  Device& device_;
  ScreenBuffer screen_;
  CursorState cursor_;
  int fg_ = 7, bg_ = 0;
  bool blink_ = false;
  int row_ = 1, column_ = 1;
  int windowTop_ = 1, windowBottom_ = kScreenRows;
  std::array<TrapKey, kTrapCount + 1> traps_{};
};

// Writes text at (row, column) in the given colours, which stay set afterwards.
void WriteAt(Console& console, int row, int column, std::string_view text, ColourPair colours);

// A double-line frame in the current colours; the inside is left as it was.
void DrawBox(Console& console, int top, int left, int bottom, int right);

}  // namespace lunker
