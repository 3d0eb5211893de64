// LUNKERLEDGER: a log of fishing days kept in four record files in the current
// directory. main builds the real terminal, runs start-up and the menu, and
// turns a failure of the system into one line on standard error.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "base/century.h"
#include "base/input_closed.h"
#include "base/system_error.h"
#include "base/version.h"
#include "console/console.h"
#include "platform/spool_printer.h"
#include "platform/terminal_device.h"
#include "shell/program.h"
#include "store/draft.h"
#include "store/file_io.h"
#include "store/log.h"
#include "store/log_files.h"

namespace {

constexpr const char* kProgram = "lunkerledger";

void PrintHelp() {
  const int year = lunker::CurrentYear();
  std::printf(
      "LUNKERLEDGER %s - a full-screen log of fishing days for an 80 x 25 terminal.\n"
      "\n"
      "Usage: %s [--read-only]\n"
      "\n"
      "The log lives in the current directory, in four files created empty at\n"
      "the first start: %s (days), %s (catch lines),\n"
      "%s (remarks) and %s (index). A directory holding only\n"
      "some of them is refused, naming the missing ones. Only one copy of the\n"
      "program can use a directory's log at a time. A day being typed is kept\n"
      "in %s after every finished field, and offered at the next start if it\n"
      "was not stored. Dates have two-digit years, taken in the hundred years\n"
      "that end ten years after the current one (now %d-%d): for one\n"
      "location, the look-up lists the latest day first by that rule.\n"
      "\n"
      "  --read-only   open the log for reading only: look-ups, the view of a day\n"
      "                and printing work, nothing of the log is created or\n"
      "                written. A log that cannot be written (read-only media,\n"
      "                files you may not write) is opened this way by itself.\n"
      "\n"
      "Keys: in the menu, Up and Down or a digit 1-5 move the bar and Enter runs\n"
      "the choice; 5 leaves. In the forms, Enter accepts a field, Shift-Tab or\n"
      "Ctrl-T goes back one, Esc ends the entry from its date field. In a\n"
      "look-up, any key shows the next option and Enter runs it; in the view of\n"
      "a day, F1 switches corrections on and off, F2 additions, and F3, F4, F5\n"
      "take the general section, the catch line or the remarks shown.\n"
      "\n"
      "The tools, each with --help:\n"
      "  lunkerledger-check    checks a log and repairs it (--repair)\n"
      "  lunkerledger-export   writes the log as CSV or JSON\n"
      "  lunkerledger-import   brings days into a log from CSV or JSON\n"
      "  lunkerledger-stats    tells what the log says across its days\n"
      "  lunkerledger-delete   removes days\n"
      "See also lunkerledger(1).\n",
      lunker::kProductVersion, kProgram, lunker::kDayFileName, lunker::kDetailFileName,
      lunker::kRemarksFileName, lunker::kIndexFileName, lunker::kDraftFileName,
      lunker::FirstWindowYear(year), lunker::LastWindowYear(year));
}

// --help and --version answer without touching the terminal or the log; its
// first line names the version, so both print the same text. Returns the exit
// status when the program is not to run, none when it is (readOnly set).
std::optional<int> HandleArguments(int argc, char** argv, bool& readOnly) {
  if (argc == 1) return std::nullopt;
  const std::string_view arg = argv[1];
  if (argc == 2 && arg == "--read-only") {
    readOnly = true;
    return std::nullopt;
  }
  if (argc == 2 && (arg == "--help" || arg == "--version")) {
    PrintHelp();
    // A text that never arrived (a full disk, a closed pipe) is not a success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      std::fprintf(stderr, "%s: standard output: %s\n", kProgram, std::strerror(errno));
      return 1;
    }
    return 0;
  }
  std::fprintf(stderr,
               "%s: takes no arguments but --read-only (the log is in the current directory); "
               "see --help\n",
               kProgram);
  return 2;
}

// The one way a failure of the system ends the program, called from main's only
// catch: the terminal back first, so that the line is seen on the shell's
// screen, then "lunkerledger: <file>: <reason>" and status 1. Anything else
// thrown is a programmer's error and goes on to std::terminate.
int EndOnFailure(std::optional<lunker::TerminalDevice>& terminal) {
  if (terminal) terminal->Restore();
  try {
    throw;
  } catch (const lunker::SystemError& error) {
    std::fprintf(stderr, "%s: %s\n", kProgram, error.what());
  } catch (const lunker::InputClosed&) {
    std::fprintf(stderr, "%s: standard input: the keyboard was closed\n", kProgram);
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  bool readOnly = false;
  if (const std::optional<int> status = HandleArguments(argc, argv, readOnly)) return *status;
  // A write past the file-size limit (ulimit -f) then fails with EFBIG and ends
  // the program through EndOnFailure instead of killing it on the alternate screen.
  std::signal(SIGXFSZ, SIG_IGN);

  std::optional<lunker::TerminalDevice> terminal;
  try {
    lunker::PosixFileSystem fs;
    // Everything that can refuse the start is done before the terminal is
    // touched: a log in use (or one that cannot be opened) then leaves the
    // user's screen exactly as it was, with one line on standard error.
    lunker::TerminalDevice::RequireTerminal();
    std::optional<lunker::Log> log;
    log.emplace(fs, lunker::CurrentYear(),
                readOnly ? lunker::LogAccess::ReadOnly : lunker::LogAccess::OpenOrCreate);
    lunker::SpoolPrinter printer(lunker::kPrintFileName);
    terminal.emplace();
    lunker::Console console(*terminal);
    lunker::RunProgram(console, log, printer);
    terminal->Restore();
    return 0;
  } catch (...) {
    return EndOnFailure(terminal);
  }
}
