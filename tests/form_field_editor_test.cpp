/*
 * Runs FieldEditor's text and time fields against scripted keys and checks the outcome, the
 * returned text, the cells, the colours and the bell. EditorFixture fixes the place of the field,
 * puts a mark on either side and keeps the last result of each kind. Keys are queued before
 * RunText or RunTime, which return false when the script ends while the field still waits. Left
 * keys take another path, through console traps to LeftArrowHandler, so several tests set up traps
 * first and check them again after the edit.
 */
#include "form/field_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/screen_fixture.h"

namespace lunker {
namespace {

constexpr int kRow = 10;
// A time takes eight places, columns 20 to 27, so the marks stand in columns 19 and 28.
constexpr int kCol = 20;

struct EditorFixture : ScreenFixture {
  EditorFixture() {
    // A sentinel on both sides shows that a field never writes outside its places.
    console.MoveTo(kRow, kCol - 1);
    console.Write("#");
    console.MoveTo(kRow, kCol + 8);
    console.Write("#");
  }

  // The caller's traps 21 and 22 are Left keys, as a correction defines them.
  FieldEditor editor{console, scheme, {21, 22}};
  // Both results keep their default values when the script runs out, so read them only after a run
  // that returned true.
  TextFieldResult text;
  TimeFieldResult time;

