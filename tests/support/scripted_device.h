#pragma once
// A Device for screen tests: plays a script of key presses, records what the
// screen was asked to do, and makes pauses instant. When the script runs out
// it throws ScriptExhausted, which unwinds the screen under test.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "console/device.h"

namespace lunker {

struct ScriptExhausted {};

namespace keys {
inline KeyPress Char(std::uint8_t c) { return {c, 0, 0}; }
inline constexpr KeyPress kEnter{13, 28, 0};
inline constexpr KeyPress kEsc{27, 1, 0};
inline constexpr KeyPress kBackspace{8, 14, 0};
inline constexpr KeyPress kTab{9, 15, 0};
inline constexpr KeyPress kShiftTab{0, 15, 3};
inline constexpr KeyPress kCtrlT{20, 20, 4};
// The separate cursor block, as a terminal delivers it.
inline constexpr KeyPress kUp{0, 72, 128};
inline constexpr KeyPress kDown{0, 80, 128};
inline constexpr KeyPress kLeft{0, 75, 128};
inline constexpr KeyPress kRight{0, 77, 128};
// The numeric keypad's arrows with Num Lock off.
inline constexpr KeyPress kKeypadUp{0, 72, 0};
inline constexpr KeyPress kKeypadDown{0, 80, 0};
inline constexpr KeyPress kKeypadLeft{0, 75, 0};
inline constexpr KeyPress kKeypadRight{0, 77, 0};
// F1-F10 (n from 1 to 10).
inline KeyPress F(int n) { return {0, static_cast<std::uint8_t>(58 + n), 0}; }
}  // namespace keys

class ScriptedDevice : public Device {
 public:
  void Add(KeyPress press) { script_.push_back(press); }
  // Each character as its own press (no scan code, no shift state).
  void Type(std::string_view text);
  std::size_t KeysLeft() const { return script_.size(); }

  void Present(const ScreenBuffer& cells, const CursorState& cursor) override;
  std::optional<KeyPress> NextKey() override;
  std::optional<KeyPress> PollKey() override;
  void Beep() override { ++beeps; }
  void Tone(int hertz, int milliseconds) override { tones.emplace_back(hertz, milliseconds); }
  void Pause(std::chrono::milliseconds length) override { pauses.push_back(length); }
  bool ColourDisplay() override { return colour; }
  void BeginInterruptible() override {
    if (onInterruptible) onInterruptible(true);
  }
  void EndInterruptible() override {
    if (onInterruptible) onInterruptible(false);
  }

  bool colour = true;
  int beeps = 0;
  std::vector<std::pair<int, int>> tones;
  std::vector<std::chrono::milliseconds> pauses;
  int presents = 0;
  // Told as work that Ctrl-C may cut short begins (true) and ends (false).
  std::function<void(bool)> onInterruptible;
  ScreenBuffer lastFrame;
  CursorState lastCursor;

 private:
  std::deque<KeyPress> script_;
};

}  // namespace lunker
