/*
 * Feeds scripted keys to a RemarksEditor on a simulated screen and checks the finished lines, the
 * carried word, the cells, the colours and the sounds. Keys are queued first and the editor runs
 * afterwards, so a test types before it calls Line or Remarks. Line asks for one line through
 * NextLine, and Remarks collects the whole list through EnterRemarks. The editor keeps its line
 * number and carry between calls, so a second Line goes on where the first one stopped.
 */
#include "entry/remarks_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/screen_fixture.h"

namespace lunker {
namespace {

class RemarksEditorTest : public ::testing::Test {
 protected:
  RemarksEditorTest() { f.console.SetPrintWindow(22, 23); }

  // Types one line; the finished line, or nothing when the script ran out first.
  std::optional<std::string> Line() {
    std::optional<std::string> line;
    f.Run([&] { line = editor.NextLine(); });
    return line;
  }

  std::vector<std::string> Remarks() {
    std::vector<std::string> lines;
    // ASSERT_TRUE needs a void function, so a script that runs out is only recorded here and the
    // test goes on with an empty list.
    EXPECT_TRUE(f.Run([&] { lines = editor.EnterRemarks(); }));
    return lines;
  }

  // Must stay above the editor: members are built in this order, and the editor is given this
  // fixture's console and scheme.
  ScreenFixture f;
  RemarksEditor editor{f.console, f.scheme};
};

TEST_F(RemarksEditorTest, DrawsTheLineAndEchoesTypedText) {
  f.Type("ab");
  EXPECT_FALSE(Line());
  // The row adds up to 80: four places for the number, 75 for text (here 2 typed, the underscore
  // and 72 dots), and a blank in column 80.
  EXPECT_EQ(f.RowText(22), "1.  ab_" + std::string(72, '.') + " ");
  EXPECT_EQ(f.ColoursAt(22, 1), f.scheme.highlight);
  EXPECT_EQ(f.ColoursAt(22, 5), f.scheme.highlight);
  EXPECT_EQ(f.ColoursAt(22, 7), f.scheme.cursor);
  EXPECT_EQ(f.ColoursAt(22, 8), f.scheme.normal);
  EXPECT_EQ(f.ColoursAt(22, 79), f.scheme.normal);
  EXPECT_EQ(f.TextAt(22, 80, 1), " ");
}

TEST_F(RemarksEditorTest, BackspaceRemovesTheLastCharacterButNotBeforeTheFirstColumn) {
  f.Press(keys::kBackspace);
  f.Type("abc");
  f.Press(keys::kBackspace);
  f.Press(keys::kBackspace);
  f.Press(keys::kBackspace);
  f.Press(keys::kBackspace);
  f.Type("x");
  f.Press(keys::kBackspace);
  f.Type("yz\r");
  EXPECT_EQ(Line(), "yz");
  EXPECT_TRUE(f.device.tones.empty());
  EXPECT_EQ(f.device.beeps, 0);
  // Enter leaves the underscore where it was, in column 7, but column 8 is still an untouched dot.
  EXPECT_EQ(f.TextAt(22, 5, 4), "yz_.");
  EXPECT_EQ(f.ColoursAt(22, 8), f.scheme.normal);
}

TEST_F(RemarksEditorTest, RefusedKeysSoundTheShortToneAndDoNothingElse) {
  const std::vector<KeyPress> refused = {
      keys::kEsc,      keys::kTab,      keys::kShiftTab,
      keys::kCtrlT,    keys::kUp,       keys::F(1),
      keys::Char('~'), keys::Char(127), keys::Char(kCursorRightCode),
  };
  f.Type("a");
  for (const KeyPress& key : refused) f.Press(key);
  f.Type("b\r");
  EXPECT_EQ(Line(), "ab");
  // Asserted before the loop, which would pass without checking a thing if no tone had sounded.
  ASSERT_EQ(f.device.tones.size(), refused.size());
  for (const auto& tone : f.device.tones) EXPECT_EQ(tone, std::make_pair(1830, 55));
  EXPECT_EQ(f.device.beeps, 0);
}

// A letter of code page 437 beyond ASCII is text; a character the log cannot
// hold rings the bell rather than the tone of a key with no use here.
TEST_F(RemarksEditorTest, CodePageLettersAreTextAndOthersRing) {
  f.Type("caf\x82 ");
  f.Press(keys::Char(kForeignCharacter));
  f.Type("\xf8\r");
  EXPECT_EQ(Line(), "caf\x82 \xf8");
  EXPECT_EQ(f.device.beeps, 1);
  EXPECT_TRUE(f.device.tones.empty());
}

TEST_F(RemarksEditorTest, The76thCharacterMovesTheLastWordToTheNextLine) {
  const std::string first = std::string(67, 'a') + " ";  // 68 characters, the last a blank
  f.Type(first + "bcdefghi");                            // "i" is the 76th character
  // The cut comes after the last blank, so the blank stays with the finished line and the 8
  // letters behind it are carried.
  EXPECT_EQ(Line(), first);
  EXPECT_EQ(editor.carry(), "bcdefghi");
  f.Type("j\r");
  EXPECT_EQ(Line(), "bcdefghij");
  EXPECT_EQ(f.TextAt(22, 1, 15), "2.  bcdefghij_.");
  EXPECT_EQ(f.ColoursAt(22, 5), f.scheme.highlight);
  EXPECT_EQ(editor.lineNumber(), 2);
}

TEST_F(RemarksEditorTest, WrapCases) {
  struct Case {
    const char* name;
    std::string typed;
    std::string finished;
    std::string carried;
  };
  // Each input is 76 characters long, just enough to force a wrap. A blank typed as the 76th stays
  // on the finished line, which is then 76 long with nothing carried.
  const Case cases[] = {
      {"no blank: cut after 75", std::string(76, 'x'), std::string(75, 'x'), "x"},
      {"blank in the last column", std::string(75, 'x') + " ", std::string(75, 'x') + " ", ""},
      {"blank first", " " + std::string(75, 'y'), " ", std::string(75, 'y')},
      {"two words", "ab cd " + std::string(70, 'z'), "ab cd ", std::string(70, 'z')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenFixture g;
    RemarksEditor e(g.console, g.scheme);
    g.Type(c.typed);
    std::optional<std::string> line;
    g.Run([&] { line = e.NextLine(); });
    EXPECT_EQ(line, c.finished);
    EXPECT_EQ(e.carry(), c.carried);
    EXPECT_TRUE(g.device.tones.empty());
    // The carried text opens the next line, which can go on up to 75 again.
    g.Run([&] { e.NextLine(); });
    EXPECT_EQ(g.TextAt(22, 5, static_cast<int>(c.carried.size()) + 1), c.carried + "_");
  }
}

TEST_F(RemarksEditorTest, RemarksEndWithTheWordAndCarryNothingTyped) {
  // A long first line wraps; its carried word, extended, is the second line.
  const std::string words = std::string(70, 'w') + " carried";
  f.Type(words + "\r");
  f.Type("   \r");  // blanks are a line
  f.Type("eNd\r");
  const std::vector<std::string> lines = Remarks();
  const std::vector<std::string> expected = {std::string(70, 'w') + " ", "carried", "   "};
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(f.RowText(23), std::string(80, ' '));
  EXPECT_EQ(f.TextAt(22, 1, 2), "4.");  // the ending line had its own number
}

TEST_F(RemarksEditorTest, AWrapAtABlankInTheLastColumnStoresTheFirst75Characters) {
  f.Type(std::string(75, 'x') + " ");
  f.Type("next\r\r");
  const std::vector<std::string> lines = Remarks();
  ASSERT_EQ(lines.size(), 2u);
  // NextLine returns 76 characters for this input, as WrapCases shows, so the blank is dropped
  // when the line is stored.
  EXPECT_EQ(lines[0], std::string(75, 'x'));
  EXPECT_EQ(lines[1], "next");
}

TEST(RemarksEndWord, OnlyTheBareWordInAnyCase) {
  for (const char* word : {"END", "end", "End", "eNd"}) EXPECT_TRUE(IsEndWord(word)) << word;
  for (const char* other : {"", " END", "END ", "ENDS", "EN", "E N D"}) {
    EXPECT_FALSE(IsEndWord(other)) << "'" << other << "'";
  }
}

}  // namespace
}  // namespace lunker
