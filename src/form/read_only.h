#pragma once
// A log opened for reading only: the screens that would change it refuse, all
// in the same words.

#include <string_view>

#include "console/colour_scheme.h"
#include "console/console.h"

namespace lunker {

inline constexpr std::string_view kReadOnlyNotice = "This log can only be read";

// The bell, and the notice alone on row 24 in the status colours. The write position and colours
// are left as they were: it may run from a key trap in the middle of another screen's step.
void RefuseChange(Console& console, const ColourScheme& scheme);

}  // namespace lunker
