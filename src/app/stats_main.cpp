// lunkerledger-stats: what a log says across its days, as tables for the
// terminal, CSV, JSON or a page with charts.

#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/century.h"
#include "base/system_error.h"
#include "base/text.h"
#include "base/version.h"
#include "store/file_io.h"
#include "store/output_guard.h"
#include "tools/common/command_line.h"
#include "tools/common/threads.h"
#include "tools/stats/stats.h"
#include "tools/stats/stats_like.h"
#include "tools/stats/stats_page.h"
#include "tools/stats/stats_page_facts.h"
#include "tools/stats/stats_render.h"

namespace {

constexpr const char* kProgram = "lunkerledger-stats";

// The text is one printf format, so its conversions and the arguments after it must agree in
// number, type and order. The prior goes in three times, as %g each time, and the year window
// last: with 2026 as the current year it reads 1937-2036. A literal percent sign added here has to
// be doubled.
void PrintHelp() {
  std::printf(
      "%s (LUNKERLEDGER %s) - what a log of fishing days says.\n"
      "\n"
      "Usage: %s [OPTIONS] [DIRECTORY...]\n"
      "\n"
      "Reads the log in DIRECTORY (the current one by default). With no options:\n"
      "days fished, first and last date, fish caught, and tables by species (days\n"
      "caught, fish, share of all fish, the largest size that begins with a number,\n"
      "as typed), by location, by month of the year and by year.\n"
      "\n"
      "  --by FIELD     one table per FIELD (repeat it, or --by all for every one but\n"
      "                 date and comment): for each value the days fished with it,\n"
      "                 the fish, fish per day and a rate; bands, months, years,\n"
      "                 moon phases and solunar classes in their own order, the\n"
      "                 rest by the rate\n"
      "  --sort ORDER   band (the default, as above) or rate: every table by rate\n"
      "  --species NAME count that species only (case ignored)\n"
      "  --where EXPR   keep only the days and catch lines EXPR holds for\n"
      "  --like DAY     the ten stored days most like day number DAY\n"
      "  --like EXPR    ... or like field=value conditions joined by and (month,\n"
      "                 waterTemp, barometer, baroTrend, sky, windDirection,\n"
      "                 windVelocity, moonPhase, location)\n"
      "  --csv, --json  the same tables as CSV (RFC 4180, CR LF; each table a header\n"
      "                 row led by \"table\", then its rows) or as one JSON document\n"
      "  --html FILE    a page in FILE: a calendar of the seasons, the best times\n"
      "                 (month by hour), the years, species, locations, personal\n"
      "                 bests, the moon and a chart for each condition (every\n"
      "                 field unless --by names some), with --like its table\n"
      "  --help, --version   this text\n"
      "\n"
      "Fields: those of the export (date, location, airTemp, sky, barometer,\n"
      "baroTrend, windDirection, windVelocity, waterTemp, waterLevel, levelTrend,\n"
      "waterColor, majorHi, majorLo, minorHi, minorLo, moon, comment; a catch line's\n"
      "time, area, species, quantity, fishSize, method, depth, tackle, lure,\n"
      "lureColor, lureSize), and month and year of the date, moonPhase (new, waxing\n"
      "crescent, first quarter, waxing gibbous, full, waning gibbous, last quarter,\n"
      "waning crescent, from the date) and solunar (major: the catch within an hour\n"
      "of a major time; minor: within half an hour of a minor time; else neither).\n"
      "Tables band water and air temperature, wind velocity and depth by 5, the\n"
      "barometer by 0.10 inch and times by the hour; a blank is \"(not entered)\",\n"
      "a catch line's field on a day without catch lines \"(no catch)\".\n"
      "\n"
      "Several DIRECTORY: the logs are read as one, each under its own lock, and\n"
      "the summary adds fish by log. A day stored alike in two of them (its\n"
      "general section, catch lines and remarks, every field) counts once, in the\n"
      "first; --like DAY is a day of the first log.\n"
      "\n"
      "Rate: (fish + %g x overall) / (days + %g), overall being the fish per day of\n"
      "all days counted: a prior worth %g days at the log's own rate, so a value\n"
      "seen on one lucky day does not top a steady one.\n"
      "\n"
      "EXPR: FIELD OP VALUE with OP one of = != < <= > >= and ~ (contains), joined\n"
      "by and, or, not and parentheses; values bare or in quotes, texts compared\n"
      "without regard to case (code page 437 letters too: \u00e9 and \u00c9 alike),\n"
      "\"\" for a field left blank; dates as YYYY-MM-DD,\n"
      "times as HH:MM, baroTrend as \"+\" or \"-\". For example:\n"
      "  --where 'species=bass and waterTemp<55 and moonPhase=\"full\"'\n"
      "\n"
      "Days like:\n%s\n"
      "\n"
      "A two-digit year is taken in the hundred years that end ten years after the\n"
      "current one (now %d-%d), for its month, year and moon phase. The log is\n"
      "locked while it is read; nothing is written or created. Terminal\n"
      "tables fit the window's width (else COLUMNS, else 80); their bars are block\n"
      "elements under a UTF-8 locale, else \"#\".\n"
      "\n"
      "Exit status: 0 all read, 1 read but something was left out (see standard\n"
      "error), 2 the log could not be read, is in use, an option or expression was\n"
      "refused, or the output could not be written.\n",
      kProgram, lunker::kProductVersion, kProgram, lunker::kPriorDays, lunker::kPriorDays,
      lunker::kPriorDays, lunker::kLikeMethod, lunker::FirstWindowYear(lunker::CurrentYear()),
      lunker::LastWindowYear(lunker::CurrentYear()));
}

bool WriteOut(std::string_view text) { return lunker::WriteStandardOutput(kProgram, text); }

// Written beside the file, then renamed over it: never half a page.
bool WritePage(const std::string& path, const std::string& page) {
  // The temporary name lies in the same directory as path, so the rename stays within one file
  // system and replaces an older page in one step.
  const std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << page;
    // Closing flushes what is still buffered, so a full disk shows in the stream's state here.
    // Tested before the close, a short page could be renamed over a good one.
    out.close();
    if (out) {
      std::error_code error;
      // The error_code form does not throw. A filesystem_error would pass both of main's handlers,
      // which take only NoSuchDay and SystemError.
      std::filesystem::rename(temporary, path, error);
      if (!error) return true;
      std::fprintf(stderr, "%s: %s: %s\n", kProgram, lunker::VisibleText(path).c_str(),
                   error.message().c_str());
      // remove() overwrites error, so the message above has to be printed first.
      std::filesystem::remove(temporary, error);
      return false;
    }
  }
  // Reached when the open, the write or the close failed: each leaves the stream in a failed
  // state, and the one test above catches them all.
  std::fprintf(stderr, "%s: %s: %s\n", kProgram, lunker::VisibleText(path).c_str(),
               std::strerror(errno));
  std::error_code ignored;
  std::filesystem::remove(temporary, ignored);
  return false;
}

