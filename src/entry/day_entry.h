#pragma once
// Main menu choice 1: the screen on which a new fishing day is keyed in and stored.

#include "session/session.h"

namespace lunker {

// Returns when the user leaves (Esc in the date, or anything but "Y" at "MORE Y/N").
void DayEntry(Session& session);

}  // namespace lunker
