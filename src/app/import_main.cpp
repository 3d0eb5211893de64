// lunkerledger-import: brings the days of a CSV or JSON file, as the export
// writes them, into a log (the current directory, or the one given).

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "base/century.h"
#include "base/system_error.h"
#include "base/version.h"
#include "store/file_io.h"
#include "store/location_index.h"
#include "store/log.h"
#include "store/log_files.h"
#include "tools/command_line.h"
#include "tools/day_collector.h"
#include "tools/import.h"
#include "tools/progress.h"

namespace {

constexpr const char* kProgram = "lunkerledger-import";

void PrintHelp() {
  std::printf(
      "%s (LUNKERLEDGER %s) - brings days into a log from CSV or JSON.\n"
      "\n"
      "Usage: %s [--json] [--dry-run] FILE|- [DIRECTORY]\n"
      "\n"
      "Reads FILE (standard input for -) in the form lunkerledger-export writes it\n"
      "and adds each of its days at the end of the log in DIRECTORY (the current\n"
      "one by default), with its catch lines and remarks. A directory without a\n"
      "log gets a new one; one holding only some of the log's four files is\n"
      "refused.\n"
      "\n"
      "  (default)  CSV: a header row naming the columns in any order (a missing\n"
      "             column is empty, an unknown one is refused), one row per catch\n"
      "             line carrying its day's fields; the rows of a day are a run\n"
      "             with the same \"day\" number, and a row without one is a day\n"
      "             of its own. The remarks lines are one field, split at line feeds.\n"
      "  --json     the export's JSON document: an array of days, each with its\n"
      "             \"lines\" and its \"remarks\".\n"
      "  --dry-run  check everything and report, but write nothing\n"
      "  --help, --version   this text\n"
      "\n"
      "Every value is checked against its field before anything is written: text\n"
      "no longer than its field and in code page 437, dates YYYY-MM-DD (a year the\n"
      "log's two digits give back: the hundred years up to ten after this one),\n"
      "times HH:MM on the 24-hour clock, numbers within 16 bits, the barometer in\n"
      "inches with at most two decimals, a tendency +, - or empty; a location is\n"
      "kept in capitals, as the program keeps it. Each fault is reported as\n"
      "FILE:LINE: field: reason (up to a hundred), and then nothing is written.\n"
      "The days go in all together: a failed write or a power cut leaves either\n"
      "none of them or all of them, and the old days as they were.\n"
      "\n"
      "Exit status: 0 imported (or checked, with --dry-run), 1 faults in the file,\n"
      "no room for its days or only part of a log in the directory (nothing\n"
      "written), 2 the file or the log could not be read or written, or the log\n"
      "is in use.\n",
      kProgram, lunker::kProductVersion, kProgram);
}

int Refuse(const std::string& why) { return lunker::RefuseCommandLine(kProgram, why); }

struct ImportArguments {
  bool help = false, json = false, dryRun = false;
  std::optional<std::string> file, directory;
  std::optional<std::string> refused;
};

ImportArguments ParseArguments(int argc, char** argv) {
  ImportArguments parsed;
  bool options = true;
  for (int k = 1; k < argc; ++k) {
    const std::string_view arg = argv[k];
    if (options && (arg == "--help" || arg == "--version")) {
      if (argc != 2) parsed.refused = std::string(arg) + " takes nothing else";
      parsed.help = argc == 2;
      return parsed;
    }
    if (options && arg == "--") {
      options = false;
    } else if (options && arg == "--json") {
      parsed.json = true;
    } else if (options && arg == "--dry-run") {
      parsed.dryRun = true;
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      parsed.refused = "unknown option " + std::string(arg);
      return parsed;
    } else if (!parsed.file) {
      parsed.file = std::string(arg);
    } else if (!parsed.directory) {
      parsed.directory = std::string(arg);
    } else {
      parsed.refused = "takes one file and one directory at most";
      return parsed;
    }
  }
  if (!parsed.help && !parsed.file)
    parsed.refused = "names no file to import (- for standard input)";
  return parsed;
}

// A file read through its descriptor, so that a failing read is told apart
// from the end of the file instead of passing for it.
class FileBuffer : public std::streambuf {
 public:
  explicit FileBuffer(int fd) : fd_(fd) {}
  int error() const { return error_; }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    for (;;) {
      const ssize_t got = ::read(fd_, buffer_, sizeof buffer_);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) error_ = errno;
      if (got <= 0) return traits_type::eof();
      setg(buffer_, buffer_, buffer_ + got);
      return traits_type::to_int_type(*gptr());
    }
  }

 private:
  int fd_;
  int error_ = 0;
  char buffer_[1 << 16];
};

