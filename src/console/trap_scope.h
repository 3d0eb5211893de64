#pragma once
// A screen takes the trapped keys it needs through a TrapScope: the traps are
// armed (and for 15-25 given their key) when it starts, and put back exactly
// as they were when it ends, however it ends, so scopes nest.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/device.h"
#include "console/key_code.h"

namespace lunker {

// Traps 1-10 take F1-F10, 11-14 the keypad's arrows, by scan code.
inline constexpr int kTrapF1 = 1;
inline constexpr int kTrapF2 = 2;
inline constexpr int kTrapF3 = 3;
inline constexpr int kTrapF4 = 4;
inline constexpr int kTrapF5 = 5;
inline constexpr int kTrapUp = 11;
inline constexpr int kTrapLeft = 12;
inline constexpr int kTrapRight = 13;
inline constexpr int kTrapDown = 14;
// Traps 15-25 take the key the screen using them defines; each screen names its own.
inline constexpr int kFirstDefinedTrap = 15;
inline constexpr int kLastDefinedTrap = 25;

// The key a trap of 15-25 takes: an exact shift-state byte and a scan code.
struct TrapKeyDefinition {
  std::uint8_t shiftState = 0;
  std::uint8_t scanCode = 0;
};

struct TrapUse {
  int number;
  Console::TrapHandler handler;
  bool on = true;
  // Only for traps 15-25: the key they take; none keeps the key already defined.
  std::optional<TrapKeyDefinition> key{};
};

// The handler most screens give their trapped keys: leave the mark for the
// running screen to act on.
Console::TrapHandler MarkTrappedKey(Console& console);

class TrapScope {
 public:
  TrapScope(Console& console, std::vector<TrapUse> uses);
  ~TrapScope();
  TrapScope(const TrapScope&) = delete;
  TrapScope& operator=(const TrapScope&) = delete;

 private:
  Console& console_;
  std::vector<std::pair<int, Console::TrapKey>> saved_;
};

}  // namespace lunker
