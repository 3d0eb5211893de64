#include "shell/main_menu.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "shell/startup.h"
#include "store/records.h"
#include "support/screen_fixture.h"

namespace lunker {
namespace {

using std::chrono::milliseconds;

// Indexed by choice minus 1. The lengths matter as well as the words, because the bar is expected
// to be exactly as wide as its item's text.
constexpr std::string_view kItemTexts[] = {
    "1. Add Another Day's Fishin'", "2. Look-up by Locations", "3. Look-up by Month",
    "4. Look-up Locations by Month", "5. Exit (Return to DOS)"};

// Items stand on every other row: choice 1 on row 10, choice 5 on row 18.
int ItemRow(int choice) { return 8 + 2 * choice; }

class MainMenuTest : public ::testing::Test {
 protected:
  MainMenuTest() {
    // The call is recorded before the hook runs, so a hook already sees its own visit in
    // dayEntries or lookUps.
    actions.dayEntry = [this] {
      ++dayEntries;
      if (whileAway) whileAway();
    };
    actions.lookUp = [this](int mode) {
      lookUps.push_back(mode);
      if (whileAway) whileAway();
    };
    actions.closeFiles = [this] { ++closes; };
  }

  // True when the menu returned (through the exit).
  bool RunMenu() {
    Session session = f.session();
    return f.Run([&] { MainMenu(session, actions); });
  }

  // A single stored day is enough for the menu to let the look-ups through.
  void StoreDay() {
    NewDay day;
    day.day.location = "BIG RIVER";
    day.day.date = "051223";
    f.log->StoreNewDay(day);
  }

  // The choice the bar is on, checking that it is the only one and as wide as its text.
  int BarChoice() const {
    // Stays 0 when no item has the bar's colours, which matches no choice a test expects.
    int bar = 0;
    for (int choice = 1; choice <= 5; ++choice) {
      const int row = ItemRow(choice);
      const int width = static_cast<int>(kItemTexts[choice - 1].size());
      // The first cell sets the colours that the rest of the item's text must share.
      const ColourPair colours = f.ColoursAt(row, 30);
      for (int column = 30; column < 30 + width; ++column)
        EXPECT_EQ(f.ColoursAt(row, column), colours) << row << "," << column;
      // The cell just past the text must not belong to the bar. Item 1 is 28 characters long and
      // fills columns 30 to 57, so column 58 is looked at.
      EXPECT_NE(f.ColoursAt(row, 30 + width), f.scheme.status) << "bar wider than item " << choice;
      if (colours == f.scheme.status) {
        EXPECT_EQ(bar, 0) << "two bars";
        bar = choice;
      } else {
        EXPECT_EQ(colours, f.scheme.highlight) << "item " << choice;
      }
    }
    return bar;
  }

