#include "support/random_keys.h"

#include <string>
#include <string_view>

#include "platform/key_decoder.h"
#include "support/scripted_device.h"

namespace lunker {

namespace {

int Pick(std::mt19937& random, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(random);
}

// What terminals send for the keys the screens use, and some they do not.
constexpr std::string_view kSequences[] = {
    "\x1b[A",    "\x1b[B",    "\x1b[C",   "\x1b[D",    "\x1bOA",    "\x1bOD",   "\x1bOP",
    "\x1bOQ",    "\x1bOR",    "\x1bOS",   "\x1b[15~",  "\x1b[17~",  "\x1b[21~", "\x1b[Z",
    "\x1b[1;2P", "\x1b[1;5A", "\x1b[2~",  "\x1b[3~",   "\x1b[5~",   "\x1b[H",   "\x1b[F",
    "\x1b[11~",  "\x1b[1;3Q", "\xc3\xa9", "\x1b[200~", "\x1b[?1;2c"};

// A sequence cut at a random point: the first part runs out the Esc timeout
// in the decoder, and the rest arrives after it as a sequence of its own.
void CutSequence(std::mt19937& random, std::vector<KeyPress>& out) {
  const std::string_view whole = kSequences[Pick(random, 0, std::size(kSequences) - 1)];
  const std::size_t cut = static_cast<std::size_t>(Pick(random, 1, static_cast<int>(whole.size())));
  KeyDecoder decoder;
  decoder.Feed(whole.substr(0, cut));
  if (decoder.Incomplete()) decoder.Expire();
  decoder.Feed(whole.substr(cut));
  decoder.Expire();
  while (const std::optional<KeyPress> press = decoder.Next()) out.push_back(*press);
}

void Text(std::vector<KeyPress>& out, std::string_view text) {
  for (char c : text)
    out.push_back(c == '\r' ? keys::kEnter : keys::Char(static_cast<std::uint8_t>(c)));
}

}  // namespace

std::vector<KeyPress> RandomKeys(std::mt19937& random, std::size_t count) {
  static constexpr KeyPress kNamed[] = {
      keys::kEnter,    keys::kEsc,        keys::kBackspace,  keys::kTab,        keys::kShiftTab,
      keys::kCtrlT,    keys::kUp,         keys::kDown,       keys::kLeft,       keys::kRight,
      keys::kKeypadUp, keys::kKeypadDown, keys::kKeypadLeft, keys::kKeypadRight};
  std::vector<KeyPress> out;
  while (out.size() < count) {
    const int roll = Pick(random, 0, 99);
    if (roll < 30) {  // text: letters, digits, blanks, punctuation
      out.push_back(keys::Char(static_cast<std::uint8_t>(Pick(random, 32, 125))));
    } else if (roll < 42) {
      out.push_back(keys::Char(static_cast<std::uint8_t>(Pick(random, '0', '9'))));
    } else if (roll < 56) {
      out.push_back(keys::kEnter);
    } else if (roll < 62) {  // the menu's choices, Exit rarely
      out.push_back(keys::Char(
          static_cast<std::uint8_t>(Pick(random, 0, 9) == 0 ? '5' : Pick(random, '1', '4'))));
    } else if (roll < 70) {
      out.push_back(keys::F(Pick(random, 0, 3) == 0 ? Pick(random, 6, 10) : Pick(random, 1, 5)));
    } else if (roll < 88) {
      out.push_back(kNamed[Pick(random, 0, std::size(kNamed) - 1)]);
    } else if (roll < 93) {  // whole answers, so that days get stored and screens left
      static constexpr std::string_view kAnswers[] = {"END\r", "N\r", "Y\r", "061589", "\r\r\r\r"};
      Text(out, kAnswers[Pick(random, 0, std::size(kAnswers) - 1)]);
    } else if (roll < 97) {
      CutSequence(random, out);
    } else {  // odd presses: the trap mark, high codes, Ctrl and Alt letters
      const int odd = Pick(random, 0, 3);
      if (odd == 0)
        out.push_back(keys::Char('~'));
      else if (odd == 1)
        out.push_back(keys::Char(static_cast<std::uint8_t>(Pick(random, 126, 255))));
      else if (odd == 2)
        out.push_back({static_cast<std::uint8_t>(Pick(random, 1, 26)), 0, kShiftCtrl});
      else
        out.push_back({0, static_cast<std::uint8_t>(Pick(random, 16, 50)), kShiftAlt});
    }
  }
  out.resize(count);
  return out;
}

}  // namespace lunker
