#pragma once
// The whole program on a console: start-up, the main menu and the screens
// behind it, and the exit. main runs it on the real terminal; the tests run it
// on a scripted keyboard and a fault-injecting file system.

#include <optional>

#include "console/console.h"
#include "console/printer.h"
#include "store/file_io.h"
#include "store/log.h"

namespace lunker {

// Returns when the user leaves through the menu, with the log closed. The
// current year places two-digit years in their century.
// Failures of the files or the keyboard are thrown (SystemError, InputClosed).
void RunProgram(Console& console, FileSystem& fs, Printer& printer, int currentYear);
// The same on a log already opened (main opens it before the terminal is
// touched, so that a log in use is refused without a byte on the screen).
void RunProgram(Console& console, std::optional<Log>& log, Printer& printer);

}  // namespace lunker
