#pragma once
// The hub of the program: five numbered choices with a selection bar moved by
// the Up and Down keys or by typing a choice's number, run with Enter.

#include <functional>

#include "session/session.h"

namespace lunker {

// What the choices run; main fills them so that the shell knows no screen above it.
// An empty action returns at once.
struct MenuActions {
  std::function<void()> dayEntry;        // choice 1
  std::function<void(int mode)> lookUp;  // choices 2, 3 and 4, with the choice as mode
  std::function<void()> closeFiles;      // first step of the exit
};

inline constexpr int kMenuFirstRow = 10;
inline constexpr int kMenuLastRow = 18;
inline constexpr int kMenuTextColumn = 30;

// Arms the menu's traps, draws the menu and runs its key loop. Returns only
// after choice 5 has closed the files and left a cleared white-on-black screen.
void MainMenu(Session& session, const MenuActions& actions);

}  // namespace lunker