  ScreenFixture f;
  MenuActions actions;
  // Empty unless a test sets it; the actions test it before calling.
  std::function<void()> whileAway;
  int dayEntries = 0, closes = 0;
  std::vector<int> lookUps;
};

TEST_F(MainMenuTest, DrawsTheMenuBelowTheHeadingBox) {
  // The heading is drawn before the menu runs, so finding it afterwards shows that the menu leaves
  // the rows above its own box alone.
  HeadingBox(f.console, f.scheme);

  EXPECT_FALSE(RunMenu());

  EXPECT_EQ(f.TextAt(2, 30, 21), "\xBA   LUNKERLEDGER    \xBA");
  EXPECT_EQ(f.TextAt(7, 15, 2), "\xC9\xCD");
  EXPECT_EQ(f.TextAt(7, 63, 2), "\xCD\xBB");
  EXPECT_EQ(f.TextAt(20, 15, 1), "\xC8");
  EXPECT_EQ(f.TextAt(20, 64, 1), "\xBC");
  EXPECT_EQ(f.ColoursAt(7, 15), f.scheme.normal);
  EXPECT_EQ(f.TextAt(8, 38, 4), "MENU");
  EXPECT_EQ(f.ColoursAt(8, 38), f.scheme.highlight);
  for (int choice = 1; choice <= 5; ++choice)
    EXPECT_EQ(f.TextAt(ItemRow(choice), 30, kItemTexts[choice - 1].size()), kItemTexts[choice - 1]);
  const std::string legend =
      "Use \x18 \x19 arrows to Move Bar or Select by #;  \x11\xD9"
      "to Run";
  // The colour checks below rest on this length: 52 characters from column 14 end at column 65,
  // the last highlighted one.
  ASSERT_EQ(legend.size(), 52u);
  EXPECT_EQ(f.TextAt(21, 14, 52), legend);
  EXPECT_EQ(f.ColoursAt(21, 65), f.scheme.highlight);
  EXPECT_EQ(f.ColoursAt(21, 66), f.scheme.normal);
  EXPECT_EQ(f.RowText(25).substr(0, 30), "To leave: press 5, then Enter ");
  EXPECT_EQ(f.RowText(25).substr(30), std::string(50, ' '));
  EXPECT_EQ(f.ColoursAt(25, 80), f.scheme.normal);
  EXPECT_EQ(BarChoice(), 1);
}

struct BarCase {
  const char* name;
  std::vector<KeyPress> keys;
  int choice;
};

class MenuBarTest : public MainMenuTest, public ::testing::WithParamInterface<BarCase> {};

TEST_P(MenuBarTest, KeysMoveTheBarWithoutRunning) {
  for (const KeyPress& key : GetParam().keys) f.Press(key);

  EXPECT_FALSE(RunMenu());

  EXPECT_EQ(BarChoice(), GetParam().choice);
  EXPECT_EQ(dayEntries, 0);
  EXPECT_TRUE(lookUps.empty());
  EXPECT_EQ(f.device.beeps, 0);
}

// Arrow presses as they arrive with a lock key on. The separate arrow keys carry the cursor block
// flag beside the lock's flag; the keypad key has no such flag and, under Num Lock, brings the
// character 8 along with the Up scan code.
const KeyPress kNumLockUp{0, kScanUp, kShiftCursorBlock | kShiftNumLock};
const KeyPress kNumLockDown{0, kScanDown, kShiftCursorBlock | kShiftNumLock};
const KeyPress kCapsLockUp{0, kScanUp, kShiftCursorBlock | kShiftCapsLock};
const KeyPress kCapsLockDown{0, kScanDown, kShiftCursorBlock | kShiftCapsLock};
const KeyPress kKeypad8NumLock{'8', kScanUp, kShiftNumLock};

// The bar starts on item 1 and stops at either end: six Downs go 2, 3, 4, 5 and then stay on 5.
// With Caps Lock on, Down, Down, Up goes 2, 3, 2.
INSTANTIATE_TEST_SUITE_P(
    Keys, MenuBarTest,
    ::testing::Values(
        BarCase{"UpStopsOnItem1", {keys::kUp, keys::kKeypadUp}, 1},
        BarCase{"DownStopsOnItem5", std::vector<KeyPress>(6, keys::kDown), 5},
        BarCase{"DigitMovesBar", {keys::Char('3')}, 3},
        BarCase{"DigitThenUp", {keys::Char('5'), keys::kUp}, 4},
        BarCase{"DigitThenDownStaysOn5", {keys::Char('5'), keys::kKeypadDown}, 5},
        BarCase{"KeypadDown", {keys::kKeypadDown, keys::kKeypadDown}, 3},
        BarCase{"CapsLockArrows", {kCapsLockDown, kCapsLockDown, kCapsLockUp}, 2},
        BarCase{"NumLockCursorBlockIgnored", {keys::Char('3'), kNumLockUp, kNumLockDown}, 3},
        BarCase{"Keypad8WithNumLockIsUp", {keys::Char('3'), kKeypad8NumLock}, 2},
        BarCase{
            "OtherKeysIgnored",
            {keys::Char('4'), keys::Char('0'), keys::Char('6'), keys::Char('a'), keys::Char('~'),
             keys::kEsc, keys::F(1), keys::F(10), keys::kTab, keys::kLeft, keys::kShiftTab},
            4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainMenuTest, EnterRunsTheItemUnderTheBarAfterIgnoredKeys) {
  StoreDay();
  f.Type("3");
  f.Press(keys::F(2));
  f.Type("0a");
  f.Press(keys::kEnter);

  EXPECT_FALSE(RunMenu());

  EXPECT_EQ(lookUps, std::vector<int>{3});
  EXPECT_EQ(dayEntries, 0);
}

class MenuGuardTest : public MainMenuTest, public ::testing::WithParamInterface<int> {};

// The fixture's log starts without days, so each look-up is turned away with one beep and a
// one-second pause, and the bar goes back to item 1.
TEST_P(MenuGuardTest, LookUpRefusedWithoutStoredDays) {
  f.Press(keys::Char(static_cast<std::uint8_t>('0' + GetParam())));
  f.Press(keys::kEnter);

  EXPECT_FALSE(RunMenu());

  EXPECT_TRUE(lookUps.empty());
  EXPECT_EQ(f.device.beeps, 1);
  EXPECT_EQ(f.device.pauses, std::vector<milliseconds>{milliseconds(1000)});
  // Erased again after the pause, in normal colours.
  EXPECT_EQ(f.TextAt(5, 29, 30), std::string(30, ' '));
  EXPECT_EQ(f.ColoursAt(5, 29), f.scheme.normal);
  EXPECT_EQ(f.ColoursAt(5, 58), f.scheme.normal);
  EXPECT_EQ(BarChoice(), 1);
}

INSTANTIATE_TEST_SUITE_P(Choices, MenuGuardTest, ::testing::Values(2, 3, 4));

// The scripted device keeps only the last frame; this one also keeps the frame
// shown while a pause runs.
class PauseFrameDevice : public ScriptedDevice {
 public:
  // The frame is copied before the base class handles the pause, while the message is still on the
  // screen.
  void Pause(std::chrono::milliseconds length) override {
    framesAtPause.push_back(lastFrame);
    ScriptedDevice::Pause(length);
  }
  std::vector<ScreenBuffer> framesAtPause;
};

TEST(MainMenuWarning, ShowsTheMessageAtRow5DuringThePause) {
  ScreenFixture f;
  PauseFrameDevice device;
  Console console(device);
  // Built by hand rather than taken from the fixture, so that the menu draws on and reads from the
  // device that keeps the pause frames.
  Session session{console, f.scheme, *f.log, f.printer};
  device.Type("2");
  device.Add(keys::kEnter);

  EXPECT_FALSE(f.Run([&] { MainMenu(session, MenuActions{}); }));

  ASSERT_EQ(device.framesAtPause.size(), 1u);
  const ScreenBuffer& frame = device.framesAtPause[0];
  std::string text;
  for (int column = 29; column < 29 + 24; ++column) {
    text += static_cast<char>(frame.at(5, column).ch);
    EXPECT_EQ(frame.at(5, column).fg, f.scheme.status.fg);
    EXPECT_EQ(frame.at(5, column).bg, f.scheme.status.bg);
  }
  EXPECT_EQ(text, " Must ADD Records first!");
  // The message takes 24 cells, columns 29 to 52; column 53 must already have the normal
  // background.
  EXPECT_EQ(frame.at(5, 53).bg, f.scheme.normal.bg);
}

TEST_F(MainMenuTest, ItemsOneAndFiveRunWithAnEmptyIndex) {
  f.Press(keys::kEnter);
  f.Type("5");
  f.Press(keys::kEnter);

  EXPECT_TRUE(RunMenu());

  EXPECT_EQ(dayEntries, 1);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(f.device.beeps, 0);
}

// The menu has to look for stored days at each choice, not just once at its start: the day stored
// during item 1 must count for the look-up that follows in the same run.
TEST_F(MainMenuTest, DayStoredThroughItemOneAllowsTheLookUps) {
  whileAway = [this] {
    // The empty lookUps test keeps the later look-up, which runs this hook too, from storing a
    // second day.
    if (dayEntries == 1 && lookUps.empty()) StoreDay();
  };
  f.Press(keys::kEnter);
  f.Type("2");
  f.Press(keys::kEnter);

  EXPECT_FALSE(RunMenu());

  EXPECT_EQ(lookUps, std::vector<int>{2});
  EXPECT_EQ(f.device.beeps, 0);
}

TEST_F(MainMenuTest, ReturnFromAChosenScreenRedrawsWithBarOnItemOne) {
  StoreDay();
  std::vector<bool> trapsOnWhileAway;
  whileAway = [&] {
    // Read before the hook defines its own trap, so these are the states the menu left for the
    // chosen screen.
    for (int trap : {11, 14, 15, 16, 17, 18}) trapsOnWhileAway.push_back(f.console.TrapIsOn(trap));
    // A screen of its own: clears the menu's window and takes trap 16 for itself.
    f.console.SetColours(f.scheme.status);
    f.console.SetPrintWindow(4, 23);
    f.console.ClearWindow();
    f.console.MoveTo(25, 1);
    f.console.Write("F1 HELP");
    f.console.DefineTrap(16, 0, kScanLeft);
    f.console.ArmTrap(16, [] {});
    f.console.TrapOn(16);
  };
  f.Type("4");
  f.Press(keys::kEnter);
  // Two presses of the separate Down key after the return: the menu's traps are
  // back (trap 16 redefined) and the bar started again on item 1, not on item 4.
  f.Press(keys::kDown, 2);

  EXPECT_FALSE(RunMenu());

  EXPECT_EQ(lookUps, std::vector<int>{4});
  EXPECT_EQ(trapsOnWhileAway, std::vector<bool>(6, false));
  // From item 1 two Downs reach 3; had the bar stayed on item 4, they would have ended on 5.
  EXPECT_EQ(BarChoice(), 3);
  EXPECT_EQ(f.TextAt(8, 38, 4), "MENU");
  EXPECT_EQ(f.TextAt(ItemRow(1), 30, 28), kItemTexts[0]);
  // A cell inside the window that the hook cleared in status colours, so normal colours here show
  // that the menu repainted its background.
  EXPECT_EQ(f.ColoursAt(12, 20), f.scheme.normal);
  EXPECT_EQ(f.RowText(25).substr(0, 9), "To leave:");
}

TEST_F(MainMenuTest, ExitClosesTheFilesAndLeavesAClearedWhiteOnBlackScreen) {
  HeadingBox(f.console, f.scheme);
  f.Press(keys::kDown, 4);
  f.Press(keys::kEnter);
  f.Type("1");  // never read: the menu has returned

  EXPECT_TRUE(RunMenu());

  EXPECT_EQ(closes, 1);
  EXPECT_EQ(dayEntries, 0);
  // The unread "1" is the one key left.
  EXPECT_EQ(f.device.KeysLeft(), 1u);
  const Cell blank{' ', 7, 0, false};
  // The whole screen is compared, so the heading box drawn above the menu must be gone as well.
  for (const Cell& cell : f.device.lastFrame.cells) ASSERT_EQ(cell, blank);
  for (int trap : {11, 14, 15, 16, 17, 18}) EXPECT_FALSE(f.console.TrapIsOn(trap)) << trap;
}

}  // namespace
}  // namespace lunker
