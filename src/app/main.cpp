// LUNKERLEDGER: a log of fishing days kept in four record files in the current
// directory. main builds the real terminal, runs start-up and the menu, and
// turns a failure of the system into one line on standard error.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "base/system_error.h"
#include "console/console.h"
#include "entry/day_entry.h"
#include "input/session.h"
#include "platform/spool_printer.h"
#include "review/look_up.h"
#include "platform/terminal_device.h"
#include "shell/main_menu.h"
#include "shell/startup.h"
#include "store/file_io.h"
#include "store/log.h"
#include "store/log_files.h"

namespace {

constexpr const char* kProgram = "lunkerledger";

void PrintHelp() {
  std::printf(
      "LUNKERLEDGER %s - a full-screen log of fishing days for an 80 x 25 terminal.\n"
      "\n"
      "Usage: %s            (no arguments)\n"
      "\n"
      "The log lives in the current directory, in four files created empty at\n"
      "the first start: %s (days), %s (catch lines),\n"
      "%s (remarks) and %s (index). Only one copy of the program\n"
      "can use a directory's log at a time.\n"
      "\n"
      "Keys: in the menu, Up and Down or a digit 1-5 move the bar and Enter runs\n"
      "the choice; 5 leaves. In the forms, Enter accepts a field, Shift-Tab or\n"
      "Ctrl-T goes back one, Esc ends the entry from its date field.\n",
      lunker::kProductVersion, kProgram, lunker::kDayFileName, lunker::kDetailFileName,
      lunker::kRemarksFileName, lunker::kIndexFileName);
}

// The program takes no arguments; these two answer without touching the terminal
// or the log. Its first line names the version, so both print the same text.
int HandleArguments(int argc, char** argv) {
  const std::string_view arg = argv[1];
  if (argc == 2 && (arg == "--help" || arg == "--version")) {
    PrintHelp();
    // A text that never arrived (a full disk, a closed pipe) is not a success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      std::fprintf(stderr, "%s: standard output: %s\n", kProgram, std::strerror(errno));
      return 1;
    }
    return 0;
  }
  std::fprintf(stderr, "%s: takes no arguments (the log is in the current directory); see --help\n",
               kProgram);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) return HandleArguments(argc, argv);

  std::optional<lunker::TerminalDevice> terminal;
  try {
    lunker::PosixFileSystem fs;
    lunker::SpoolPrinter printer;
    terminal.emplace();
    lunker::Console console(*terminal);
    std::optional<lunker::Log> log;
    const lunker::ColourScheme scheme = lunker::StartUp(console, fs, log);
    lunker::Session session{console, scheme, *log, printer};

    lunker::MenuActions actions;
    actions.dayEntry = [&session] { lunker::DayEntry(session); };
    actions.lookUp = [&session](int mode) { lunker::LookUp(session, mode); };
    actions.closeFiles = [&log] { log.reset(); };
    lunker::MainMenu(session, actions);
    terminal->Restore();
    return 0;
  } catch (const lunker::SystemError& error) {
    if (terminal) terminal->Restore();
    std::fprintf(stderr, "%s: %s\n", kProgram, error.what());
    return 1;
  } catch (const lunker::InputClosed&) {
    if (terminal) terminal->Restore();
    std::fprintf(stderr, "%s: standard input: the keyboard was closed\n", kProgram);
    return 1;
  }
}
