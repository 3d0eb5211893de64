#include "platform/key_decoder.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "base/cp437.h"
#include "base/utf8.h"
#include "console/key_code.h"

namespace lunker {

namespace {

constexpr KeyPress kEnterKey{13, 28, 0};
constexpr KeyPress kEscKey{27, 1, 0};
constexpr KeyPress kBackspaceKey{8, 14, 0};
constexpr KeyPress kTabKey{9, 15, 0};
constexpr KeyPress kShiftTabKey{0, 15, 3};

// The arrows' scan codes come with KeyCode; these keys no screen tests by name.
constexpr std::uint8_t kScanHome = 71, kScanPgUp = 73, kScanEnd = 79, kScanPgDn = 81, kScanIns = 82,
                       kScanDel = 83;

// A longer sequence without its final byte is garbage, not a key still arriving.
constexpr std::size_t kLongestSequence = 32;

// The PC scan code of the key that carries a lower-case letter.
std::uint8_t PcScan(char c) {
  static constexpr std::uint8_t kLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  return kLetters[c - 'a'];
}

// The shift byte for an xterm modifier parameter (1 + bits: 1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
std::uint8_t ShiftFromModifier(int modifier) {
  if (modifier < 2) return 0;
  int bits = modifier - 1;
  std::uint8_t shift = 0;
  if (bits & 1) shift |= kShiftBoth;
  if (bits & (2 | 8)) shift |= kShiftAlt;
  if (bits & 4) shift |= kShiftCtrl;
  return shift;
}

KeyPress CursorKey(std::uint8_t scan, std::uint8_t shift) {
  return {0, scan, static_cast<std::uint8_t>(kShiftCursorBlock | shift)};
}

// F1-F10 (n from 1): a PC keyboard gives each shift state its own scan codes,
// Alt before Ctrl before Shift.
KeyPress FunctionKey(int n, std::uint8_t shift) {
  int base = 59;
  if (shift & kShiftAlt) {
    base = 104;
  } else if (shift & kShiftCtrl) {
    base = 94;
  } else if (shift & kShiftBoth) {
    base = 84;
  }
  return {0, static_cast<std::uint8_t>(base + n - 1), shift};
}

std::optional<KeyPress> CursorFinal(char final, std::uint8_t shift) {
  switch (final) {
    case 'A':
      return CursorKey(kScanUp, shift);
    case 'B':
      return CursorKey(kScanDown, shift);
    case 'C':
      return CursorKey(kScanRight, shift);
    case 'D':
      return CursorKey(kScanLeft, shift);
    case 'H':
      return CursorKey(kScanHome, shift);
    case 'F':
      return CursorKey(kScanEnd, shift);
    case 'P':
      return FunctionKey(1, shift);
    case 'Q':
      return FunctionKey(2, shift);
    case 'R':
      return FunctionKey(3, shift);
    case 'S':
      return FunctionKey(4, shift);
    default:
      return std::nullopt;
  }
}

// rxvt's lower-case arrows: Shift after CSI, Ctrl after SS3.
std::optional<KeyPress> RxvtArrow(char final, std::uint8_t shift) {
  switch (final) {
    case 'a':
      return CursorKey(kScanUp, shift);
    case 'b':
      return CursorKey(kScanDown, shift);
    case 'c':
      return CursorKey(kScanRight, shift);
    case 'd':
      return CursorKey(kScanLeft, shift);
    default:
      return std::nullopt;
  }
}

// The VT220 "CSI n ~" keys, also the Linux console's and rxvt's.
std::optional<KeyPress> TildeKey(int n, std::uint8_t shift) {
  switch (n) {
    case 1:
    case 7:
      return CursorKey(kScanHome, shift);
    case 2:
      return CursorKey(kScanIns, shift);
    case 3:
      return CursorKey(kScanDel, shift);
    case 4:
    case 8:
      return CursorKey(kScanEnd, shift);
    case 5:
      return CursorKey(kScanPgUp, shift);
    case 6:
      return CursorKey(kScanPgDn, shift);
    default:
      break;
  }
  if (n >= 11 && n <= 15) return FunctionKey(n - 10, shift);
  if (n >= 17 && n <= 21) return FunctionKey(n - 11, shift);
  return std::nullopt;
}

// Numeric parameters of a sequence; nullopt for private forms (mouse reports
// and the like), which are never keys.
std::optional<std::vector<int>> Parameters(std::string_view text) {
  std::vector<int> values{0};
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (values.back() < 10000) values.back() = values.back() * 10 + (c - '0');
    } else if (c == ';') {
      values.push_back(0);
    } else {
      return std::nullopt;
    }
  }
  return values;
}

int Param(const std::vector<int>& values, std::size_t i) {
  return i < values.size() ? values[i] : 0;
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes) {
  pending_.append(bytes);
  Decode();
}

std::optional<KeyPress> KeyDecoder::Next() {
  if (keys_.empty()) return std::nullopt;
  KeyPress key = keys_.front();
  keys_.pop_front();
  return key;
}

bool KeyDecoder::Incomplete() { return !pending_.empty(); }

void KeyDecoder::Clear() {
  pending_.clear();
  keys_.clear();
}

void KeyDecoder::Expire() {
  if (pending_.empty()) return;
  if (pending_ == "\x1b") {
    keys_.push_back(kEscKey);
  } else if (pending_ == "\x1b[" || pending_ == "\x1bO") {
    // A sequence arrives whole; these two were typed as Esc, then [ or O.
    keys_.push_back(kEscKey);
    keys_.push_back({static_cast<std::uint8_t>(pending_[1]), 0, 0});
  } else if (static_cast<unsigned char>(pending_[0]) >= 0x80) {
    keys_.push_back({255, 0, 0});
  }
  pending_.clear();
}

