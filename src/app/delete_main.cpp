// lunkerledger-delete: takes days out of a log (the current directory, or the
// one given), by number or by a condition, and sets them beside the log in the
// export's CSV, so that lunkerledger-import can put them back.

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/century.h"
#include "base/system_error.h"
#include "base/text.h"
#include "base/version.h"
#include "store/file_io.h"
#include "store/log_files.h"
#include "store/log_rewrite.h"
#include "store/output_guard.h"
#include "tools/common/command_line.h"
#include "tools/delete/delete.h"
#include "tools/query/expression.h"

namespace {

constexpr const char* kProgram = "lunkerledger-delete";

void PrintHelp() {
  std::printf(
      "%s (LUNKERLEDGER %s) - deletes days from a log.\n"
      "\n"
      "Usage: %s [--dry-run] [--yes] DAY... [DIRECTORY]\n"
      "       %s [--dry-run] [--yes] --where EXPR [DIRECTORY]\n"
      "\n"
      "Deletes from the log in DIRECTORY (the current one by default) the days\n"
      "numbered DAY (their record numbers, as the export's \"day\" column gives\n"
      "them) or the days EXPR holds for: a day with catch lines when EXPR holds\n"
      "for one of them, a day without when it holds for the day, as the\n"
      "statistics' --where keeps days (see lunkerledger-stats --help for the\n"
      "fields and the operators). An argument of digits alone is a day number;\n"
      "name a directory of digits as ./2024.\n"
      "\n"
      "It lists the days (number, date, location, fish caught) and asks once,\n"
      "\"Delete 3 days? y/N\"; only y or yes deletes them. Then the log is written\n"
      "anew without them: the days, catch lines and remarks left are renumbered\n"
      "in their stored order, their fields byte for byte as before, and records\n"
      "no day reaches are left out. The deleted days go beside the log in the\n"
      "export's CSV, LUNKLDG.deleted-YYYYMMDD-HHMMSS.csv; lunkerledger-import\n"
      "of that file puts them back.\n"
      "\n"
      "  --dry-run  list the days and write nothing\n"
      "  --yes      delete without asking (for scripts: without a terminal and\n"
      "             without --yes nothing is deleted)\n"
      "  --where EXPR   the days to delete, by condition\n"
      "  --help, --version   this text\n"
      "\n"
      "The log is locked while it is rewritten, like the program locks it. A cut\n"
      "at any moment (a crash, a power failure) leaves the old log or the new one,\n"
      "whole, and the next open of the log by the program or any tool completes or\n"
      "throws away what the cut left; a failed write leaves the old log as it was.\n"
      "A damaged log is refused: mend it first with lunkerledger-check --repair.\n"
      "\n"
      "Exit status: 0 deleted (or listed, with --dry-run), 1 not confirmed, 2\n"
      "nothing deleted: a day that is not there, a condition no day meets, a log\n"
      "in use, damaged or that cannot be written, no terminal to ask on.\n",
      kProgram, lunker::kProductVersion, kProgram, kProgram);
}

// Filled by Parse. Unless help is set, a successful Parse leaves exactly one of days and where
// filled: where is null when day numbers were given, and days is empty when a condition was. A
// missing directory stands for the current one.
struct Arguments {
  bool help = false, dryRun = false, yes = false;
  std::vector<std::int32_t> days;
  std::unique_ptr<lunker::Condition> where;
  std::optional<std::string> directory;
};

// Decides between a day number and a directory: "12" is a number, while "./2024", "-3" and the
// empty string aren't.
bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Reads argv into arguments; on refusal, why, for "<tool>: <why>".
std::optional<std::string> Parse(int argc, char** argv, Arguments& arguments) {
  static constexpr lunker::OptionSpec kOptions[] = {{"--dry-run"}, {"--yes"}, {"--where", true}};
  const auto option = [&](const lunker::OptionSpec& spec,
                          const std::string& value) -> std::optional<std::string> {
    if (spec.name == "--dry-run") {
      arguments.dryRun = true;
    } else if (spec.name == "--yes") {
      arguments.yes = true;
    } else {
      // A second condition is refused and not allowed to replace the first, which would delete
      // other days than the command line seems to say.
      if (arguments.where) return std::string("--where once at most; join conditions with and");
      try {
        // The parser reports a bad expression by throwing. It is turned into a refusal here, with
        // the column, so that it takes the same way out as the other command line errors.
        arguments.where = lunker::ParseCondition(value);
      } catch (const lunker::ExpressionError& error) {
        return "--where: column " + std::to_string(error.column()) + ": " + error.what();
      }
    }
    return std::nullopt;
  };
  const auto operand = [&](const std::string& arg) -> std::optional<std::string> {
    if (AllDigits(arg)) {
      // Ten digits or more become 0 and are refused below, before stol sees them. Nine digits give
      // at most 999999999, which fits the 32 bits of a day number, so neither stol nor the cast
      // can overflow: "2147483648" has ten digits and is refused.
      const long n = arg.size() > 9 ? 0 : std::stol(arg);
      if (n < 1)
        return "no day " + arg + " (days are numbered from 1)" + std::string(lunker::kSeeHelp);
      // The numbers are kept in the order given, repeats included. Whether the log has such a day
      // isn't known yet, as it is opened only later.
      arguments.days.push_back(static_cast<std::int32_t>(n));
      return std::nullopt;
    }
    if (arguments.directory) return "takes one directory at most" + std::string(lunker::kSeeHelp);
    arguments.directory = arg;
    return std::nullopt;
  };
  if (auto refused =
          lunker::ReadCommandLine(argc, argv, {kOptions, option, operand}, arguments.help))
    return refused;
  // Help ends the parsing before the checks below, otherwise --help alone would be refused for
  // naming no days.
  if (arguments.help) return std::nullopt;
  // Together with the next check this leaves just one way of choosing the days, which main relies
  // on when it tests where alone.
  if (arguments.where && !arguments.days.empty())
    return "give day numbers or --where, not both" + std::string(lunker::kSeeHelp);
  if (!arguments.where && arguments.days.empty())
    return "name the days to delete: their numbers, or --where" + std::string(lunker::kSeeHelp);
  return std::nullopt;
}

// Asks on the terminal; true for y or yes.
bool Confirmed(std::size_t count) {
  // On the terminal, even when the list goes to a file.
  std::FILE* out = ::isatty(STDOUT_FILENO) ? stdout : stderr;
  // The list may still be in the buffer of standard output while the question goes to standard
  // error; the flush keeps the list ahead of the question.
  std::fflush(stdout);
  std::fprintf(out, "Delete %zu %s? y/N ", count, count == 1 ? "day" : "days");
  std::fflush(out);
  std::string answer;
  // End of input counts as no. The newline ends the line the question left open.
  if (!std::getline(std::cin, answer)) {
    std::fprintf(out, "\n");
    return false;
  }
  while (!answer.empty() && (answer.back() == '\r' || answer.back() == ' ')) answer.pop_back();
  // Only these five spellings delete. Trailing blanks and carriage returns are gone by now, so "y
  // " passes, but " y" and "yES" don't, and an empty answer is a no.
  return answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes" || answer == "YES";
}

// Returns the status 2 so that a caller can report and leave in one statement. The flush puts what
// was already printed before the message.
int Fail(const std::string& why) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s\n", kProgram, lunker::VisibleText(why).c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = lunker::PrintVersion(argc, argv, kProgram)) return *status;
  Arguments arguments;
  if (auto refused = Parse(argc, argv, arguments)) {
    return lunker::RefuseCommandLine(kProgram, *refused);
  }
  if (arguments.help) {
    PrintHelp();
    return lunker::WriteStandardOutput(kProgram, "") ? 0 : 1;
  }
  // With the error code is_directory doesn't throw; a path that can't be looked at is reported as
  // no directory.
  std::error_code ignored;
  if (arguments.directory && !std::filesystem::is_directory(*arguments.directory, ignored)) {
    return Fail(lunker::VisibleText(*arguments.directory) + ": no such directory");
  }
  // The list sent into the log would damage what the rewrite copies.
  if (const auto owned = lunker::LogFileOpenAs(arguments.directory.value_or("."), STDOUT_FILENO)) {
    return Fail("standard output is the log's " + *owned + "; nothing deleted");
  }
  // Standard input is the one tested because Confirmed reads the answer from it. A dry run asks
  // nothing and needs no terminal. Testing here stops a script before the log is even opened.
  if (!arguments.dryRun && !arguments.yes && !::isatty(STDIN_FILENO)) {
    return Fail("no terminal to ask on: give --yes to delete without asking");
  }

