// lunkerledger-import: brings the days of a CSV or JSON file, as the export
// writes them, into a log (the current directory, or the one given).

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "base/century.h"
#include "base/system_error.h"
#include "base/text.h"
#include "base/version.h"
#include "store/day_commit.h"
#include "store/day_reader.h"
#include "store/file_io.h"
#include "store/location_index.h"
#include "store/log.h"
#include "store/log_files.h"
#include "store/log_rewrite.h"
#include "tools/common/command_line.h"
#include "tools/common/progress.h"
#include "tools/import/day_collector.h"
#include "tools/import/day_spool.h"
#include "tools/import/doubles.h"
#include "tools/import/import.h"
#include "tools/import/import_source.h"

namespace {

constexpr const char* kProgram = "lunkerledger-import";

void PrintHelp() {
  std::printf(
      "%s (LUNKERLEDGER %s) - adds days to a log from CSV or JSON.\n"
      "\n"
      "Usage: %s [--json] [--dry-run] [--keep-doubles] FILE|-\n"
      "                           [DIRECTORY]\n"
      "       %s [--dry-run] [--keep-doubles] --log OTHERDIR\n"
      "                           [DIRECTORY]\n"
      "\n"
      "Reads FILE (standard input for -) in the form lunkerledger-export writes it\n"
      "and adds each of its days at the end of the log in DIRECTORY (the current\n"
      "one by default), with its catch lines and remarks. A directory without a\n"
      "log gets a new one; one holding only some of the log's four files is\n"
      "refused.\n"
      "\n"
      "  (default)  CSV: a header row naming the columns in any order and case (a\n"
      "             missing column is empty, an unknown one is refused), separated\n"
      "             by commas, semicolons or tabs, as the header line shows; one row\n"
      "             per catch line carrying its day's fields. The rows of a day are\n"
      "             a run with the same \"day\" number; without numbers, rows one\n"
      "             after the other that agree on every field of the day (a place\n"
      "             on a date) are one day. A row of empty fields is passed over.\n"
      "             The remarks lines are one field, split at line feeds.\n"
      "  --json     the export's JSON document: an array of days, each with its\n"
      "             \"lines\" and its \"remarks\".\n"
      "  --log OTHERDIR   take the days of the log in OTHERDIR instead (the two\n"
      "             machines' logs of one angler, a friend's log): read under its\n"
      "             lock, each field as stored there, as an import of its export\n"
      "  --keep-doubles   import a day the log holds already all the same\n"
      "  --dry-run  check everything and report, but write nothing\n"
      "  --help, --version   this text\n"
      "\n"
      "Every value is checked against its field before anything is written: text\n"
      "no longer than its field and in code page 437; dates YYYY-MM-DD (a year the\n"
      "log's two digits give back: the hundred years up to ten after this one; a\n"
      "day its month does not have, 2024-02-31, is stored as given and named);\n"
      "times HH:MM or H:MM on the 24-hour clock; numbers within 16 bits (blanks\n"
      "around them and a decimal part .0 are taken); the barometer in inches with\n"
      "at most two decimals; a tendency +, - or empty. A location is kept in\n"
      "capitals, as the program keeps it; a day needs its date and its location.\n"
      "A date's month and day and a time's hour are stored in two digits\n"
      "(06/04/24, 0630), as typing every digit stores them. Each fault is named as\n"
      "FILE:LINE: field: reason (up to a hundred), and then nothing is written.\n"
      "The days go in all together: a failed write or a power cut leaves either\n"
      "none of them or all of them, and the old days as they were.\n"
      "\n"
      "A day the log holds already (the same date, location and other fields of\n"
      "the day, the same catch lines and remarks in their order, as the export\n"
      "shows them) is not imported again, and a line says how many were passed\n"
      "over, so an import run twice adds its days once.\n"
      "\n"
      "Exit status: 0 imported (or checked, with --dry-run), 1 faults in the file,\n"
      "no room for its days or only part of a log in the directory (nothing\n"
      "written), 2 the file or the log could not be read or written, or the log\n"
      "is in use.\n",
      kProgram, lunker::kProductVersion, kProgram, kProgram);
}

int Refuse(const std::string& why) { return lunker::RefuseCommandLine(kProgram, why); }

struct ImportArguments {
  bool help = false, json = false, dryRun = false, keepDoubles = false;
  std::optional<std::string> file, directory, otherLog;
  std::optional<std::string> refused;
};

ImportArguments ParseArguments(int argc, char** argv) {
  ImportArguments parsed;
  static constexpr lunker::OptionSpec kOptions[] = {
      {"--json"}, {"--dry-run"}, {"--keep-doubles"}, {"--log", true}};
  const lunker::CommandLineReader reader{
      kOptions,
      [&](const lunker::OptionSpec& option,
          const std::string& value) -> std::optional<std::string> {
        if (option.name == "--log") {
          if (parsed.otherLog) return "--log once at most" + std::string(lunker::kSeeHelp);
          parsed.otherLog = value;
        } else if (option.name == "--keep-doubles") {
          parsed.keepDoubles = true;
        } else {
          (option.name == "--json" ? parsed.json : parsed.dryRun) = true;
        }
        return std::nullopt;
      },
      [&](const std::string& operand) -> std::optional<std::string> {
        // With --log, the one operand is the log to import into.
        if (parsed.otherLog && !parsed.file && !parsed.directory) {
          parsed.directory = operand;
        } else if (!parsed.file && !parsed.otherLog) {
          parsed.file = operand;
        } else if (!parsed.directory) {
          parsed.directory = operand;
        } else {
          return "takes one file and one directory at most" + std::string(lunker::kSeeHelp);
        }
        return std::nullopt;
      }};
  parsed.refused = lunker::ReadCommandLine(argc, argv, reader, parsed.help);
  if (!parsed.refused && !parsed.help && parsed.otherLog && (parsed.file || parsed.json)) {
    parsed.refused = "--log takes the days of a log, not of a file" + std::string(lunker::kSeeHelp);
  }
  if (!parsed.refused && !parsed.help && !parsed.file && !parsed.otherLog) {
    parsed.refused =
        "names no file to import (- for standard input)" + std::string(lunker::kSeeHelp);
  }
  return parsed;
}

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

int Finish() { return std::fflush(stdout) == 0 ? 0 : 2; }

// The file to import, opened for reading: its descriptor (standard input for
// -), or the status to end with after saying why not.
struct Input {
  int fd = STDIN_FILENO;
  std::string name;         // what messages call it
  std::uintmax_t size = 0;  // 0 where unknown (standard input)
  int status = 0;
};

Input OpenInput(const std::string& file) {
  Input input;
  const bool standardInput = file == "-";
  input.name = standardInput ? "standard input" : lunker::VisibleText(file);
  if (standardInput) return input;
  std::error_code ignored;
  if (std::filesystem::is_directory(file, ignored)) {
    std::fprintf(stderr, "%s: %s: is a directory\n", kProgram, input.name.c_str());
    input.status = 2;
    return input;
  }
  input.fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (input.fd < 0) {
    std::fprintf(stderr, "%s: %s: %s\n", kProgram, input.name.c_str(), std::strerror(errno));
    input.status = 2;
    return input;
  }
  // A file's size gives the progress bar its end; standard input shows the count alone.
  std::error_code unknown;
  input.size = std::filesystem::file_size(file, unknown);
  if (unknown) input.size = 0;
  return input;
}

// The first reading: every day of the input checked and counted, with a bar
// of the days read; nothing is kept or written.
void CheckDays(const Input& input, std::istream& in, lunker::ImportFormat format, bool terminal,
               lunker::DayCollector& days, lunker::DaySpool* keep,
               const std::function<void(const lunker::NewDay&)>& onDay) {
  lunker::ProgressBar bar(stderr, terminal, "days read");
  days.progress = [&](std::size_t read, std::uint64_t bytes) {
    const std::string text = std::to_string(read) + " days read";
    bar.Show(input.size > 0 ? static_cast<double>(bytes) / static_cast<double>(input.size) : -1.0,
             text);
  };
  if (onDay) {
    // A dry run looks at each day too, for the days the log holds already.
    days.onDay = onDay;
    lunker::ReadImport(in, format, days);
    days.onDay = nullptr;
  } else {
    lunker::CheckImport(in, format, days, keep);
  }
  days.progress = nullptr;
}

// Lists the notes and the faults found; true when there were faults (status
// 1: nothing written).
bool ReportFaults(const lunker::DayCollector& days) {
  for (const std::string& note : days.notes()) std::fprintf(stderr, "%s\n", note.c_str());
  for (const std::string& fault : days.faults()) std::fprintf(stderr, "%s\n", fault.c_str());
  if (days.faultsLeftOut()) {
    std::fprintf(stderr, "%s: more faults after the first %zu are not listed\n",
                 days.fileName().c_str(), lunker::DayCollector::kMaxFaults);
  }
  if (days.faults().empty()) return false;
  std::fprintf(stderr, "%s: %zu fault%s in %s; nothing written\n", kProgram, days.faults().size(),
               days.faults().size() == 1 ? "" : "s", days.fileName().c_str());
  return true;
}

// What the days read and the ones passed over come to, for the summary.
struct Tally {
  std::size_t days = 0, details = 0, remarks = 0, passedOver = 0;
  void Add(const lunker::NewDay& day) {
    ++days;
    details += day.details.size();
    remarks += day.remarks.size();
  }
};

// The line on the days passed over, with "; nothing written" when they were all.
void SayPassedOver(const std::string& name, std::size_t passedOver, bool nothingLeft) {
  if (passedOver == 0) return;
  std::printf("%s: %zu %s already in the log, not imported%s\n", name.c_str(), passedOver,
              passedOver == 1 ? "day" : "days", nothingLeft ? "; nothing written" : "");
}

// --dry-run: whether the days would fit, with nothing created or written.
int CheckOnly(lunker::FileSystem& fs, const std::string& name, const Tally& tally) {
  const std::int32_t existing = ExistingDays(fs);
  if (tally.days == tally.passedOver) {
    SayPassedOver(name, tally.passedOver, true);
    return Finish();
  }
  const std::size_t kept = tally.days - tally.passedOver;
  if (kept > static_cast<std::size_t>(lunker::LocationIndex::kCapacity - existing)) {
    std::fprintf(stderr, "%s: %s do not fit: the log holds %d %s and has room for %d at most\n",
                 name.c_str(), (std::to_string(kept) + (kept == 1 ? " day" : " days")).c_str(),
                 existing, existing == 1 ? "day" : "days", lunker::LocationIndex::kCapacity);
    return 1;
  }
  std::printf("%s: %s checked; nothing written (--dry-run)\n", name.c_str(),
              lunker::SummaryCounts(kept, tally.details, tally.remarks).c_str());
  SayPassedOver(name, tally.passedOver, false);
  return Finish();
}

// The days of the log in fs already, unless they are to be imported anyway
// or there are none: a new log holds no day to pass over.
std::optional<lunker::LogDays> KnownDays(lunker::Log& log, bool keepDoubles) {
  if (keepDoubles || log.dayCount() == 0) return std::nullopt;
  std::optional<lunker::LogDays> known(std::in_place, lunker::CurrentYear());
  known->AddAll(log);
  return known;
}

// The summary of days stored, and of those passed over.
int Summary(const std::string& name, const lunker::ImportSummary& summary) {
  if (summary.days > 0) {
    std::printf("%s: %s imported as days %d to %d\n", name.c_str(),
                lunker::SummaryCounts(summary.days, summary.details, summary.remarks).c_str(),
                summary.firstDay, summary.lastDay);
  }
  SayPassedOver(name, summary.passedOver, summary.days == 0);
  return Finish();
}

// The second reading: the days stored at the end of the log (a new one
// where there is none) as they are read again, those it holds passed over.
int StoreDays(lunker::FileSystem& fs, lunker::DaySpool& spool, const lunker::DayCollector& days,
              bool keepDoubles, bool terminal) {
  lunker::Log log(fs, lunker::CurrentYear());
  // The room asked for counts the days passed over too: the file is read once
  // more only to store.
  const bool fits = log.RoomFor(days.dayCount(), days.detailCount(), days.remarksCount());
  if (const std::string fault = lunker::RoomFault(days, log.dayCount(), fits); !fault.empty()) {
    std::fprintf(stderr, "%s\n", fault.c_str());
    return 1;
  }
  std::optional<lunker::LogDays> known = KnownDays(log, keepDoubles);
  lunker::ProgressBar bar(stderr, terminal, "days stored");
  const long total = static_cast<long>(days.dayCount());
  const lunker::ImportSummary summary = lunker::StoreImportedDays(
      log, spool, days, [&](std::int32_t done) { bar.Show(done, total); },
      known ? std::function<bool(const lunker::NewDay&)>([&](const lunker::NewDay& day) {
        return known->Holds(lunker::LoggedDayOf(day));
      })
            : nullptr);
  bar.Clear();
  return Summary(days.fileName(), summary);
}

// Reporter of what the reader leaves out of the other log, said as the
// export says it.
class OtherLogDrops : public lunker::DropReporter {
 public:
  explicit OtherLogDrops(std::string name) : name_(std::move(name)) {}
  void Dropped(const lunker::LogDrop& drop) override {
    if (quiet) return;
    std::fprintf(stderr, "%s: %s: %s\n", kProgram, name_.c_str(), drop.Sentence().c_str());
  }
  bool quiet = false;  // told once, on the first reading