void KeyDecoder::Decode() {
  while (!pending_.empty()) {
    KeyPress key;
    std::size_t used = 0;
    Step step = DecodeFront(key, used);
    if (step == Step::kIncomplete) return;
    if (step == Step::kKey) keys_.push_back(key);
    pending_.erase(0, used);
  }
}

KeyDecoder::Step KeyDecoder::DecodeFront(KeyPress& key, std::size_t& used) const {
  const std::string& p = pending_;
  const auto b = static_cast<unsigned char>(p[0]);
  used = 1;

  if (b == 0x1b) {
    if (p.size() < 2) return Step::kIncomplete;
    const char second = p[1];
    if (second == '[' || second == 'O') {
      const bool csi = second == '[';
      // The Linux console's F1-F5: CSI [ A .. CSI [ E.
      if (csi && p.size() >= 3 && p[2] == '[') {
        if (p.size() < 4) return Step::kIncomplete;
        used = 4;
        if (p[3] >= 'A' && p[3] <= 'E') {
          key = FunctionKey(p[3] - 'A' + 1, 0);
          return Step::kKey;
        }
        return Step::kDropped;
      }
      std::size_t i = 2;
      while (i < p.size() && p[i] >= 0x30 && p[i] <= 0x3F) ++i;
      const std::size_t paramsEnd = i;
      // rxvt ends Shift forms with '$', which is otherwise an intermediate byte.
      while (i < p.size() && p[i] >= 0x20 && p[i] <= 0x2F && p[i] != '$') ++i;
      if (i >= p.size()) {
        if (p.size() > kLongestSequence) {
          used = p.size();
          return Step::kDropped;
        }
        return Step::kIncomplete;
      }
      const char final = p[i];
      if (!((final >= 0x40 && final <= 0x7E) || final == '$')) {
        // Cut off by something that is not part of a sequence: drop what came before it.
        used = i;
        return Step::kDropped;
      }
      used = i + 1;
      if (i != paramsEnd || used > kLongestSequence) return Step::kDropped;
      auto params = Parameters(std::string_view(p).substr(2, paramsEnd - 2));
      if (!params) return Step::kDropped;
      std::optional<KeyPress> found;
      if (csi) {
        const std::uint8_t mod = ShiftFromModifier(Param(*params, 1));
        if (final == 'Z') {
          found = kShiftTabKey;
        } else if (final == '~') {
          found = TildeKey(Param(*params, 0), mod);
        } else if (final == '^') {
          found = TildeKey(Param(*params, 0), kShiftCtrl);
        } else if (final == '$') {
          found = TildeKey(Param(*params, 0), kShiftBoth);
        } else if (final == '@') {
          found = TildeKey(Param(*params, 0), kShiftCtrl | kShiftBoth);
        } else if (final >= 'a' && final <= 'd') {
          found = RxvtArrow(final, kShiftBoth);
        } else {
          found = CursorFinal(final, mod);
        }
      } else {
        // SS3 carries a modifier, if any, as its only parameter.
        const std::uint8_t mod = ShiftFromModifier(Param(*params, params->size() - 1));
        if (final >= 'a' && final <= 'd') {
          found = RxvtArrow(final, kShiftCtrl);
        } else {
          found = CursorFinal(final, mod);
        }
      }
      if (!found) return Step::kDropped;
      key = *found;
      return Step::kKey;
    }
    // Anything else after ESC is a key of its own. Terminals send Alt-x as ESC x,
    // but tmux joins a quickly typed Esc and x the same way, and no screen uses
    // Alt: the Esc must not be lost.
    key = kEscKey;
    return Step::kKey;
  }

  if (b == '\r' || b == '\n') {
    key = kEnterKey;
    return Step::kKey;
  }
  if (b == '\t') {
    key = kTabKey;
    return Step::kKey;
  }
  if (b == 0x7f || b == 0x08) {
    key = kBackspaceKey;
    return Step::kKey;
  }
  if (b == 0) {
    key = {0, 3, kShiftCtrl};  // Ctrl-@, as a PC reports Ctrl-2
    return Step::kKey;
  }
  if (b < 0x20) {
    static constexpr std::uint8_t kPunctuationScan[4] = {43, 27, 7, 12};  // Ctrl-\ ] ^ _
    const std::uint8_t scan =
        b <= 26 ? PcScan(static_cast<char>('a' + b - 1)) : kPunctuationScan[b - 28];
    key = {b, scan, kShiftCtrl};
    return Step::kKey;
  }
  if (b < 0x80) {
    key = {b, 0, 0};
    return Step::kKey;
  }

  // Any other character arrives as UTF-8 and counts as one key no screen accepts.
  key = {255, 0, 0};
  const std::size_t length = Utf8SequenceLength(b);
  if (length < 2) return Step::kKey;
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= p.size()) return Step::kIncomplete;
    if (!IsUtf8Continuation(static_cast<unsigned char>(p[i]))) {
      used = i;
      return Step::kKey;
    }
  }
  used = length;
  if (utf8Letters_) {
    // An overlong form is no character: it must not pass as the letter it hides.
    std::size_t at = 0;
    if (const std::optional<char32_t> codePoint = DecodeUtf8(p.substr(0, length), at)) {
      if (const std::optional<std::uint8_t> byte = Cp437LetterByte(*codePoint)) key = {*byte, 0, 0};
    }
  }
  return Step::kKey;
}

}  // namespace lunker
