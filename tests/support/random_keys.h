#pragma once
// Random key presses weighted to get somewhere on the screens: mostly text,
// digits and Enter, the menu's choices, F1-F10, arrows, Esc, the keys that go
// back a field, a few whole answers ("END", "N"), and now and then the presses
// a terminal's escape sequence gives when it arrives cut in two.

#include <random>
#include <vector>

#include "console/device.h"

namespace lunker {

std::vector<KeyPress> RandomKeys(std::mt19937& random, std::size_t count);

}  // namespace lunker
