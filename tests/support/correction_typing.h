#pragma once
// What a user types while a stored day is corrected or extended, and a check
// that every day's chains stay whole, for the correction, addition and day
// view tests alike.

#include <map>
#include <string>

#include "store/log.h"
#include "support/screen_fixture.h"

namespace lunker {

// The fifteen steps of the general section's walk, from the air temperature
// (0) to the last solunar time (14). Each entry is empty (Enter) unless given:
// text fields are accepted by filling them, else by Enter; the four times
// (11-14) take their keys as given.
void TypeWeatherWalk(ScreenFixture& f, const std::map<int, std::string>& entries = {});

// Every day's detail and remarks chain: each link names a record that is in
// its file and belongs to that day, and the last link is 0. Returns what is
// wrong, or empty.
std::string BrokenChains(Log& log);

}  // namespace lunker