  // A file-size limit then fails the write with EFBIG and the new files are
  // thrown away, instead of the signal ending the deletion half-way.
  std::signal(SIGXFSZ, SIG_IGN);
  // Taken once and passed to both the choice of the days and their deletion, so a run across New
  // Year works with one year throughout.
  const int year = lunker::CurrentYear();
  // Declared outside the try block because the last handler still needs it, after log has been
  // destroyed on the way out.
  lunker::PosixFileSystem fs(arguments.directory.value_or("."));
  try {
    // A dry run writes nothing, not even what settles a rewrite cut short.
    lunker::LogFiles log = lunker::LogFiles::OpenExisting(
        fs, arguments.dryRun ? lunker::LogAccess::ReadOnly : lunker::LogAccess::Repair);
    const std::string note = lunker::RewriteNote(log.rewriteState());
    // Goes to standard error, so that standard output carries only the list and the closing
    // message.
    if (!note.empty()) std::fprintf(stderr, "%s: %s\n", kProgram, note.c_str());
    // Parse has made sure that days is filled when where is null, so testing where is enough.
    const std::vector<lunker::DayToDelete> days =
        arguments.where ? lunker::DaysWhere(log, *arguments.where, year)
                        : lunker::DaysNumbered(log, arguments.days, year);
    std::string listing;
    for (const std::string& line : lunker::DayListing(days)) listing += line + "\n";
    // The list has to get out before anything is deleted, with --yes as well: if it can't be
    // written, the run ends here with the log's days untouched.
    if (!lunker::WriteStandardOutput(kProgram, listing)) return 2;
    const std::string count = std::to_string(days.size()) + (days.size() == 1 ? " day" : " days");
    if (arguments.dryRun) {
      return lunker::WriteStandardOutput(kProgram, count + " would be deleted; nothing written\n")
                 ? 0
                 : 2;
    }
    // With --yes the right side isn't evaluated, so no question is printed and standard input
    // isn't read. A no gives 1, apart from the 2 of the failures.
    if (!arguments.yes && !Confirmed(days.size())) {
      lunker::WriteStandardOutput(kProgram, "Nothing deleted.\n");
      return 1;
    }
    // Named only once the deletion is confirmed, so the time in the name is that of the deletion
    // and not of the start of the program.
    const std::string fileName = lunker::DeletedDaysFileName(fs, std::time(nullptr));
    // The log is moved into the call and mustn't be used after it; what is reported below comes
    // from outcome and from the count made earlier.
    const lunker::DeletionOutcome outcome =
        lunker::DeleteDays(fs, std::move(log), days, fileName, year);
    // These lines are reported beside the CSV's name and don't change the exit status, since the
    // deletion has been made by then.
    for (const std::string& line : outcome.notKept) {
      std::fprintf(stderr, "%s: %s: %s\n", kProgram, fileName.c_str(), line.c_str());
    }
    const lunker::RewriteOutcome& left = outcome.rewrite;
    const std::string summary = "Deleted " + count + "; they are in " + fileName +
                                " (lunkerledger-import " + fileName +
                                " puts them back).\nThe log holds " + std::to_string(left.days) +
                                " days, " + std::to_string(left.details) + " detail records, " +
                                std::to_string(left.remarks) + " remarks records.\n";
    return lunker::WriteStandardOutput(kProgram, summary) ? 0 : 2;
  } catch (const lunker::DeletionRefused& refused) {
    return Fail(std::string(refused.what()) + "; nothing deleted");
  } catch (const lunker::DamagedLog& damage) {
    return Fail(std::string("the log is damaged (") + damage.what() +
                "); nothing deleted: mend it first with lunkerledger-check --repair");
  } catch (const lunker::RewriteRefused& refused) {
    return Fail(std::string(refused.what()) + "; nothing deleted");
  } catch (const lunker::SystemError& error) {
    // A failure after the commit leaves the deletion made; the next open
    // of the log makes the renames it kept from being made.
    bool committed = false;
    try {
      // A null result means that the record isn't there, so the old log still stands. A record
      // that can be opened means the rewrite was committed before the error came, and the message
      // must not say that nothing was deleted.
      committed = fs.OpenExisting(lunker::kRewriteRecordName, false) != nullptr;
    } catch (const lunker::SystemError&) {
    }
    return Fail(std::string(error.what()) +
                (committed ? "; the deletion is committed, and the next use of the log completes it"
                           : "; nothing deleted"));
  }
}
