// lunkerledger-check: finds damage in a log (the current directory, or the one
// given) without changing it, with --repair mends what can be mended, and
// with --compact rewrites a sound log without its dead space.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "base/system_error.h"
#include "base/text.h"
#include "base/version.h"
#include "store/file_io.h"
#include "store/log_files.h"
#include "store/log_rewrite.h"
#include "tools/check/check.h"
#include "tools/common/command_line.h"

namespace {

// The name starts every message this tool sends to standard error and fills the usage text, so
// both change together here.
constexpr const char* kProgram = "lunkerledger-check";

// The text holds four %s, filled in order by the program name, the product version, the program
// name again and the name of the index backup. Adding or moving a %s means changing the argument
// list in the same place.
void PrintHelp() {
  std::printf(
      "%s (LUNKERLEDGER %s) - checks a log of fishing days.\n"
      "\n"
      "Usage: %s [--repair | --compact] [DIRECTORY]\n"
      "\n"
      "Reads the log in DIRECTORY (the current one by default) without changing it\n"
      "and reports, one line each with its record number: partial trailing records;\n"
      "index entries naming a day outside the day file; days without an index entry\n"
      "or with more than one; index entries whose location, year or month differ\n"
      "from their day's; chain links outside their file; chains that lead back into\n"
      "themselves; detail and remarks records reached from two days or from a day\n"
      "other than the one they name. Records no chain reaches are dead space: they\n"
      "are counted in one line and are no damage. Nor are the last days stored\n"
      "whole whose index entries a stop kept from being written: the next start of\n"
      "the program writes those entries, and so does --repair.\n"
      "\n"
      "  --repair   mend the log: the index file is written anew from the day file\n"
      "             (one entry per day, in day order; the old one is kept as\n"
      "             %s), chains are cut at their first bad link, a record\n"
      "             reached from two days stays with the day it names (or else\n"
      "             the first), a record's day is set to the day that reaches it,\n"
      "             and partial trailing records are cut off. Every write is\n"
      "             synced; a sound log is left byte for byte as it was.\n"
      "  --compact  write a sound log anew without its dead space (the records\n"
      "             no chain reaches that a store cut short leaves), the same\n"
      "             rewrite as lunkerledger-delete's with no day deleted: the\n"
      "             records kept in their order, renumbered, every field as it\n"
      "             was; a cut at any moment leaves the old log or the new one.\n"
      "             A damaged log is refused: --repair it first.\n"
      "  --help, --version   this text\n"
      "\n"
      "The log is locked while it is read, like the program locks it: a log in use\n"
      "is not read. Nothing is created: a directory without all four log files is\n"
      "refused. A rewrite of the log cut short (by lunkerledger-delete or\n"
      "--compact) is no damage: it is said in a line, and the next open that may\n"
      "write completes it or throws it away.\n"
      "\n"
      "Exit status: 0 the log is sound (after --repair: it is sound now), 1 it is\n"
      "damaged (after --repair: damage is left that could not be mended; with\n"
      "--compact: nothing compacted), 2 the log could not be read or written, or is\n"
      "in use.\n",
      kProgram, lunker::kProductVersion, kProgram, lunker::kIndexBackupName);
}

// printf succeeds once its text is in the buffer, so a full disk may show only at the flush.
// ferror is asked as well because it stays set after an earlier failed write, even when the last
// flush itself succeeds.
bool Flushed() {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  std::fprintf(stderr, "%s: standard output: %s\n", kProgram, std::strerror(errno));
  return false;
}

// Each line is an argument of the format and not the format itself, so a percent sign in a
// problem's text prints as it is. The prefix tells apart what was found at first (none), what was
// mended and what is left.
void PrintLines(const std::vector<std::string>& lines, const char* prefix = "") {
  for (const std::string& line : lines) std::printf("%s%s\n", prefix, line.c_str());
}

int Refuse(const std::string& why) { return lunker::RefuseCommandLine(kProgram, why); }

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = lunker::PrintVersion(argc, argv, kProgram)) return *status;
  std::optional<std::string> directoryGiven;
  bool repair = false, compact = false, help = false;
  static constexpr lunker::OptionSpec kOptions[] = {{"--repair"}, {"--compact"}};
  // Returns nothing to go on, or the reason for refusing. The conditional picks one of the two
  // flags and the assignment sets it. Every name but --repair sets compact, which holds only while
  // kOptions lists these two; a third option needs its own branch here.
  const auto option = [&](const lunker::OptionSpec& spec,
                          const std::string&) -> std::optional<std::string> {
    (spec.name == "--repair" ? repair : compact) = true;
    // Tested after each option is set, so the order given doesn't matter: with "--compact
    // --repair" the second one finds both flags true. The same option given twice passes.
    if (repair && compact) return "--repair or --compact, not both" + std::string(lunker::kSeeHelp);
    return std::nullopt;
  };
  // The first operand becomes the directory and a second one is refused, so a stray word can't
  // silently replace the log that was meant.
  const auto operand = [&](const std::string& arg) -> std::optional<std::string> {
    if (directoryGiven) return "takes one directory at most" + std::string(lunker::kSeeHelp);
    directoryGiven = arg;
    return std::nullopt;
  };
  if (auto refused = lunker::ReadCommandLine(argc, argv, {kOptions, option, operand}, help))
    return Refuse(*refused);
  if (help) {
    PrintHelp();
    return Flushed() ? 0 : 1;
  }
  lunker::ToolArguments arguments;
  arguments.directory = directoryGiven;
  std::error_code notThere;
  // Without an operand the left side is false and the current directory is taken as it is. The
  // overload with an error code doesn't throw, so a path that can't be examined counts as not
  // there and ends below with status 2.
  arguments.noSuchDirectory =
      directoryGiven && !std::filesystem::is_directory(*directoryGiven, notThere);
  const std::optional<std::string>& directory = arguments.directory;
  if (arguments.noSuchDirectory) {
    std::fprintf(stderr, "%s: %s: no such directory\n", kProgram,
                 lunker::VisibleText(*directory).c_str());
    return 2;
  }
  // This comes before the log is opened and before the first finding is printed, since output
  // redirected into one of the log's own files would change what is being checked.
  if (lunker::StandardOutputIntoLog(kProgram, directory.value_or("."))) return 2;

  try {
    lunker::PosixFileSystem fs(directory.value_or("."));
    // Optional, so that the log can be closed and opened again on the same fs after a repair or a
    // compaction.
    std::optional<lunker::LogFiles> log;
    // Only the two modes that write ask for Repair access; a plain check opens the log ReadOnly.
    log.emplace(lunker::LogFiles::OpenExisting(
        fs, repair || compact ? lunker::LogAccess::Repair : lunker::LogAccess::ReadOnly));
    const std::string rewrite = lunker::RewriteNote(log->rewriteState());
    if (!rewrite.empty()) std::printf("%s\n", rewrite.c_str());
    lunker::CheckResult result = lunker::CheckLog(*log);
    PrintLines(result.problems);
    PrintLines(result.notes);
    if (const auto note = lunker::DraftNote(fs, *log)) std::printf("%s\n", note->c_str());
    std::printf("%s\n", result.Summary(*log).c_str());
    // A sound log still goes in when interruptedDay is set, because its missing index entries are
    // to be written. A log that is sound with interruptedDay at 0 skips the block and nothing is
    // written to it.
    if (repair && (!result.sound() || result.interruptedDay != 0)) {
      PrintLines(lunker::RepairLog(fs, *log, result), "repaired: ");
      // Read again from the files themselves, not from what the repair meant to do.
      log.reset();
      // The argument of emplace is evaluated before the old value is destroyed. Without the reset
      // above, the old LogFiles would still be open while the new one is being opened.
      log.emplace(lunker::LogFiles::OpenExisting(fs, lunker::LogAccess::ReadOnly));
      // Overwrites the first result, so the exit status at the end tells of the log as the repair
      // left it and not as it was found.
      result = lunker::CheckLog(*log);
      PrintLines(result.problems, "still: ");
      std::printf("after the repair: %s\n", result.Summary(*log).c_str());
    }
    if (compact) {
      // The option reader refuses --repair with --compact, so this is still the result of the
      // first check, and its problems are already printed.
      if (!result.sound()) {
        // Standard output is buffered and standard error isn't, so the findings are pushed out
        // first to stand before this message when both go to the same place.
        std::fflush(stdout);
        std::fprintf(stderr, "%s: the log is damaged; nothing compacted: --repair it first\n",
                     kProgram);
        return 1;
      }
      // The log is handed over by move and mustn't be used afterwards; the reset below drops what
      // is left of it before the files are opened anew. The default plan names no day to leave
      // out.
      const lunker::RewriteOutcome compacted =
          lunker::RewriteLog(fs, std::move(*log), lunker::RewritePlan{});
      log.reset();
      std::printf("compacted: %lld detail and %lld remarks records no day reached left out\n",
                  static_cast<long long>(compacted.deadDetails),
                  static_cast<long long>(compacted.deadRemarks));
      log.emplace(lunker::LogFiles::OpenExisting(fs, lunker::LogAccess::ReadOnly));
      result = lunker::CheckLog(*log);
      PrintLines(result.problems, "still: ");
      std::printf("after compacting: %s\n", result.Summary(*log).c_str());
    }
    // A report that couldn't be written mustn't end in status 0, so this is asked before the
    // result is.
    if (!Flushed()) return 2;
    return result.sound() ? 0 : 1;
  } catch (const lunker::RewriteRefused& refused) {
    // A refusal gives 1, like a damaged log, whereas the system errors below give 2, so that a
    // script can tell them apart.
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s; nothing compacted\n", kProgram, refused.what());
    return 1;
  } catch (const lunker::SystemError& error) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", kProgram, lunker::VisibleText(error.what()).c_str());
    return 2;
  }
}
