#pragma once
// The program's start: open the log, learn the display kind, show the first-run
// welcome and the title, owe the index its sort and draw the permanent heading box.

#include <optional>

#include "base/version.h"
#include "console/colour_scheme.h"
#include "console/console.h"
#include "store/file_io.h"
#include "store/log.h"

namespace lunker {

// Runs the start-up up to the heading box, opening the log into log (the
// current year places two-digit years in their century), and returns the
// colour scheme chosen; the menu arms its own traps next. Failures of the log
// files are not caught here: SystemError reaches main.
ColourScheme StartUp(Console& console, FileSystem& fs, std::optional<Log>& log, int currentYear);
// The same on a log already opened: the welcome shows when it was opened empty.
ColourScheme StartUp(Console& console, Log& log);

// Shown while the log is opened when no day is stored yet. Uses fixed colours:
// the scheme is not chosen at that point.
void WelcomeScreen(Console& console);

// The title, then waits for any key, which is consumed. A log that can only
// be read says so on the footer.
void TitleScreen(Console& console, const ColourScheme& scheme, bool readOnly = false);

// The product name framed on rows 1 to 3, kept there until the exit.
void HeadingBox(Console& console, const ColourScheme& scheme);

}  // namespace lunker
