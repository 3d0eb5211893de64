#pragma once
// The printed report of one day.

#include "input/session.h"
#include "store/records.h"

namespace lunker {

// Prints day through the session's printer; a failure is shown on the screen
// and the program goes on.
void PrintDay(Session& session, const DayRecord& day);

}  // namespace lunker