 private:
  std::string name_;
};

// --log: the days of the log in other, read under its lock through the
// store's reader, twice (to count, then to store), each field as stored.
int ImportOtherLog(lunker::FileSystem& fs, const std::string& other, const std::string& otherPath,
                   bool dryRun, bool keepDoubles) {
  lunker::PosixFileSystem otherFs(otherPath);
  lunker::LogFiles from = lunker::LogFiles::OpenExisting(otherFs, lunker::LogAccess::ReadOnly);
  const std::string note = lunker::RewriteNote(from.rewriteState());
  if (!note.empty()) std::fprintf(stderr, "%s: %s: %s\n", kProgram, other.c_str(), note.c_str());
  OtherLogDrops drops(other);
  lunker::DayReader reader(from, drops);

  std::optional<lunker::Log> log;
  const std::int32_t existing = ExistingDays(fs);
  if (!dryRun) {
    log.emplace(fs, lunker::CurrentYear());
  } else if (existing > 0) {
    log.emplace(fs, lunker::CurrentYear(), lunker::LogAccess::ReadOnly);
  }
  std::optional<lunker::LogDays> known;
  if (log) known = KnownDays(*log, keepDoubles);
  const auto passOver = [&](const lunker::LoggedDay& day) { return known && known->Holds(day); };

  Tally tally;
  lunker::LoggedDay logged;
  while (reader.Next(logged)) {
    if (passOver(logged)) {
      ++tally.passedOver;
      continue;
    }
    tally.Add(lunker::NewDayOf(logged, from));
  }
  if (tally.days == 0 && tally.passedOver == 0) {
    std::printf("%s: no days to import; nothing written\n", other.c_str());
    return Finish();
  }
  if (dryRun) {
    tally.days += tally.passedOver;
    return CheckOnly(fs, other, tally);
  }
  if (tally.days == 0) {
    SayPassedOver(other, tally.passedOver, true);
    return Finish();
  }
  if (!log->RoomFor(tally.days, tally.details, tally.remarks)) {
    std::fprintf(stderr,
                 "%s: %zu days do not fit: the log holds %d days and has room for %d at most\n",
                 other.c_str(), tally.days, log->dayCount(), lunker::LocationIndex::kCapacity);
    return 1;
  }
  lunker::ImportSummary summary;
  summary.firstDay = log->dayCount() + 1;
  summary.passedOver = tally.passedOver;
  drops.quiet = true;
  try {
    log->StoreNewDays([&](lunker::DayCommit& commit) {
      reader.Rewind();
      while (reader.Next(logged)) {
        if (passOver(logged)) continue;
        const lunker::NewDay day = lunker::NewDayOf(logged, from);
        summary.details += day.details.size();
        summary.remarks += day.remarks.size();
        commit.Add(day);
      }
      summary.days = static_cast<std::size_t>(commit.days());
    });
  } catch (const lunker::SystemError&) {
    log->TakeAwayIfNewAndEmpty();
    throw;
  }
  summary.lastDay = log->dayCount();
  return Summary(other, summary);
}

// Runs work on the log in directory. A log that cannot be opened or written
// is told and nothing is imported: part of a log (a backup half copied) with
// status 1, as its days would be linked wrong; any other failure with 2.
template <class Work>
int WithLog(const std::string& directory, Work work) {
  try {
    lunker::PosixFileSystem fs(directory);
    return work(fs);
  } catch (const lunker::MissingLogFile& missing) {
    std::fprintf(stderr, "%s: %s; nothing imported\n", kProgram,
                 lunker::VisibleText(missing.what()).c_str());
    return 1;
  } catch (const lunker::SystemError& error) {
    std::fprintf(stderr, "%s: %s; nothing imported\n", kProgram,
                 lunker::VisibleText(error.what()).c_str());
    return 2;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = lunker::PrintVersion(argc, argv, kProgram)) return *status;
  // A write past the file-size limit (ulimit -f) then fails with EFBIG, and the
  // files are put back, instead of the signal ending the import half-way.
  std::signal(SIGXFSZ, SIG_IGN);
  const ImportArguments arguments = ParseArguments(argc, argv);
  if (arguments.refused) return Refuse(*arguments.refused);
  if (arguments.help) {
    PrintHelp();
    return Finish();
  }
  const std::string directory = arguments.directory.value_or(".");
  if (arguments.directory) {
    std::error_code ignored;
    if (!std::filesystem::is_directory(directory, ignored)) {
      std::fprintf(stderr, "%s: %s: no such directory\n", kProgram,
                   lunker::VisibleText(directory).c_str());
      return 2;
    }
  }
  // The summary line sent into the log would damage what the import stores.
  if (lunker::StandardOutputIntoLog(kProgram, directory)) return 2;
  if (arguments.otherLog) {
    std::error_code ignored;
    if (!std::filesystem::is_directory(*arguments.otherLog, ignored)) {
      std::fprintf(stderr, "%s: %s: no such directory\n", kProgram,
                   lunker::VisibleText(*arguments.otherLog).c_str());
      return 2;
    }
    if (std::filesystem::equivalent(*arguments.otherLog, directory, ignored)) {
      std::fprintf(stderr, "%s: %s: the log imported into; nothing imported\n", kProgram,
                   lunker::VisibleText(*arguments.otherLog).c_str());
      return 2;
    }
    return WithLog(directory, [&](lunker::PosixFileSystem& fs) {
      return ImportOtherLog(fs, lunker::VisibleText(*arguments.otherLog), *arguments.otherLog,
                            arguments.dryRun, arguments.keepDoubles);
    });
  }
  const Input input = OpenInput(*arguments.file);
  if (input.status != 0) return input.status;
  lunker::ImportSource source(input.fd, input.name);
  const bool terminal = isatty(STDERR_FILENO) == 1;
  const lunker::ImportFormat format =
      arguments.json ? lunker::ImportFormat::Json : lunker::ImportFormat::Csv;
  lunker::DayCollector days(input.name, lunker::CurrentYear());
  // A dry run reads once and keeps nothing: the days the log holds already
  // are found as they are read.
  Tally tally;
  std::optional<lunker::Log> known;
  std::optional<lunker::LogDays> knownDays;
  if (arguments.dryRun && !arguments.keepDoubles) {
    try {
      lunker::PosixFileSystem fs(directory);
      if (ExistingDays(fs) > 0) {
        known.emplace(fs, lunker::CurrentYear(), lunker::LogAccess::ReadOnly);
        knownDays = KnownDays(*known, false);
      }
    } catch (const lunker::SystemError&) {
      // Said below, where the log is opened again.
    }
  }
  const auto look = [&](const lunker::NewDay& day) {
    if (knownDays && knownDays->Holds(lunker::LoggedDayOf(day))) {
      ++tally.passedOver;
      return;
    }
    tally.Add(day);
  };
  // The days checked sound wait there to be written; a dry run keeps none.
  std::optional<lunker::DaySpool> spool;
  try {
    if (!arguments.dryRun) spool.emplace(input.name);
    CheckDays(input, source.stream(), format, terminal, days, spool ? &*spool : nullptr,
              arguments.dryRun ? std::function<void(const lunker::NewDay&)>(look) : nullptr);
  } catch (const lunker::SystemError& error) {
    std::fprintf(stderr, "%s: %s; nothing imported\n", kProgram,
                 lunker::VisibleText(error.what()).c_str());
    return 2;
  }
  known.reset();
  if (!source.fault().empty()) {
    std::fprintf(stderr, "%s: %s; nothing imported\n", kProgram, source.fault().c_str());
    return 2;
  }
  if (ReportFaults(days)) return 1;
  if (days.dayCount() == 0) {
    // Nothing to bring in: not even a new log is made.
    std::printf("%s: no days to import; nothing written\n", input.name.c_str());
    return Finish();
  }
  return WithLog(directory, [&](lunker::PosixFileSystem& fs) {
    if (arguments.dryRun) {
      tally.days += tally.passedOver;
      return CheckOnly(fs, days.fileName(), tally);
    }
    return StoreDays(fs, *spool, days, arguments.keepDoubles, terminal);
  });
}
