#include <gtest/gtest.h>

#include <string>

#include "base/text.h"

namespace lunker {
namespace {

TEST(BaseText, UpperCaseReachesEveryLetterThatHasACapital) {
  const std::pair<std::string, std::string> cases[] = {
      {"big lake 12", "BIG LAKE 12"},
      {"lac l\x82man", "LAC L\x90MAN"},  // e acute
      {"\x87\x81\x84\x86\x91\x94\xA4", "\x80\x9A\x8E\x8F\x92\x99\xA5"},
      {"\x85\x88\x8A\x93\xA0", "\x85\x88\x8A\x93\xA0"},  // no capital in the code page
      {"\x90\x9A\xE1\xF8~{}", "\x90\x9A\xE1\xF8~{}"},    // capitals and signs stay
  };
  for (const auto& [typed, upper] : cases) EXPECT_EQ(UpperCase(typed), upper) << typed;
}

// The same rule on the UTF-8 the tools show and the user types: the code
// page's letters become its capitals, nothing else changes (a byte-wise rule
// would turn the a umlaut's second byte into the a ring's).
TEST(BaseText, UpperCaseUtf8KeepsToTheCodePagesRule) {
  const std::pair<std::string, std::string> cases[] = {
      {"lac l\u00e9man", "LAC L\u00c9MAN"},
      {"\u00e4 \u00e5 \u00f1 \u00e7 \u00fc", "\u00c4 \u00c5 \u00d1 \u00c7 \u00dc"},
      {"\u00e0 \u00ea \u00df \u00b0", "\u00e0 \u00ea \u00df \u00b0"},  // no capital there
      {"\u20ac \u263a \xff\xc3", "\u20ac \u263a \xff\xc3"},            // not in it, or not UTF-8
  };
  for (const auto& [text, upper] : cases) EXPECT_EQ(UpperCaseUtf8(text), upper) << text;
}

// Quoted in a message, nothing reaches the terminal as a control.
TEST(BaseText, VisibleTextShowsControlsAndStrayBytesAsGlyphs) {
  const std::pair<std::string, std::string> cases[] = {
      {"day,\x1b[2J\x1b]0;owned\x07", "day,\u2190[2J\u2190]0;owned\u2022"},
      {std::string("a\0b\tc\r\n\x7f", 8), "a\u2400b\u25cbc\u266a\u25d9\u2302"},
      {"\xc2\x9b"
       "31m",
       "\u252c\u00a2"
       "31m"},                               // C1's CSI, in UTF-8
      {"caf\xc3 \xff", "caf\u251c \u00a0"},  // not UTF-8
      {"Lac L\u00e9man \u2192 \u20ac", "Lac L\u00e9man \u2192 \u20ac"},
  };
  for (const auto& [input, shown] : cases) {
    EXPECT_EQ(VisibleText(input), shown) << input;
    EXPECT_EQ(VisibleText(shown), shown);  // shown once is shown for good
  }
}

}  // namespace
}  // namespace lunker
