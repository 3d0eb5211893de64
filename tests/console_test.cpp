/*
 * Drives a Console on a scripted device: the tests queue key presses, call the console and compare
 * its cells, cursor and returned keys. They cover scrolling inside the print window, colours, the
 * box frame, the matching and saving of key traps, and line input. A key must be queued before the
 * call that reads it, since a read past the end of the script throws ScriptExhausted.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scripted_device.h"

namespace lunker {
namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  ScriptedDevice device;
  Console console{device};

  // Fills the screen with a letter per row so that moves are visible.
  void FillRows() {
    console.SetPrintWindow();
    for (int row = 1; row <= kScreenRows; ++row) {
      console.MoveTo(row, 1);
      // Row 1 gets A and row 25 gets Y, so a row's letter tells later where it came from.
      console.Write(std::string(kScreenColumns, static_cast<char>('A' + row - 1)));
    }
  }
  std::string Row(int row) const { return console.TextAt(row, 1, kScreenColumns); }
  static std::string Full(char c) { return std::string(kScreenColumns, c); }
};

TEST_F(ConsoleTest, WriteLineOnBottomRowScrollsOnlyThePrintWindow) {
  FillRows();
  // Set after the fill, so the blank row that scrolls in takes these colours and not those of the
  // rows it replaces.
  console.SetColours(7, 1);
  console.SetPrintWindow(4, 23);
  console.MoveTo(23, 1);
  console.WriteLine("new");
  EXPECT_EQ(Row(1), Full('A'));
  EXPECT_EQ(Row(3), Full('C'));
  EXPECT_EQ(Row(4), Full('E'));                      // old row 5 moved up
  EXPECT_EQ(Row(21), Full('V'));                     // old row 22
  EXPECT_EQ(Row(22), "new" + std::string(77, 'W'));  // old row 23 with the text over it
  EXPECT_EQ(Row(23), Full(' '));  // the new bottom row, blank in the current colours
  EXPECT_EQ(console.CellAt(23, 40).bg, 1);
  EXPECT_EQ(Row(24), Full('X'));
  EXPECT_EQ(Row(25), Full('Y'));
  EXPECT_EQ(console.Row(), 23);
  EXPECT_EQ(console.Column(), 1);
}

TEST_F(ConsoleTest, ClearingTheWorkingWindowKeepsHeadingAndBottomLine) {
  FillRows();
  console.SetColours(7, 1);
  console.SetPrintWindow(4, 23);
  console.ClearWindow();
  for (int row : {1, 2, 3}) EXPECT_EQ(Row(row), Full(static_cast<char>('A' + row - 1)));
  for (int row = 4; row <= 23; ++row) EXPECT_EQ(Row(row), Full(' ')) << row;
  EXPECT_EQ(Row(24), Full('X'));
  EXPECT_EQ(Row(25), Full('Y'));
  EXPECT_EQ(console.Row(), 4);
}

TEST_F(ConsoleTest, WritingOnTheBottomLineNeverScrolls) {
  FillRows();
  console.SetPrintWindow(4, 23);
  // Row 25 lies outside the window. Six columns are left from 75 to 80, so "012345" is kept, while
  // "6789" and the whole of "more" are dropped instead of wrapping.
  console.MoveTo(25, 75);
  console.Write("0123456789");
  console.WriteLine("more");
  EXPECT_EQ(Row(25), std::string(74, 'Y') + "012345");
  EXPECT_EQ(Row(24), Full('X'));
  EXPECT_EQ(Row(4), Full('D'));
}

TEST_F(ConsoleTest, LongWriteWrapsAndScrollsInsideTheWindow) {
  console.SetPrintWindow(4, 23);
  // x and y fill columns 79 and 80; z needs a new row, and as 23 is the window's last the rows
  // scroll, which takes "xy" up to row 22.
  console.MoveTo(23, 79);
  console.Write("xyz");
  EXPECT_EQ(console.TextAt(22, 79, 2), "xy");
  EXPECT_EQ(console.TextAt(23, 1, 1), "z");
}

TEST_F(ConsoleTest, BlinkingForegroundsAndPadding) {
  // Foregrounds from 16 up are the low sixteen blinking: 31 is 16 + 15, so the cell gets
  // foreground 15 with blink set.
  console.SetColours(31, 1);
  console.MoveTo(5, 10);
  console.Write("_");
  const Cell& cell = console.CellAt(5, 10);
  EXPECT_EQ(cell.fg, 15);
  EXPECT_TRUE(cell.blink);
  console.SetColours(7, 1);
  console.MoveTo(6, 1);
  console.Write("ab");
  console.PadToColumn(10);
  EXPECT_EQ(console.Column(), 10);
  console.WriteBlanks(3);
  EXPECT_EQ(console.Column(), 13);
  EXPECT_FALSE(console.CellAt(6, 5).blink);
}

TEST_F(ConsoleTest, DrawBoxDrawsOnlyItsFrame) {
  console.SetPrintWindow();
  for (int row = 1; row <= kScreenRows; ++row) {
    console.MoveTo(row, 1);
    console.Write(std::string(kScreenColumns, '.'));
  }
  // Top row 7, left column 15, bottom row 20, right column 64. The loop below looks at the whole
  // screen, so a cell touched inside or outside the frame fails as well.
  DrawBox(console, 7, 15, 20, 64);
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      std::uint8_t ch = console.CellAt(row, column).ch;
      bool onTopOrBottom = (row == 7 || row == 20) && column >= 15 && column <= 64;
      bool onSide = (column == 15 || column == 64) && row > 7 && row < 20;
      std::uint8_t expected = '.';
      if (onSide) expected = 186;
      if (onTopOrBottom) {
        expected = 205;
        if (column == 15) expected = row == 7 ? 201 : 200;
        if (column == 64) expected = row == 7 ? 187 : 188;
      }
      ASSERT_EQ(ch, expected) << row << "," << column;
    }
  }
}

// Trap matching: built-in traps by scan code in any shift state except the
// cursor block; user traps by exact shift byte and scan code, in number order.
struct TrapCase {
  // Becomes the end of the test's name, so it must be unique and made of letters and digits.
  const char* name;
  KeyPress press;
  int expectedTrap;  // 0: delivered to the key loop
};

class TrapMatching : public ConsoleTest, public ::testing::WithParamInterface<TrapCase> {};

TEST_P(TrapMatching, PressReachesTheRightTrap) {
  std::vector<int> fired;
  for (int n : {11, 14, 15, 16, 17, 18, 20}) {
    console.ArmTrap(n, [&fired, n] { fired.push_back(n); });
    console.TrapOn(n);
  }
  console.DefineTrap(15, 128, 72);
  console.DefineTrap(16, 128, 80);
  console.DefineTrap(17, 192, 72);
  console.DefineTrap(18, 192, 80);
  console.DefineTrap(20, 128, 72);  // same as 15: never reached while 15 is on
  device.Add(GetParam().press);
  // A press taken by a trap doesn't end the wait, so this second key does; getting it back means
  // that the first was trapped, and any other key means that it was delivered.
  device.Add(keys::Char('z'));
  KeyCode key = console.WaitForKey();
  if (GetParam().expectedTrap == 0) {
    EXPECT_TRUE(fired.empty());
    EXPECT_NE(key, KeyCode::Char('z'));
  } else {
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0], GetParam().expectedTrap);
    EXPECT_EQ(key, KeyCode::Char('z'));  // the trapped key itself was consumed
  }
}

// The third number is the shift state: 128 marks the separate cursor block, 64 Caps Lock and 32
// Num Lock. User traps compare the whole byte, so 160 (128 + 32) and 224 (128 + 64 + 32) match
// neither 128 nor 192, while the built-in 11 takes scan code 72 with 0 or 32 alike.
INSTANTIATE_TEST_SUITE_P(Console, TrapMatching,
                         ::testing::Values(TrapCase{"KeypadUp", {0, 72, 0}, 11},
                                           TrapCase{"KeypadEightWithNumLock", {'8', 72, 32}, 11},
                                           TrapCase{"KeypadDownWithShift", {'2', 80, 3}, 14},
                                           TrapCase{"SeparateUp", {0, 72, 128}, 15},
                                           TrapCase{"SeparateDown", {0, 80, 128}, 16},
                                           TrapCase{"SeparateUpCapsLock", {0, 72, 192}, 17},
                                           TrapCase{"SeparateDownCapsLock", {0, 80, 192}, 18},
                                           TrapCase{"SeparateUpNumLock", {0, 72, 160}, 0},
                                           TrapCase{"SeparateUpCapsAndNumLock", {0, 72, 224}, 0},
                                           TrapCase{"Letter", {'a', 0, 0}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsoleTest, SeparateUpWithNumLockArrivesAsNulAndScanCode) {
  console.DefineTrap(15, 128, 72);
  console.ArmTrap(15, [] {});
  console.TrapOn(15);
  device.Add({0, 72, 160});
  EXPECT_EQ(console.WaitForKey(), KeyCode::Scan(72));
}

TEST_F(ConsoleTest, TrapThatIsOffIsPassedOverForTheNextMatch) {
  std::vector<int> fired;
  for (int n : {15, 20}) {
    console.DefineTrap(n, 128, 72);
    console.ArmTrap(n, [&fired, n] { fired.push_back(n); });
    console.TrapOn(n);
  }
  // With 15 off, the same key goes on to 20; once 20 is off too, it is returned as a plain scan
  // code.
  console.TrapOff(15);
  device.Add(keys::kUp);
  device.Add(keys::Char('z'));
  console.WaitForKey();
  EXPECT_EQ(fired, std::vector<int>{20});
  console.TrapOff(20);
  device.Add(keys::kUp);
  EXPECT_EQ(console.WaitForKey(), KeyCode::Scan(72));
}

TEST_F(ConsoleTest, HandlerMarkerEndsTheWaitAndEmptyHandlerKeepsWaiting) {
  // Setting currentKey in a handler is what ends the wait; a handler that leaves it alone lets
  // WaitForKey read on.
  console.ArmTrap(12, [this] {
    if (console.arrowEditing) console.currentKey = KeyCode::Char(kBackspace);
  });
  console.TrapOn(12);
  device.Add(keys::kKeypadLeft);
  device.Add(keys::Char('q'));
  EXPECT_EQ(console.WaitForKey(), KeyCode::Char('q'));  // discarded with editing off
  console.arrowEditing = true;
  device.Add(keys::kKeypadLeft);
  // The script holds no further key, so this call can only return through the handler's marker;
  // otherwise it would throw.
  EXPECT_EQ(console.WaitForKey(), KeyCode::Char(kBackspace));
  EXPECT_EQ(console.currentKey, KeyCode::Char(kBackspace));
}

TEST_F(ConsoleTest, FunctionKeysMatchTheirTrapOnlyByTheirOwnScanCode) {
  int fired = 0;
  console.ArmTrap(3, [&] { ++fired; });
  console.TrapOn(3);
  device.Add(keys::F(3));
  device.Add({0, 86, 3});  // Shift-F3 has a scan code of its own
  EXPECT_EQ(console.WaitForKey(), KeyCode::Scan(86));
  EXPECT_EQ(fired, 1);
}

TEST_F(ConsoleTest, SavedTrapIsRestoredExactly) {
  int first = 0, second = 0;
  console.DefineTrap(21, 192, 72);
  console.ArmTrap(21, [&] { ++first; });
  // Saved while the trap is off and calls first, so restoring must bring back both, although it
  // has since been rearmed and turned on.
  Console::TrapKey saved = console.SaveTrap(21);
  console.ArmTrap(21, [&] { ++second; });
  console.TrapOn(21);
  console.RestoreTrap(21, saved);
  EXPECT_FALSE(console.TrapIsOn(21));
  console.TrapOn(21);
  device.Add({0, 72, 192});
  device.Add(keys::Char('x'));
  console.WaitForKey();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
}

TEST_F(ConsoleTest, ReadLineEchoesCorrectsAndStopsAtTheLastColumn) {
  console.SetColours(15, 1);
  console.MoveTo(12, 35);
  device.Type("Nx");
  device.Add(keys::kBackspace);
  device.Add(keys::kBackspace);
  device.Add(keys::kBackspace);  // nothing left to remove
  device.Type("Y~");             // "~" is never text
  device.Add(keys::kEnter);
  EXPECT_EQ(console.ReadLine(), "Y");
  EXPECT_EQ(console.TextAt(12, 35, 3), "Y  ");
  EXPECT_EQ(console.CellAt(12, 35).fg, 15);
  EXPECT_EQ(device.beeps, 0);

  // Three columns are left, 78 to 80: "abc" fits, the d is refused with a beep, and nothing wraps
  // to row 14.
  console.MoveTo(13, 78);
  device.Type("abcd");
  device.Add(keys::kEnter);
  EXPECT_EQ(console.ReadLine(), "abc");
  EXPECT_EQ(device.beeps, 1);
  EXPECT_EQ(console.TextAt(14, 1, 1), " ");
}

TEST_F(ConsoleTest, KeyReadsPresentTheScreenFirst) {
  console.MoveTo(2, 2);
  console.Write("hi");
  device.Add(keys::Char('a'));
  console.WaitForKey();
  // The frame is the one the device was last given, so the key read must have presented "hi"; the
  // cursor stands after it, at 2 + 2 = column 4.
  EXPECT_EQ(device.lastFrame.at(2, 2).ch, 'h');
  EXPECT_EQ(device.lastCursor.row, 2);
  EXPECT_EQ(device.lastCursor.column, 4);
  EXPECT_THROW(console.WaitForKey(), ScriptExhausted);
}

}  // namespace
}  // namespace lunker
