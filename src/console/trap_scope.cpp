/*
 * Lends traps to a screen for the life of a TrapScope, by saving each table entry, changing it and
 * restoring it in the destructor.
 */
#include "console/trap_scope.h"

#include <cassert>
#include <utility>

namespace lunker {

Console::TrapHandler MarkTrappedKey(Console& console) {
  // Holds the console by reference, so the handler must not be run after the console is gone.
  return [&console] { console.currentKey = KeyCode::Char(trappedKeyMark); };
}

TrapScope::TrapScope(Console& console, std::vector<TrapUse> uses) : console_(console) {
  saved_.reserve(uses.size());
  for (TrapUse& use : uses) {
    assert(use.number >= 1 && use.number <= Console::kTrapCount);
    // Saved before the calls below change the handler, the key or the on state.
    saved_.emplace_back(use.number, console_.SaveTrap(use.number));
    if (use.key) console_.DefineTrap(use.number, use.key->shiftState, use.key->scanCode);
    console_.ArmTrap(use.number, std::move(use.handler));
    if (use.on) {
      console_.TrapOn(use.number);
    } else {
      console_.TrapOff(use.number);
    }
  }
}

TrapScope::~TrapScope() {
  // Backwards, so a trap named twice ends as it was before the first.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    console_.RestoreTrap(it->first, std::move(it->second));
  }
}

}  // namespace lunker