// The day count of the log in the directory, read under its lock without
// writing anything (a directory without a log holds none; part of one throws).
std::int32_t ExistingDays(lunker::FileSystem& fs) {
  try {
    const lunker::LogFiles log = lunker::LogFiles::OpenExisting(fs, lunker::LogAccess::ReadOnly);
    return log.dayCount();
  } catch (const lunker::MissingLogFile& missing) {
    if (!missing.noLog()) throw;
    return 0;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A write past the file-size limit (ulimit -f) then fails with EFBIG, and the
  // files are put back, instead of the signal ending the import half-way.
  std::signal(SIGXFSZ, SIG_IGN);
  const ImportArguments arguments = ParseArguments(argc, argv);
  if (arguments.refused) return Refuse(*arguments.refused);
  if (arguments.help) {
    PrintHelp();
    return std::fflush(stdout) == 0 ? 0 : 2;
  }
  const std::string directory = arguments.directory.value_or(".");
  if (arguments.directory) {
    std::error_code ignored;
    if (!std::filesystem::is_directory(directory, ignored)) {
      std::fprintf(stderr, "%s: %s: no such directory\n", kProgram, directory.c_str());
      return 2;
    }
  }

  const bool standardInput = *arguments.file == "-";
  const std::string fileName = standardInput ? "standard input" : *arguments.file;
  int fd = STDIN_FILENO;
  if (!standardInput) {
    std::error_code ignored;
    if (std::filesystem::is_directory(*arguments.file, ignored)) {
      std::fprintf(stderr, "%s: %s: is a directory\n", kProgram, fileName.c_str());
      return 2;
    }
    fd = ::open(arguments.file->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      std::fprintf(stderr, "%s: %s: %s\n", kProgram, fileName.c_str(), std::strerror(errno));
      return 2;
    }
  }
  FileBuffer buffer(fd);
  std::istream in(&buffer);

  lunker::DayCollector days(fileName, lunker::CurrentYear());
  const bool terminal = isatty(STDERR_FILENO) == 1;
  {
    // A file's size gives the bar its end; standard input shows the count alone.
    std::error_code unknown;
    const std::uintmax_t size =
        standardInput ? 0 : std::filesystem::file_size(*arguments.file, unknown);
    lunker::ProgressBar bar(stderr, terminal, "days read");
    days.progress = [&](std::size_t read, std::uint64_t bytes) {
      const std::string text = std::to_string(read) + " days read";
      bar.Show(size > 0 && !unknown ? static_cast<double>(bytes) / static_cast<double>(size) : -1.0,
               text);
    };
    lunker::ReadImport(in, arguments.json ? lunker::ImportFormat::Json : lunker::ImportFormat::Csv,
                       days);
    days.progress = nullptr;
  }
  if (buffer.error() != 0) {
    std::fprintf(stderr, "%s: %s: %s; nothing imported\n", kProgram, fileName.c_str(),
                 std::strerror(buffer.error()));
    return 2;
  }
  for (const std::string& fault : days.faults()) std::fprintf(stderr, "%s\n", fault.c_str());
  if (days.faultsLeftOut()) {
    std::fprintf(stderr, "%s: more faults after the first %zu are not listed\n", fileName.c_str(),
                 lunker::DayCollector::kMaxFaults);
  }
  if (!days.faults().empty()) {
    std::fprintf(stderr, "%s: %zu fault%s in %s; nothing written\n", kProgram, days.faults().size(),
                 days.faults().size() == 1 ? "" : "s", fileName.c_str());
    return 1;
  }
  const std::string counts =
      lunker::SummaryCounts(days.days().size(), days.detailCount(), days.remarksCount());

  if (days.days().empty()) {
    // Nothing to bring in: not even a new log is made.
    std::printf("%s: no days to import; nothing written\n", fileName.c_str());
    return std::fflush(stdout) == 0 ? 0 : 2;
  }
  try {
    lunker::PosixFileSystem fs(directory);
    if (arguments.dryRun) {
      const std::int32_t existing = ExistingDays(fs);
      const bool fits = days.days().size() <=
                        static_cast<std::size_t>(lunker::LocationIndex::kCapacity - existing);
      if (const std::string fault = lunker::RoomFault(days, existing, fits); !fault.empty()) {
        std::fprintf(stderr, "%s\n", fault.c_str());
        return 1;
      }
      std::printf("%s: %s checked; nothing written (--dry-run)\n", fileName.c_str(),
                  counts.c_str());
      return std::fflush(stdout) == 0 ? 0 : 2;
    }
    // A log this import makes and then fails to fill is taken away again.
    bool noLog = true;
    for (const char* name : {lunker::kDayFileName, lunker::kDetailFileName,
                             lunker::kRemarksFileName, lunker::kIndexFileName}) {
      std::error_code ignored;
      if (std::filesystem::symlink_status(std::filesystem::path(directory) / name, ignored)
              .type() != std::filesystem::file_type::not_found)
        noLog = false;
    }
    lunker::Log log(fs, lunker::CurrentYear());
    const bool fits = log.RoomFor(days.days().size(), days.detailCount(), days.remarksCount());
    if (const std::string fault = lunker::RoomFault(days, log.dayCount(), fits); !fault.empty()) {
      std::fprintf(stderr, "%s\n", fault.c_str());
      return 1;
    }
    lunker::ProgressBar bar(stderr, terminal, "days stored");
    const long total = static_cast<long>(days.days().size());
    lunker::ImportSummary summary;
    try {
      summary =
          lunker::StoreImportedDays(log, days, [&](std::int32_t done) { bar.Show(done, total); });
    } catch (const lunker::SystemError&) {
      // Still under the log's lock, and only when the store has put every
      // file back to empty.
      const char* const names[] = {lunker::kIndexFileName, lunker::kRemarksFileName,
                                   lunker::kDetailFileName, lunker::kDayFileName};
      bool empty = noLog;
      for (const char* name : names) {
        std::error_code unknown;
        empty = empty &&
                std::filesystem::file_size(std::filesystem::path(directory) / name, unknown) == 0 &&
                !unknown;
      }
      if (empty) {
        for (const char* name : names) fs.Remove(name);
      }
      throw;
    }
    bar.Clear();
    std::printf("%s: %s imported as days %d to %d\n", fileName.c_str(), counts.c_str(),
                summary.firstDay, summary.lastDay);
    return std::fflush(stdout) == 0 ? 0 : 2;
  } catch (const lunker::MissingLogFile& missing) {
    // Part of a log (a backup half copied): the days would be linked wrong.
    std::fprintf(stderr, "%s: %s; nothing imported\n", kProgram, missing.what());
    return 1;
  } catch (const lunker::SystemError& error) {
    std::fprintf(stderr, "%s: %s; nothing imported\n", kProgram, error.what());
    return 2;
  }
}
