/*
 * Terminal bytes are fed to a decoder and the key presses it hands back are compared with the
 * expected character, scan code and shift bits. Bytes go in by Feed, presses come out of Next in
 * order, and Incomplete tells whether a started sequence still waits for more. Expire settles such
 * a remainder, since a lone Esc and the start of a longer sequence are the same byte. A table
 * covers single keys; the tests after it cover code page letters, split reads, unknown sequences
 * and broken input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_decoder.h"
#include "support/scripted_device.h"

namespace lunker {
namespace {

// Expire has to come before the presses are drained: without it a final Esc or a cut character
// would stay pending and be missing from the result.
std::vector<KeyPress> DecodeAll(const std::string& bytes, bool expire = true) {
  KeyDecoder decoder;
  decoder.Feed(bytes);
  if (expire) decoder.Expire();
  std::vector<KeyPress> keys;
  while (auto key = decoder.Next()) keys.push_back(*key);
  return keys;
}

// Bit 128 marks the cursor block and the modifier bits are added to it, so Ctrl+Left has shift 128
// | 4 = 132. The character is 0, which leaves the scan code to tell these keys apart.
KeyPress Cursor(std::uint8_t scan, std::uint8_t shift = 0) {
  return {0, scan, static_cast<std::uint8_t>(128 | shift)};
}

struct Case {
  const char* name;
  std::string bytes;
  KeyPress key;
};

// GoogleTest finds this operator through the type's namespace and prints a failing row by its name
// instead of dumping the object's bytes.
std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

class OneKey : public testing::TestWithParam<Case> {};

// The size is asserted, not just expected, because the lines after it index the first press. It
// also catches a sequence whose tail leaks out as extra characters.
TEST_P(OneKey, DecodesToOnePress) {
  const Case& c = GetParam();
  auto keys = DecodeAll(c.bytes);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].ch, c.key.ch);
  EXPECT_EQ(keys[0].scan, c.key.scan);
  EXPECT_EQ(keys[0].shift, c.key.shift);
}

// In the xterm forms the number after the semicolon is one more than a sum of Shift 1, Alt 2 and
// Ctrl 4: 6 is 1 + 5, Ctrl and Shift, hence shift 4 + 3 = 7. Function keys have a run of scan
// codes for each modifier: Shift starts at 84, so Shift+F3 is 86; Ctrl starts at 94, so Ctrl+F2 is
// 95; Alt starts at 104, so Alt+F5 is 108. A row's name becomes part of the test's name, so it
// must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, OneKey,
    testing::Values(
        // Cursor block in its normal, application, VT220, Linux and rxvt forms.
        Case{"csi_up", "\x1b[A", keys::kUp}, Case{"csi_down", "\x1b[B", keys::kDown},
        Case{"csi_right", "\x1b[C", keys::kRight}, Case{"csi_left", "\x1b[D", keys::kLeft},
        Case{"ss3_up", "\x1bOA", keys::kUp}, Case{"ss3_left", "\x1bOD", keys::kLeft},
        Case{"csi_home", "\x1b[H", Cursor(71)}, Case{"csi_end", "\x1b[F", Cursor(79)},
        Case{"ss3_home", "\x1bOH", Cursor(71)}, Case{"vt220_home", "\x1b[1~", Cursor(71)},
        Case{"ins", "\x1b[2~", Cursor(82)}, Case{"del", "\x1b[3~", Cursor(83)},
        Case{"vt220_end", "\x1b[4~", Cursor(79)}, Case{"pgup", "\x1b[5~", Cursor(73)},
        Case{"pgdn", "\x1b[6~", Cursor(81)}, Case{"rxvt_home", "\x1b[7~", Cursor(71)},
        Case{"rxvt_end", "\x1b[8~", Cursor(79)},
        // Modifiers: Shift 3, Ctrl 4, Alt 8 on top of the cursor-block bit.
        Case{"shift_up", "\x1b[1;2A", Cursor(72, 3)}, Case{"alt_down", "\x1b[1;3B", Cursor(80, 8)},
        Case{"ctrl_left", "\x1b[1;5D", Cursor(75, 4)},
        Case{"ctrl_shift_right", "\x1b[1;6C", Cursor(77, 7)},
        Case{"ctrl_del", "\x1b[3;5~", Cursor(83, 4)},
        Case{"rxvt_shift_up", "\x1b[a", Cursor(72, 3)},
        Case{"rxvt_ctrl_down", "\x1bOb", Cursor(80, 4)},
        Case{"rxvt_shift_pgup", "\x1b[5$", Cursor(73, 3)},
        Case{"rxvt_ctrl_home", "\x1b[7^", Cursor(71, 4)},
        // F1-F10 with the gaps at 16 and 22, and the shifted scan codes.
        Case{"xterm_f1", "\x1bOP", keys::F(1)}, Case{"xterm_f4", "\x1bOS", keys::F(4)},
        Case{"f5", "\x1b[15~", keys::F(5)}, Case{"f6", "\x1b[17~", keys::F(6)},
        Case{"f10", "\x1b[21~", keys::F(10)}, Case{"linux_f1", "\x1b[[A", keys::F(1)},
        Case{"linux_f5", "\x1b[[E", keys::F(5)}, Case{"rxvt_f1", "\x1b[11~", keys::F(1)},
        Case{"rxvt_f4", "\x1b[14~", keys::F(4)}, Case{"shift_f1", "\x1b[1;2P", KeyPress{0, 84, 3}},
        Case{"shift_f10", "\x1b[21;2~", KeyPress{0, 93, 3}},
        Case{"ctrl_f2", "\x1b[1;5Q", KeyPress{0, 95, 4}},
        Case{"alt_f5", "\x1b[15;3~", KeyPress{0, 108, 8}},
        Case{"old_xterm_shift_f3", "\x1bO2R", KeyPress{0, 86, 3}},
        Case{"rxvt_ctrl_f3", "\x1b[13^", KeyPress{0, 96, 4}},
        // Editing keys.
        Case{"shift_tab", "\x1b[Z", keys::kShiftTab}, Case{"cr", "\r", keys::kEnter},
        Case{"lf", "\n", keys::kEnter}, Case{"tab", "\t", keys::kTab},
        Case{"del_is_backspace", "\x7f", keys::kBackspace},
        Case{"bs_is_backspace", "\b", keys::kBackspace}, Case{"lone_esc", "\x1b", keys::kEsc},
        Case{"ctrl_t", "\x14", keys::kCtrlT}, Case{"ctrl_a", "\x01", KeyPress{1, 30, 4}},
        Case{"ctrl_z", "\x1a", KeyPress{26, 44, 4}},
        // Characters.
        Case{"letter", "a", keys::Char('a')}, Case{"blank", " ", keys::Char(' ')},
        Case{"tilde", "~", keys::Char('~')}, Case{"brace", "}", keys::Char('}')},
        Case{"two_byte_utf8", "\xc3\xa9", KeyPress{255, 0, 0}},
        Case{"three_byte_utf8", "\xe2\x82\xac", KeyPress{255, 0, 0}},
        Case{"four_byte_utf8", "\xf0\x9f\x90\x9f", KeyPress{255, 0, 0}},
        Case{"stray_continuation", "\x80", KeyPress{255, 0, 0}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Under a UTF-8 locale a character code page 437 has beyond ASCII is typed as
// its byte; one it lacks, or one that would pass for a control code, the
// Backspace or the key-press marks, stays the unaccepted 255.
TEST(KeyDecoder, Utf8LettersBecomeTheirCodePageBytes) {
  // The last two rows guard against shortcuts: an overlong form of a known letter is not accepted
  // as that letter, and a stray byte 0x82 is not passed through although it equals the code page
  // byte of e acute.
  const struct {
    const char* name;
    std::string bytes;
    std::uint8_t ch;
  } cases[] = {
      {"e acute", "\xc3\xa9", 0x82},
      {"capital U umlaut", "\xc3\x9c", 0x9A},
      {"n tilde", "\xc3\xb1", 0xA4},
      {"degree sign", "\xc2\xb0", 0xF8},
      {"sharp s", "\xc3\x9f", 0xE1},
      {"pound sign", "\xc2\xa3", 0x9C},
      {"box corner", "\xe2\x94\x8c", 0xDA},
      {"black square", "\xe2\x96\xa0", 0xFE},
      {"euro sign", "\xe2\x82\xac", 255},
      {"e grave capital", "\xc3\x88", 255},
      {"fish emoji", "\xf0\x9f\x90\x9f", 255},
      {"smiley of byte 1", "\xe2\x98\xba", 255},
      {"house of byte 127", "\xe2\x8c\x82", 255},
      {"no-break space of 255", "\xc2\xa0", 255},
      {"overlong e acute", "\xe0\x83\xa9", 255},
      {"stray continuation", "\x82", 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder decoder(true);
    // The x shows that each character was consumed whole: a leftover byte would come out as a
    // press before it.
    decoder.Feed(c.bytes + "x");
    EXPECT_EQ(decoder.Next(), (KeyPress{c.ch, 0, 0}));
    EXPECT_EQ(decoder.Next(), keys::Char('x'));
  }
  // Without a UTF-8 locale every such character stays one press of 255.
  EXPECT_EQ(DecodeAll("\xc3\xa9"), std::vector<KeyPress>{(KeyPress{255, 0, 0})});
  // A letter split across reads is still one.
  KeyDecoder split(true);
  // The first byte alone must give no press; reporting 255 for it here would lose the letter that
  // the second byte completes.
  split.Feed("\xc3");
  EXPECT_FALSE(split.Next());
  split.Feed("\xa9");
  EXPECT_EQ(split.Next(), (KeyPress{0x82, 0, 0}));
}

TEST(KeyDecoder, UnknownSequencesAreConsumedWhole) {
  // F11, a mouse report and a private reply are no keys; what follows still is.
  auto keys = DecodeAll("\x1b[23~x\x1b[<0;12;5My\x1b[?1;2cz\x1b[1;5Xw");
  // Each letter typed after a sequence proves where that sequence ended: one byte too few would
  // add a press, one too many would swallow the letter.
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[0], keys::Char('x'));
  EXPECT_EQ(keys[1], keys::Char('y'));
  EXPECT_EQ(keys[2], keys::Char('z'));
  EXPECT_EQ(keys[3], keys::Char('w'));
}

TEST(KeyDecoder, SplitReadsGiveOneKey) {
  const std::string sequences[] = {"\x1b[A", "\x1b[21;2~", "\x1bOP", "\x1b[[B", "\xe2\x82\xac"};
  for (const std::string& whole : sequences) {
    // Both parts are non-empty at each cut. A cut after the first byte of an escape sequence
    // leaves a bare Esc, which must wait and not be reported as a key, as nothing has expired yet.
    for (std::size_t cut = 1; cut < whole.size(); ++cut) {
      KeyDecoder decoder;
      decoder.Feed(whole.substr(0, cut));
      EXPECT_FALSE(decoder.Next()) << "cut " << cut << " of " << whole.size();
      EXPECT_TRUE(decoder.Incomplete());
      decoder.Feed(whole.substr(cut));
      EXPECT_FALSE(decoder.Incomplete());
      auto key = decoder.Next();
      ASSERT_TRUE(key);
      EXPECT_EQ(*key, DecodeAll(whole)[0]);
      EXPECT_FALSE(decoder.Next());
    }
  }
}

TEST(KeyDecoder, LoneEscWaitsForTheTimeout) {
  KeyDecoder decoder;
  decoder.Feed("\x1b");
  EXPECT_FALSE(decoder.Next());
  EXPECT_TRUE(decoder.Incomplete());
  decoder.Expire();
  EXPECT_EQ(decoder.Next(), keys::kEsc);
  EXPECT_FALSE(decoder.Incomplete());
}

TEST(KeyDecoder, EscBeforeAnotherEscOrASequenceIsItsOwnKey) {
  // The second Esc settles the first without a timeout, and then opens the Down sequence itself.
  // The third is settled by the Enter after it, which cannot continue a sequence.
  auto keys = DecodeAll("\x1b\x1b[B\x1b\r");
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[0], keys::kEsc);
  EXPECT_EQ(keys[1], keys::kDown);
  EXPECT_EQ(keys[2], keys::kEsc);
  EXPECT_EQ(keys[3], keys::kEnter);
}

TEST(KeyDecoder, EscTypedJustBeforeAKeyIsNeverLost) {
  // tmux and a busy program both hand over a quick Esc and the next key as one
  // read, the same bytes as Alt with that key; no screen uses Alt.
  const std::string after[] = {"2", "x", "N", "O", "["};
  // O and [ are the hard cases, as they also open the sequences of the cursor and function keys.
  // With nothing after them, expiry must give back both typed keys.
  for (const std::string& next : after) {
    auto keys = DecodeAll("\x1b" + next);
    ASSERT_EQ(keys.size(), 2u) << next;
    EXPECT_EQ(keys[0], keys::kEsc) << next;
    EXPECT_EQ(keys[1], keys::Char(static_cast<std::uint8_t>(next[0]))) << next;
  }
}

TEST(KeyDecoder, ExpiredFragmentsAreDroppedOrOneUnacceptedKey) {
  // A sequence that already has parameters is dropped whole on expiry, unlike Esc and a bare [,
  // which come out as two keys.
  EXPECT_TRUE(DecodeAll("\x1b[1;").empty());
  auto cut = DecodeAll("\xe2\x82");
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].ch, 255);
  // A broken UTF-8 character does not swallow the key after it.
  auto broken = DecodeAll("\xe2q");
  ASSERT_EQ(broken.size(), 2u);
  EXPECT_EQ(broken[1], keys::Char('q'));
}

TEST(KeyDecoder, OverlongGarbageDoesNotHoldInputForever) {
  std::string garbage = "\x1b[" + std::string(100, '1');
  KeyDecoder decoder;
  decoder.Feed(garbage);
  // The decoder must give up on the unfinished sequence by itself, with no call to Expire.
  // Otherwise the a fed next would be taken as its final byte, as in the rxvt form of Shift+Up.
  EXPECT_FALSE(decoder.Incomplete());
  decoder.Feed("a");
  EXPECT_EQ(decoder.Next(), keys::Char('a'));
  // When the final letter comes in the same read as the garbage, it is swallowed with it and does
  // not show up as a typed A.
  EXPECT_TRUE(DecodeAll(garbage + "A").empty());
}

TEST(KeyDecoder, TypedTextArrivesInOrder) {
  auto keys = DecodeAll("Lake 7\x1b[Z\x14");
  // Six characters, then Shift+Tab from three bytes and Ctrl+T from one, make eight presses.
  ASSERT_EQ(keys.size(), 8u);
  EXPECT_EQ(keys[0], keys::Char('L'));
  EXPECT_EQ(keys[4], keys::Char(' '));
  EXPECT_EQ(keys[5], keys::Char('7'));
  EXPECT_EQ(keys[6], keys::kShiftTab);
  EXPECT_EQ(keys[7], keys::kCtrlT);
}

}  // namespace
}  // namespace lunker