  bool RunText(int width) {
    return Run([&] { text = editor.EditTextField(kRow, kCol, width); });
  }
  bool RunTime() {
    return Run([&] { time = editor.EditTimeField(kRow, kCol); });
  }
  std::string Field(int width) const { return TextAt(kRow, kCol, width); }
  // One letter per cell: n normal, h highlight, c cursor.
  std::string Colours(int width) const {
    std::string letters;
    for (int c = kCol; c < kCol + width; ++c) {
      const ColourPair pair = ColoursAt(kRow, c);
      // A pair that is none of the three gives '?', so a wrong colour shows up at its own place in
      // the compared string.
      letters += pair == scheme.normal      ? 'n'
                 : pair == scheme.highlight ? 'h'
                 : pair == scheme.cursor    ? 'c'
                                            : '?';
    }
    return letters;
  }
  // The right mark guards column 28 only. For a narrower field the cells between have to be
  // checked by the test itself, as the width 3 case does by expecting "abc ".
  void ExpectSentinels() const {
    EXPECT_EQ(TextAt(kRow, kCol - 1, 1), "#");
    EXPECT_EQ(TextAt(kRow, kCol + 8, 1), "#");
  }
};

// Routes the Left keys to LeftArrowHandler the way a correction screen does.
void RouteLeftAsCorrection(Console& console) {
  // Two traps for one key, because Caps Lock changes the shift state that a trap has to match.
  console.DefineTrap(21, kShiftCursorBlock, kScanLeft);
  console.DefineTrap(22, kShiftCursorBlock | kShiftCapsLock, kScanLeft);
  // Trap 12 catches the keypad Left key and is armed without a DefineTrap, unlike 21 and 22.
  for (int n : {12, 21, 22}) {
    // The handler holds a reference to the console, so the console must outlive the armed trap.
    console.ArmTrap(n, [&console] { LeftArrowHandler(console); });
    console.TrapOn(n);
  }
  // Without this flag the traps still catch the keys, but LeftArrowHandler stores nothing and Left
  // has no effect.
  console.arrowEditing = true;
}

// ---- EditTextField ----

// One typed text field: the keys, and what the field shows and returns after them.
struct TextCase {
  const char* name;
  std::string keys;  // "\r" is Enter, "\b" Backspace
  int width;
  bool returns;  // false: the field still waits for a key
  // Compared only when the field returns.
  std::string text;
  // May be longer than the field, to show that the cell behind it was left alone.
  std::string cells;
  std::string colours;
};

class TextFieldTest : public testing::TestWithParam<TextCase> {};

TEST_P(TextFieldTest, ShowsAndReturnsWhatWasTyped) {
  const TextCase& c = GetParam();
  EditorFixture f;
  for (char ch : c.keys) {
    if (ch == '\r') {
      f.Press(keys::kEnter);
    } else if (ch == '\b') {
      f.Press(keys::kBackspace);
    } else {
      // The cast keeps bytes above 127 from turning negative where char is signed.
      f.Press(keys::Char(static_cast<std::uint8_t>(ch)));
    }
  }
  // Checked before the result is read, because a field that still waits has not returned one.
  ASSERT_EQ(f.RunText(c.width), c.returns);
  if (c.returns) {
    EXPECT_EQ(f.text.outcome, EditOutcome::Accepted);
    EXPECT_EQ(f.text.text, c.text);
  }
  EXPECT_EQ(f.Field(static_cast<int>(c.cells.size())), c.cells);
  EXPECT_EQ(f.Colours(static_cast<int>(c.colours.size())), c.colours);
  f.ExpectSentinels();
}

// In "ab\b\b\bxyz\r" the first two Backspaces empty the field and the third finds nothing to
// remove, so "xyz" starts in the first place. Enter then turns the underscore in the fourth place
// into a highlighted blank. A waiting field of width 5 holding "ab" reads "hhcnn": two typed
// places, the cursor, two dots.
INSTANTIATE_TEST_SUITE_P(
    EditTextField, TextFieldTest,
    testing::Values(
        // A full field is accepted without Enter; the cell after it stays untouched.
        TextCase{"FullFieldAcceptsWithoutEnter", "abc", 3, true, "abc", "abc ", "hhh"},
        TextCase{"WaitingShowsTypedTextUnderscoreAndDots", "ab", 5, false, "", "ab_..", "hhcnn"},
        TextCase{"EnterOnEmptyFieldBlanksIt", "\r", 4, true, "", "    ", "hhhh"},
        TextCase{"EnterAfterSomeTextBlanksTheRest", "Bass 2\r", 8, true, "Bass 2", "Bass 2  ",
                 "hhhhhhhh"},
        TextCase{"BackspaceRemovesTheLastCharacter", "ab\b", 4, false, "", "a_..", "hcnn"},
        TextCase{"BackspaceOnNothingLeftIsIgnored", "ab\b\b\bxyz\r", 4, true, "xyz", "xyz ",
                 "hhhh"}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(EditTextField, KeysThatAreNoTextAreIgnoredSilently) {
  EditorFixture f;
  f.Press(keys::kBackspace);  // nothing typed yet
  f.Press(keys::kEsc);
  f.Type("~");
  f.Press(keys::kTab);
  f.Press(keys::kRight);
  f.Press(keys::kKeypadLeft);  // no trap armed: a NUL-led key
  f.Press(keys::F(1));
  f.Press(keys::Char(127));
  f.Press(keys::Char(kCursorRightCode));
  // The brace, code 125, is text, while the tilde, 126, and code 127 were refused above. Two
  // characters in four places also leave the field waiting, so the underscore can be checked.
  f.Type("a}");
  EXPECT_FALSE(f.RunText(4));
  EXPECT_EQ(f.Field(4), "a}_.");
  EXPECT_EQ(f.device.beeps, 0);
}

// The letters of code page 437 beyond ASCII are typed like any; a character
// the log cannot hold (255 from the key decoder) rings the bell and is left out.
TEST(EditTextField, CodePageLettersAreTextAndOthersRing) {
  EditorFixture f;
  f.Type("L\x82");
  f.Press(keys::Char(kForeignCharacter));
  // The field has six places and five characters are kept, so it is not full and needs the Enter.
  f.Type("\xf8\xfe\x80\r");
  ASSERT_TRUE(f.RunText(6));
  EXPECT_EQ(f.text.text, "L\x82\xf8\xfe\x80");
  EXPECT_EQ(f.Field(6), "L\x82\xf8\xfe\x80 ");
  EXPECT_EQ(f.device.beeps, 1);
}

TEST(EditTextField, ShiftTabAndCtrlTGoBackKeepingWhatWasTyped) {
  for (KeyPress back : {keys::kShiftTab, keys::kCtrlT}) {
    EditorFixture f;
    f.Type("ab");
    f.Press(back);
    ASSERT_TRUE(f.RunText(5));
    EXPECT_EQ(f.text.outcome, EditOutcome::BackTab);
    // Going back turns the underscore into a normal dot and leaves the unused places dotted, where
    // Enter would blank them.
    EXPECT_EQ(f.Field(5), "ab...");
    EXPECT_EQ(f.Colours(5), "hhnnn");
  }
}

TEST(EditTextField, LeftArrowIsBackspaceOnlyWhileArrowEditing) {
  EditorFixture f;
  RouteLeftAsCorrection(f.console);
  // Left takes the "b", "c" makes it "ac", and the keypad Left takes the "c", which leaves "a".
  f.Type("ab");
  f.Press(keys::kLeft);
  f.Type("c");
  f.Press(keys::kKeypadLeft);
  f.Press(keys::kEnter);
  ASSERT_TRUE(f.RunText(4));
  EXPECT_EQ(f.text.text, "a");

  EditorFixture g;
  RouteLeftAsCorrection(g.console);
  // The traps stay on but their handler does nothing, so both Left keys vanish and "abc" is left
  // whole.
  g.console.arrowEditing = false;
  g.Type("ab");
  g.Press(keys::kLeft);
  g.Press(keys::kKeypadLeft);
  g.Type("c");
  g.Press(keys::kEnter);
  ASSERT_TRUE(g.RunText(4));
  EXPECT_EQ(g.text.text, "abc");
}

TEST(ArrowHandlers, StoreTheirCodeOnlyWhileArrowEditing) {
  EditorFixture f;
  LeftArrowHandler(f.console);
  RightArrowHandler(f.console);
  EXPECT_TRUE(f.console.currentKey.Empty());
  f.console.arrowEditing = true;
  LeftArrowHandler(f.console);
  EXPECT_EQ(f.console.currentKey, KeyCode::Char(kBackspace));
  // Right replaces the code that Left stored; currentKey holds one key, not a queue.
  RightArrowHandler(f.console);
  EXPECT_EQ(f.console.currentKey, KeyCode::Char(kCursorRightCode));
}

// ---- EditTimeField ----

struct TimeCase {
  const char* name;
  // Key presses rather than a string, since Esc, Shift-Tab and the arrows are part of the cases.
  std::vector<KeyPress> keys;
  EditOutcome outcome;
  // The hour on the 24-hour clock in two places, blank-led, with 24 for the hour after midnight;
  // empty when no hour was kept.
  const char* hourText;
  const char* minuteText;
  // Can differ from hourText: a typed "02" turned to PM returns "14" but still shows "02:15 PM".
  const char* shown;  // the eight places when the field returns
};

KeyPress K(char c) { return keys::Char(static_cast<std::uint8_t>(c)); }
// The keys in more follow the typed characters, so a special key in the middle puts the rest of
// the script into more as well.
std::vector<KeyPress> Keys(std::string_view typed, std::vector<KeyPress> more = {}) {
  std::vector<KeyPress> all;
  for (char c : typed) all.push_back(K(c));
  all.insert(all.end(), more.begin(), more.end());
  return all;
}

class TimeFieldTest : public testing::TestWithParam<TimeCase> {};

TEST_P(TimeFieldTest, ReturnsTheTypedTime) {
  const TimeCase& c = GetParam();
  EditorFixture f;
  for (const KeyPress& k : c.keys) f.Press(k);
  ASSERT_TRUE(f.RunTime());
  EXPECT_EQ(f.time.outcome, c.outcome);
  EXPECT_EQ(f.time.hourText, c.hourText);
  EXPECT_EQ(f.time.minuteText, c.minuteText);
  EXPECT_EQ(f.TextAt(kRow, kCol, 8), c.shown);
  // Keys that mean nothing in a step are dropped without a bell; only a refused number rings, and
  // no case here has one.
  EXPECT_EQ(f.device.beeps, 0);
  f.ExpectSentinels();
}

// Two digits end the hour or the minutes by themselves, while a single hour digit needs Enter. The
// marker starts at AM, and any key but Enter switches it. The marker alone sets the half of the
// day: 19 with AM becomes 7, 2 with PM becomes 14, 12 with AM becomes 24. In
// BackspaceGivesUpTheHour the hour 21 is complete, so Backspace with no minute digit typed goes
// back to an empty hour; then 8 and three Enters give 8:00 AM.
INSTANTIATE_TEST_SUITE_P(
    Keys, TimeFieldTest,
    testing::Values(
        TimeCase{"OneDigitHour", Keys("9", {keys::kEnter, K('3'), K('0'), keys::kEnter}),
                 EditOutcome::Accepted, " 9", "30", " 9:30 AM"},
        TimeCase{"LeadingZeroHourPm", Keys("0215x", {keys::kEnter}), EditOutcome::Accepted, "14",
                 "15", "02:15 PM"},
        TimeCase{"TwelveAmIsTwentyFour", Keys("1205", {keys::kEnter}), EditOutcome::Accepted, "24",
                 "05", "12:05 AM"},
        TimeCase{"TwelvePmIsTwelve", Keys("1205", {keys::kEsc, keys::kEnter}),
                 EditOutcome::Accepted, "12", "05", "12:05 PM"},
        TimeCase{"NineteenShownAsSeven", Keys("1930", {keys::kEnter}), EditOutcome::Accepted, " 7",
                 "30", " 7:30 AM"},
        TimeCase{"AmPmAloneDecides", Keys("1500", {keys::kBackspace, keys::kEnter}),
                 EditOutcome::Accepted, "15", "00", " 3:00 PM"},
        TimeCase{"TwentyFourPm", Keys("2400", {keys::kShiftTab, keys::kEnter}),
                 EditOutcome::Accepted, "12", "00", "12:00 PM"},
        TimeCase{"TwentyFourAm", Keys("2400", {keys::kEnter}), EditOutcome::Accepted, "24", "00",
                 "12:00 AM"},
        TimeCase{"ElevenPm", Keys("1159", {keys::kRight, keys::kEnter}), EditOutcome::Accepted,
                 "23", "59", "11:59 PM"},
        TimeCase{"EnterForMinutesIsZero", Keys("10", {keys::kEnter, keys::kEnter}),
                 EditOutcome::Accepted, "10", "00", "10:00 AM"},
        TimeCase{"ZeroHourIsAfterMidnight", Keys("0", {keys::kEnter, keys::kEnter, keys::kEnter}),
                 EditOutcome::Accepted, "24", "00", "12:00 AM"},
        TimeCase{"DoubleZeroHourPm", Keys("0015", {K('p'), keys::kEnter}), EditOutcome::Accepted,
                 "12", "15", "12:15 PM"},
        TimeCase{"NonDigitsIgnored",
                 Keys("a~1b1", {keys::kTab, K('4'), keys::kLeft, K('5'), keys::kEnter}),
                 EditOutcome::Accepted, "11", "45", "11:45 AM"},
        TimeCase{"ShiftTabIgnoredInMinutes",
                 Keys("10", {keys::kShiftTab, keys::kCtrlT, K('3'), K('0'), keys::kEnter}),
                 EditOutcome::Accepted, "10", "30", "10:30 AM"},
        TimeCase{"BackspaceInMinutes",
                 Keys("103", {keys::kBackspace, K('4'), K('5'), keys::kEnter}),
                 EditOutcome::Accepted, "10", "45", "10:45 AM"},
        TimeCase{"BackspaceGivesUpTheHour",
                 Keys("1", {keys::kBackspace, K('2'), K('1'), keys::kBackspace, K('8'),
                            keys::kEnter, keys::kEnter, keys::kEnter}),
                 EditOutcome::Accepted, " 8", "00", " 8:00 AM"},
        TimeCase{"EnterFirstLeavesTimeOut",
                 {keys::kBackspace, keys::kEnter},
                 EditOutcome::Accepted,
                 "",
                 "",
                 "..:..   "},
        TimeCase{"EscInHour", {keys::kEsc}, EditOutcome::Escape, "", "", "..:..   "},
        // A lone hour digit is not kept, so it does not stay on the screen either.
        TimeCase{"EscAfterOneHourDigit", Keys("1", {keys::kEsc}), EditOutcome::Escape, "", "",
                 "..:..   "},
        TimeCase{"EscInMinutes", Keys("10", {keys::kEsc}), EditOutcome::Escape, "10", "",
                 "10:..   "},
        TimeCase{"EscAfterOneMinuteDigit", Keys("103", {keys::kEsc}), EditOutcome::Escape, "10", "",
                 "10:..   "},
        TimeCase{"ShiftTabInHour", {keys::kShiftTab}, EditOutcome::BackTab, "", "", "..:..   "},
        TimeCase{"CtrlTAfterOneDigit", Keys("1", {keys::kCtrlT}), EditOutcome::BackTab, "", "",
                 "..:..   "}),
    [](const testing::TestParamInfo<TimeCase>& info) { return info.param.name; });

TEST(EditTimeField, DrawsEachStepInItsColours) {
  EditorFixture f;
  EXPECT_FALSE(f.RunTime());
  EXPECT_EQ(f.TextAt(kRow, kCol, 8), "_.:..   ");
  EXPECT_EQ(f.Colours(8), "cnnnnnnn");

  EditorFixture one;
  one.Type("1");
  EXPECT_FALSE(one.RunTime());
  EXPECT_EQ(one.TextAt(kRow, kCol, 8), "1_:..   ");
  EXPECT_EQ(one.Colours(8), "hcnnnnnn");

  EditorFixture hour;
  // The second digit completes the hour, which is redrawn at once on the 12-hour clock: 19 - 12 =
  // 7.
  hour.Type("19");
  EXPECT_FALSE(hour.RunTime());
  EXPECT_EQ(hour.TextAt(kRow, kCol, 8), " 7:_.   ");
  EXPECT_EQ(hour.Colours(8), "hhncnnnn");

  EditorFixture ampm;
  // The "x" only switches AM to PM. The marker keeps the cursor colours until Enter accepts it.
  ampm.Type("1930x");
  EXPECT_FALSE(ampm.RunTime());
  EXPECT_EQ(ampm.TextAt(kRow, kCol, 8), " 7:30 PM");
  EXPECT_EQ(ampm.Colours(8), "hhnhhncc");

  EditorFixture done;
  done.Type("1930");
  done.Press(keys::kEnter);
  ASSERT_TRUE(done.RunTime());
  // The colon and the blank before the marker stay normal; the digits and the accepted marker are
  // highlighted.
  EXPECT_EQ(done.Colours(8), "hhnhhnhh");
}

// Esc in the minutes leaves the field showing what it returns, the hour alone,
// and no blinking underscore in a field that is no longer being edited.
TEST(EditTimeField, EscInMinutesLeavesNoUnderscore) {
  // The hour ended by Enter with no minute typed, then a two-digit hour with one minute digit,
  // then the same with an hour that is shown as 7.
  for (const char* typed : {"7\r", "107", "193"}) {
    EditorFixture f;
    f.Type(typed);
    f.Press(keys::kEsc);
    ASSERT_TRUE(f.RunTime()) << typed;
    EXPECT_EQ(f.time.outcome, EditOutcome::Escape) << typed;
    // Read from the colon on, because the hour differs between the scripts.
    EXPECT_EQ(f.TextAt(kRow, kCol + 2, 3), ":..") << typed;
    EXPECT_EQ(f.Colours(8), "hhnnnnnn") << typed;
  }
}

TEST(EditTimeField, StartsFromEmptyOverAnOldTime) {
  EditorFixture f;
  f.console.MoveTo(kRow, kCol);
  f.console.Write(" 7:30 PM");
  f.Type("1");
  EXPECT_FALSE(f.RunTime());
  // The old minutes and PM are gone after one digit, so the whole field is cleared at the start
  // and not place by place.
  EXPECT_EQ(f.TextAt(kRow, kCol, 8), "1_:..   ");
}

TEST(EditTimeField, HourAboveTwentyFourRingsAndStartsAgain) {
  EditorFixture f;
  f.Type("25");
  EXPECT_FALSE(f.RunTime());
  EXPECT_EQ(f.device.beeps, 1);
  EXPECT_EQ(f.TextAt(kRow, kCol, 8), "_.:..   ");
  EXPECT_EQ(f.Colours(8), "cnnnnnnn");

  EditorFixture g;
  // "99" is refused and "10" is then taken as the hour. Of the two Enters, the first gives minutes
  // of 00 and the second accepts AM.
  g.Type("9910");
  g.Press(keys::kEnter, 2);
  ASSERT_TRUE(g.RunTime());
  EXPECT_EQ(g.device.beeps, 1);
  EXPECT_EQ(g.time.hourText, "10");
  EXPECT_EQ(g.time.minuteText, "00");
}

TEST(EditTimeField, RefusedMinutesRingAndClearTheMinutePlaces) {
  // One minute digit with Enter is refused, although Enter with no digit counts as 00; 60 is the
  // first number too large.
  for (const char* refused : {"4\r", "60", "99"}) {
    EditorFixture f;
    f.Type("10");
    f.Type(refused);
    EXPECT_FALSE(f.RunTime()) << refused;
    EXPECT_EQ(f.device.beeps, 1) << refused;
    // Only the minutes start again; the accepted hour stays.
    EXPECT_EQ(f.TextAt(kRow, kCol, 8), "10:_.   ") << refused;
    EXPECT_EQ(f.Colours(8), "hhncnnnn") << refused;
  }

  EditorFixture g;
  g.Type("104\r59\r\r");
  ASSERT_TRUE(g.RunTime());
  EXPECT_EQ(g.device.beeps, 1);
  EXPECT_EQ(g.time.minuteText, "59");
}

TEST(EditTimeField, ShiftTabInHourClearsTheMarkerPlaces) {
  EditorFixture f;
  f.console.MoveTo(kRow, kCol);
  // Leaves an old marker on the screen, which going back from the hour has to blank along with the
  // digits.
  f.console.Write("12:05 PM");
  f.Type("1");
  f.Press(keys::kShiftTab);
  ASSERT_TRUE(f.RunTime());
  EXPECT_EQ(f.time.outcome, EditOutcome::BackTab);
  EXPECT_EQ(f.TextAt(kRow, kCol, 8), "..:..   ");
  f.ExpectSentinels();
}

// The keypad Left key and the caller's traps 21 and 22 go to LeftArrowHandler
// while a time is typed, and come back exactly as the caller had them.
struct CallerTraps {
  // Sets up three different states to be restored: 12 armed and on, 21 armed but off, 22 defined
  // with no handler. The handlers hold this object's address, so it must stay in place as long as
  // the console can call them.
  explicit CallerTraps(Console& console) {
    console.DefineTrap(21, kShiftCursorBlock, kScanLeft);
    console.DefineTrap(22, kShiftCursorBlock | kShiftCapsLock, kScanLeft);
    console.ArmTrap(12, [this] { ++keypadLeft; });
    console.TrapOn(12);
    console.ArmTrap(21, [this] { ++blockLeft; });
    console.TrapOff(21);
  }
  int keypadLeft = 0;
  int blockLeft = 0;
};

// Reads the states first and presses keys last, since the second half changes trap 21. A count of
// exactly 1 also proves that the caller's handler did not run during the edit.
void ExpectCallerTrapsBack(EditorFixture& f, CallerTraps& caller) {
  EXPECT_TRUE(f.console.TrapIsOn(12));
  EXPECT_FALSE(f.console.TrapIsOn(21));
  EXPECT_FALSE(f.console.TrapIsOn(22));
  const Console::TrapKey t21 = f.console.SaveTrap(21);
  EXPECT_TRUE(t21.defined);
  EXPECT_EQ(t21.shiftState, kShiftCursorBlock);
  EXPECT_EQ(t21.scanCode, kScanLeft);
  EXPECT_EQ(f.console.SaveTrap(22).shiftState, kShiftCursorBlock | kShiftCapsLock);
  EXPECT_FALSE(f.console.SaveTrap(22).handler);
  f.Press(keys::kKeypadLeft);
  // Polling runs the handler of the trapped key and returns no key.
  EXPECT_TRUE(f.console.PollKey().Empty());
  EXPECT_EQ(caller.keypadLeft, 1);
  // Trap 21 came back switched off, so it has to be turned on to show that its handler came back
  // too.
  f.console.TrapOn(21);
  f.Press(keys::kLeft);
  EXPECT_TRUE(f.console.PollKey().Empty());
  EXPECT_EQ(caller.blockLeft, 1);
}

TEST(EditTimeField, LeftArrowsAreDiscardedWhileTypingATime) {
  EditorFixture f;
  CallerTraps caller(f.console);
  // Neither Left arrow reaches the AM/PM step, which any key would switch.
  f.Type("1030");
  f.Press(keys::kKeypadLeft);
  f.Press(keys::kLeft);
  // Left with Caps Lock on, which only trap 22 matches.
  f.Press({0, kScanLeft, kShiftCursorBlock | kShiftCapsLock});
  f.Press(keys::kEnter);
  ASSERT_TRUE(f.RunTime());
  EXPECT_EQ(f.time.hourText, "10");
  // Still AM: a single Left key reaching the marker would have switched it to PM.
  EXPECT_EQ(f.TextAt(kRow, kCol, 8), "10:30 AM");
  EXPECT_EQ(caller.keypadLeft, 0);
  EXPECT_EQ(caller.blockLeft, 0);
  ExpectCallerTrapsBack(f, caller);
}

TEST(EditTimeField, TrapsComeBackWhenTheEditIsCutShort) {
  EditorFixture f;
  CallerTraps caller(f.console);
  // The hour is complete and the minutes are waiting, so the edit ends without returning a result
  // and must still put the traps back.
  f.Type("10");
  EXPECT_FALSE(f.RunTime());  // the script ends inside the field
  ExpectCallerTrapsBack(f, caller);
}

TEST(EditTimeField, LeftArrowIsBackspaceWhileArrowEditing) {
  EditorFixture f;
  RouteLeftAsCorrection(f.console);
  f.Type("103");
  f.Press(keys::kLeft);  // the minute digit goes
  f.Type("45");
  // Here Left counts as a Backspace key, so it does switch the marker, and 10 becomes 22.
  f.Press(keys::kKeypadLeft);  // reaches the AM/PM step: PM
  f.Press(keys::kEnter);
  ASSERT_TRUE(f.RunTime());
  EXPECT_EQ(f.time.hourText, "22");
  EXPECT_EQ(f.time.minuteText, "45");
}

// A correction edits text, then a time, then text again: Left keeps working as
// Backspace in the later fields.
TEST(FieldEditor, LeftArrowKeepsWorkingAfterATimeField) {
  EditorFixture f;
  RouteLeftAsCorrection(f.console);
  f.Type("ab");
  f.Press(keys::kLeft);
  f.Press(keys::kEnter);
  f.Type("1030");
  f.Press(keys::kEnter);
  f.Type("xy");
  // Two Left keys empty the field again, so "z" alone is returned; if the time field had left a
  // trap off, some of "xy" would remain.
  f.Press(keys::kLeft);
  f.Press(keys::kKeypadLeft);
  f.Type("z");
  f.Press(keys::kEnter);
  TextFieldResult first, second;
  // The three fields share one run and one editor, so the traps set up before the first must last
  // through the time field to the third.
  ASSERT_TRUE(f.Run([&] {
    first = f.editor.EditTextField(5, 10, 4);
    f.time = f.editor.EditTimeField(6, 10);
    second = f.editor.EditTextField(7, 10, 4);
  }));
  EXPECT_EQ(first.text, "a");
  EXPECT_EQ(f.time.hourText, "10");
  EXPECT_EQ(second.text, "z");
  for (int n : {12, 21, 22}) EXPECT_TRUE(f.console.TrapIsOn(n)) << n;
}

}  // namespace
}  // namespace lunker