// The columns to fit a table in: the window's own width if standard output is a terminal that
// reports one, then COLUMNS, then 80. Under a pipe or a redirection the ioctl fails, and COLUMNS
// decides.
int TerminalWidth() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  if (const char* columns = std::getenv("COLUMNS")) {
    char* end = nullptr;
    const long width = std::strtol(columns, &end, 10);
    // Takes a whole number from 1 to 9999 and nothing else. An empty COLUMNS leaves end at
    // columns, "80x" leaves end at the x, and a number too large for long comes back as LONG_MAX,
    // which the upper bound refuses.
    if (end != columns && *end == '\0' && width > 0 && width < 10000)
      return static_cast<int>(width);
  }
  return 80;
}

// A C++ program starts in the "C" locale, so nl_langinfo would describe that one until setlocale
// takes up the user's. Only LC_CTYPE is set: the decimal point belongs to LC_NUMERIC and is left
// as it was.
bool Utf8Locale() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr &&
         (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

enum class Output { Text, Csv, Json, Html };

// What Parse gathers from the command line. main later adds to options what no option gives: the
// current year, the thread count, the logs' names and, for a page, where its facts go.
struct Arguments {
  lunker::StatsOptions options;
  Output output = Output::Text;
  // Not empty when output is Html, since Parse refuses --html with an empty name.
  std::string htmlFile;
  // In the order given, which main keeps for its sources and log names. Parse leaves it empty when
  // no directory is named, and main then puts "." in.
  std::vector<std::string> directories;
  bool help = false;
};

// Tells a day number from an expression for --like: "12" gives 12, while "-5" and "month=5" give
// none. Nine digits at most keep stoi within range, as 999999999 is below 2147483647; a longer
// number is left to the expression parser.
std::optional<std::int32_t> DayNumber(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return std::stoi(std::string(text));
}

// Turns the parser's exception into the kind of refusal Parse returns. A null result means that
// refused now holds the reason, led by the option and the column, as in "--where: column 5: ...";
// otherwise refused is left alone.
std::unique_ptr<lunker::Condition> Expression(const char* option, const std::string& text,
                                              std::string& refused) {
  try {
    return lunker::ParseCondition(text);
  } catch (const lunker::ExpressionError& error) {
    refused =
        std::string(option) + ": column " + std::to_string(error.column()) + ": " + error.what();
    return nullptr;
  }
}

// Reads the command line; on refusal, why, for "<tool>: <why>".
std::optional<std::string> Parse(int argc, char** argv, Arguments& parsed) {
  // The options marked true are those whose value the handler below uses. --help is not among
  // them, because ReadCommandLine reports it through parsed.help.
  static constexpr lunker::OptionSpec kOptions[] = {
      {"--csv"},           {"--json"},        {"--html", true}, {"--by", true},
      {"--species", true}, {"--where", true}, {"--like", true}, {"--sort", true}};
  // Set by the first of the three output options, so --csv twice is refused just as --csv with
  // --json is.
  bool outputGiven = false;
  // Called for an option of the list above. An empty result accepts it, a text refuses the command
  // line and becomes main's message.
  const auto option = [&](const lunker::OptionSpec& spec,
                          const std::string& value) -> std::optional<std::string> {
    const std::string arg(spec.name);
    if (arg == "--csv" || arg == "--json" || arg == "--html") {
      if (outputGiven) return std::string("one of --csv, --json and --html at most; see --help");
      outputGiven = true;
      parsed.output = arg == "--csv" ? Output::Csv : arg == "--json" ? Output::Json : Output::Html;
      if (arg == "--html") {
        if (value.empty()) return std::string("--html needs a file name; see --help");
        parsed.htmlFile = value;
      }
    } else if (arg == "--by") {
      // "all" adds its fields to those that earlier --by options gave and does not replace them.
      if (value == "all") {
        for (const lunker::StatsField* field : lunker::AllByFields())
          parsed.options.by.push_back(field);
        return std::nullopt;
      }
      const lunker::StatsField* field = lunker::FindStatsField(value);
      if (field == nullptr)
        return "--by: no field \"" + value + "\"; the nearest is " +
               lunker::NearestFieldName(value);
      parsed.options.by.push_back(field);
    } else if (arg == "--sort") {
      if (value != "band" && value != "rate")
        return "--sort: \"" + value + "\" is neither band nor rate";
      // A later --sort overrides an earlier one, whereas --species, --where and --like refuse a
      // second use.
      parsed.options.order = value == "rate" ? lunker::TableOrder::Rate : lunker::TableOrder::Band;
    } else if (arg == "--species") {
      if (parsed.options.species) return std::string("--species once at most; see --help");
      parsed.options.species = value;
    } else if (arg == "--where") {
      if (parsed.options.where)
        return std::string("--where once at most; join conditions with and");
      std::string refused;
      parsed.options.where = Expression("--where", value, refused);
      if (!parsed.options.where) return refused;
    } else if (arg == "--like") {
      // The two forms of --like share one limit: "--like 12 --like month=5" is refused too.
      if (parsed.options.likeDay || parsed.options.likeCondition)
        return std::string("--like once at most; see --help");
      // Digits are tried first, so a plain number never reaches the expression parser.
      if (const auto day = DayNumber(value)) {
        parsed.options.likeDay = *day;
        return std::nullopt;
      }
      std::string refused;
      parsed.options.likeCondition = Expression("--like", value, refused);
      if (!parsed.options.likeCondition) return refused;
      try {
        // Called only for what it throws; its result is dropped. A condition that parses but
        // cannot serve --like is thus refused here, with its column, before any log is opened.
        lunker::ConditionsOf(*parsed.options.likeCondition);
      } catch (const lunker::ExpressionError& error) {
        return "--like: column " + std::to_string(error.column()) + ": " + error.what();
      }
    }
    return std::nullopt;
  };
  const auto operand = [&](const std::string& arg) -> std::optional<std::string> {
    parsed.directories.push_back(arg);
    return std::nullopt;
  };
  return lunker::ReadCommandLine(argc, argv, {kOptions, option, operand}, parsed.help);
}

}  // namespace

