#pragma once
// One keystroke as a screen sees it: empty, one character (1-255), or NUL
// followed by a scan code for keys without a character.

#include <cstdint>

namespace lunker {

inline constexpr std::uint8_t kEnter = 13;
inline constexpr std::uint8_t kEscape = 27;
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kTab = 9;
inline constexpr std::uint8_t kCtrlT = 20;
inline constexpr std::uint8_t kCursorRightCode = 7;
// What the handlers of trapped navigation keys leave in currentKey; never text.
inline constexpr std::uint8_t trappedKeyMark = '~';
// A typed character the log's code page 437 does not have: text places ring the bell.
inline constexpr std::uint8_t kForeignCharacter = 255;

inline constexpr std::uint8_t kScanShiftTab = 15;
inline constexpr std::uint8_t kScanUp = 72;
inline constexpr std::uint8_t kScanDown = 80;
inline constexpr std::uint8_t kScanLeft = 75;
inline constexpr std::uint8_t kScanRight = 77;
inline constexpr std::uint8_t kScanF1 = 59;

struct KeyCode {
  bool present = false;
  std::uint8_t ch = 0;    // the first character: 0 for NUL-led keys
  std::uint8_t scan = 0;  // the second character of a NUL-led key

  static constexpr KeyCode Char(std::uint8_t c) { return {true, c, 0}; }
  static constexpr KeyCode Scan(std::uint8_t s) { return {true, 0, s}; }

  bool Empty() const { return !present; }
  bool Is(std::uint8_t c) const { return present && ch == c; }
  bool IsScan(std::uint8_t s) const { return present && ch == 0 && scan == s; }
  bool IsDigit() const { return present && ch >= '0' && ch <= '9'; }
  // A character every editor takes as text: 32 to 125, and the code page 437
  // letters and signs 128 to 254. "~" is the trapped-key mark, 127 Backspace.
  bool IsText() const { return present && ((ch >= 32 && ch <= 125) || (ch >= 128 && ch <= 254)); }
  // Shift-Tab or Ctrl-T: one field back.
  bool IsBackTab() const { return IsScan(kScanShiftTab) || Is(kCtrlT); }
  friend bool operator==(const KeyCode&, const KeyCode&) = default;
};

// The marks the day view's F4 and F5 leave in currentKey. Ctrl-D and Ctrl-E
// type the same codes, so a screen acts on them only while it expects them.
inline constexpr KeyCode kF4Mark = KeyCode::Char(4);
inline constexpr KeyCode kF5Mark = KeyCode::Char(5);

}  // namespace lunker
