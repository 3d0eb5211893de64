#pragma once
// The machine behind the console: a screen to present cells on, a keyboard, a
// speaker and a clock. TerminalDevice is the real one; tests use ScriptedDevice.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

namespace lunker {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

struct Cell {
  std::uint8_t ch = ' ';  // code page 437
  std::uint8_t fg = 7;    // 0-15
  std::uint8_t bg = 0;    // 0-7
  bool blink = false;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct ScreenBuffer {
  std::array<Cell, kScreenRows * kScreenColumns> cells{};
  // Rows and columns count from 1.
  Cell& at(int row, int column) { return cells[(row - 1) * kScreenColumns + (column - 1)]; }
  const Cell& at(int row, int column) const {
    return cells[(row - 1) * kScreenColumns + (column - 1)];
  }
  friend bool operator==(const ScreenBuffer&, const ScreenBuffer&) = default;
};

struct CursorState {
  bool visible = false;
  int row = 1, column = 1;
  int startLine = 6, stopLine = 7;
  friend bool operator==(const CursorState&, const CursorState&) = default;
};

// Shift-state bits of a key press.
inline constexpr std::uint8_t kShiftBoth = 3;
inline constexpr std::uint8_t kShiftCtrl = 4;
inline constexpr std::uint8_t kShiftAlt = 8;
inline constexpr std::uint8_t kShiftNumLock = 32;
inline constexpr std::uint8_t kShiftCapsLock = 64;
inline constexpr std::uint8_t kShiftCursorBlock = 128;

// What a PC keyboard reports for one press: a character (1-255) or none (0),
// the scan code, and the shift-state byte at the moment of the press.
struct KeyPress {
  std::uint8_t ch = 0;
  std::uint8_t scan = 0;
  std::uint8_t shift = 0;
  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

class Device {
 public:
  virtual ~Device() = default;
  virtual void Present(const ScreenBuffer& cells, const CursorState& cursor) = 0;
  // Blocks until a key arrives; never spins. nullopt: the keyboard is gone for good.
  virtual std::optional<KeyPress> NextKey() = 0;
  // A key already waiting, or nullopt at once.
  virtual std::optional<KeyPress> PollKey() = 0;
  virtual void Beep() = 0;
  virtual void Tone(int hertz, int milliseconds) = 0;
  // Waits in real time; keys typed meanwhile stay queued.
  virtual void Pause(std::chrono::milliseconds length) = 0;
  // The display test: can this display show colour?
  virtual bool ColourDisplay() = 0;
  // Between these, a signal that ends the program ends it at once rather than
  // at the next key read: the work in between keeps nothing that a cut could spoil.
  virtual void BeginInterruptible() {}
  virtual void EndInterruptible() {}
};

// Marks a stretch of long work that writes nothing, such as sorting the index
// in memory, as one that Ctrl-C or a closed terminal may cut off.
class InterruptibleWork {
 public:
  explicit InterruptibleWork(Device& device) : device_(device) { device_.BeginInterruptible(); }
  ~InterruptibleWork() { device_.EndInterruptible(); }
  InterruptibleWork(const InterruptibleWork&) = delete;
  InterruptibleWork& operator=(const InterruptibleWork&) = delete;

 private:
  Device& device_;
};

}  // namespace lunker
