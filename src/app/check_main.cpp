// lunkerledger-check: finds damage in a log (the current directory, or the one
// given) without changing it, and with --repair mends what can be mended.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/system_error.h"
#include "base/text.h"
#include "base/version.h"
#include "store/file_io.h"
#include "store/log_files.h"
#include "store/output_guard.h"
#include "tools/check/check.h"
#include "tools/common/command_line.h"

namespace {

constexpr const char* kProgram = "lunkerledger-check";

void PrintHelp() {
  std::printf(
      "%s (LUNKERLEDGER %s) - checks a log of fishing days.\n"
      "\n"
      "Usage: %s [--repair] [DIRECTORY]\n"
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
      "  --help, --version   this text\n"
      "\n"
      "The log is locked while it is read, like the program locks it: a log in use\n"
      "is not read. Nothing is created: a directory without all four log files is\n"
      "refused.\n"
      "\n"
      "Exit status: 0 the log is sound (after --repair: it is sound now), 1 it is\n"
      "damaged (after --repair: damage is left that could not be mended), 2 the log\n"
      "could not be read or written, or is in use.\n",
      kProgram, lunker::kProductVersion, kProgram, lunker::kIndexBackupName);
}

bool Flushed() {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  std::fprintf(stderr, "%s: standard output: %s\n", kProgram, std::strerror(errno));
  return false;
}

void PrintLines(const std::vector<std::string>& lines, const char* prefix = "") {
  for (const std::string& line : lines) std::printf("%s%s\n", prefix, line.c_str());
}

int Refuse(const std::string& why) { return lunker::RefuseCommandLine(kProgram, why); }

}  // namespace

int main(int argc, char** argv) {
  const lunker::ToolArguments arguments = lunker::ParseToolArguments(argc, argv, "--repair");
  if (arguments.refused) return Refuse(*arguments.refused);
  if (arguments.help) {
    PrintHelp();
    return Flushed() ? 0 : 1;
  }
  const std::optional<std::string>& directory = arguments.directory;
  if (arguments.noSuchDirectory) {
    std::fprintf(stderr, "%s: %s: no such directory\n", kProgram,
                 lunker::VisibleText(*directory).c_str());
    return 2;
  }
  const bool repair = arguments.option;
  if (const auto owned = lunker::LogFileOpenAs(directory.value_or("."), STDOUT_FILENO)) {
    std::fprintf(stderr, "%s: standard output is the log's %s; nothing written\n", kProgram,
                 owned->c_str());
    return 2;
  }

  try {
    lunker::PosixFileSystem fs(directory.value_or("."));
    std::optional<lunker::LogFiles> log;
    log.emplace(lunker::LogFiles::OpenExisting(
        fs, repair ? lunker::LogAccess::Repair : lunker::LogAccess::ReadOnly));
    lunker::CheckResult result = lunker::CheckLog(*log);
    PrintLines(result.problems);
    PrintLines(result.notes);
    if (const auto note = lunker::DraftNote(fs, *log)) std::printf("%s\n", note->c_str());
    std::printf("%s\n", result.Summary(*log).c_str());
    if (repair && (!result.sound() || result.interruptedDay != 0)) {
      PrintLines(lunker::RepairLog(fs, *log, result), "repaired: ");
      // Read again from the files themselves, not from what the repair meant to do.
      log.reset();
      log.emplace(lunker::LogFiles::OpenExisting(fs, lunker::LogAccess::ReadOnly));
      result = lunker::CheckLog(*log);
      PrintLines(result.problems, "still: ");
      std::printf("after the repair: %s\n", result.Summary(*log).c_str());
    }
    if (!Flushed()) return 2;
    return result.sound() ? 0 : 1;
  } catch (const lunker::SystemError& error) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", kProgram, lunker::VisibleText(error.what()).c_str());
    return 2;
  }
}