// The checks come in stages: command line, directories, then the output's target. Only after these
// are the logs opened, and output is written only once the report has been built. After that point
// the status is 0, or 1 if a source skipped something; the refusals and failures on the way there
// return 2.
int main(int argc, char** argv) {
  if (const auto status = lunker::PrintVersion(argc, argv, kProgram)) return *status;
  Arguments arguments;
  if (const auto refused = Parse(argc, argv, arguments)) {
    std::fprintf(stderr, "%s: %s\n", kProgram, lunker::VisibleText(*refused).c_str());
    return 2;
  }
  if (arguments.help) {
    PrintHelp();
    return WriteOut("") ? 0 : 1;
  }
  std::vector<std::string>& directories = arguments.directories;
  const bool several = directories.size() > 1;
  if (directories.empty()) directories.push_back(".");
  for (std::size_t k = 0; k < directories.size(); ++k) {
    std::error_code ignored;
    // With the error_code form a path that cannot be examined counts as no directory and does not
    // throw.
    if (!std::filesystem::is_directory(directories[k], ignored)) {
      std::fprintf(stderr, "%s: %s: no such directory\n", kProgram,
                   lunker::VisibleText(directories[k]).c_str());
      return 2;
    }
    // The same log twice would be locked against itself.
    for (std::size_t j = 0; j < k; ++j) {
      // equivalent() compares the directories themselves and not their spelling, so "logs",
      // "./logs" and a symbolic link to it are found to be the same. Each directory is held
      // against those before it, which covers every pair once.
      if (std::filesystem::equivalent(directories[j], directories[k], ignored)) {
        std::fprintf(stderr, "%s: %s and %s are the same directory\n", kProgram,
                     lunker::VisibleText(directories[j]).c_str(),
                     lunker::VisibleText(directories[k]).c_str());
        return 2;
      }
    }
  }
  // Read once for the whole report, so a run that crosses New Year still places all its two-digit
  // years in one window.
  arguments.options.currentYear = lunker::CurrentYear();
  arguments.options.threads = lunker::UsableProcessors();
  lunker::KeepHeapsWhole();
  // The logs' names go into the tables as a terminal can show them.
  if (several) {
    for (const std::string& directory : directories)
      arguments.options.logNames.push_back(lunker::VisibleText(directory));
  }
  // A page or a table written over a log would destroy it: refused before anything is read.
  for (const std::string& logDirectory : directories) {
    // The page's file is not open yet and is checked by its path. Standard output was opened by
    // whoever started the program and has no path here, so it is checked by its descriptor.
    const std::optional<std::string> owned =
        arguments.output == Output::Html
            ? lunker::LogFileReachedBy(logDirectory, arguments.htmlFile)
            : lunker::LogFileOpenAs(logDirectory, STDOUT_FILENO);
    if (!owned) continue;
    const std::string whose = several ? logDirectory + "'s " : std::string("the log's ");
    if (arguments.output == Output::Html) {
      std::fprintf(stderr, "%s: --html %s: that is %s%s; nothing written\n", kProgram,
                   lunker::VisibleText(arguments.htmlFile).c_str(),
                   lunker::VisibleText(whose).c_str(), owned->c_str());
    } else {
      std::fprintf(stderr, "%s: standard output is %s%s; nothing written\n", kProgram,
                   lunker::VisibleText(whose).c_str(), owned->c_str());
    }
    return 2;
  }

  // Each log's own messages, named by its directory when there are several.
  std::vector<std::unique_ptr<lunker::PosixFileSystem>> files;
  // Each source is built on a file system held in files. Declared after files, the sources are
  // destroyed before them. Both vectors hold pointers, so their growth moves no object, and the
  // raw pointers in logs stay good.
  std::vector<std::unique_ptr<lunker::StatsSource>> sources;
  // sources[k] belongs to directories[k], as both are filled in the same order. With a single log
  // the directory is left out of the message.
  const auto tellSkipped = [&] {
    for (std::size_t k = 0; k < sources.size(); ++k) {
      for (const std::string& line : sources[k]->skipped()) {
        if (several) {
          std::fprintf(stderr, "%s: %s: %s\n", kProgram,
                       lunker::VisibleText(directories[k]).c_str(), line.c_str());
        } else {
          std::fprintf(stderr, "%s: %s\n", kProgram, line.c_str());
        }
      }
    }
  };
  try {
    std::vector<lunker::StatsSource*> logs;
    for (const std::string& directory : directories) {
      files.push_back(std::make_unique<lunker::PosixFileSystem>(directory));
      // This inner handler exists to name the directory when there are several logs. One log that
      // cannot be opened ends the run with 2, even if those before it opened well.
      try {
        sources.push_back(std::make_unique<lunker::StatsSource>(*files.back()));
      } catch (const lunker::SystemError& error) {
        // With a single log the same exception goes on to the outer handler, which prints it
        // without a directory.
        if (!several) throw;
        std::fprintf(stderr, "%s: %s: %s\n", kProgram, lunker::VisibleText(directory).c_str(),
                     error.what());
        return 2;
      }
      logs.push_back(sources.back().get());
    }
    std::string out;
    if (arguments.output == Output::Html) {
      // BuildPageReport reaches facts through options.page, so the pointer must be set before that
      // call, and facts must live until StatsPage has used it.
      lunker::PageFacts facts;
      arguments.options.page = &facts;
      const lunker::StatsReport page = lunker::BuildPageReport(logs, arguments.options);
      const std::string title = several ? "What the logs say" : "What the log says";
      if (!WritePage(arguments.htmlFile, lunker::StatsPage(page, facts, title))) return 2;
    } else {
      const lunker::StatsReport report = lunker::BuildReport(logs, arguments.options);
      switch (arguments.output) {
        case Output::Csv:
          out = lunker::StatsCsv(report);
          break;
        case Output::Json:
          out = lunker::StatsJson(report);
          break;
        default:
          // Reached for Text only, since Html took the branch above. Width and locale are asked
          // for just here, so CSV and JSON come out the same whatever the terminal.
          out = lunker::StatsText(report, TerminalWidth(), Utf8Locale());
      }
      // Written only once whole, as the export does.
      if (!WriteOut(out)) return 2;
    }
    // Told after the output, so the messages follow the tables on a terminal. If the output could
    // not be written, the function has already returned 2 and they are not shown.
    tellSkipped();
    // One skipped item in one log is enough for status 1, although the output was written in full.
    for (const auto& source : sources) {
      if (!source->skipped().empty()) return 1;
    }
    return 0;
  } catch (const lunker::NoSuchDay& error) {
    std::fprintf(stderr, "%s: %s\n", kProgram, lunker::VisibleText(error.what()).c_str());
    return 2;
  } catch (const lunker::SystemError& error) {
    // The message begins with a file name, which may hold control characters; VisibleText makes
    // them printable before they reach the terminal.
    std::fprintf(stderr, "%s: %s\n", kProgram, lunker::VisibleText(error.what()).c_str());
    return 2;
  }
}
