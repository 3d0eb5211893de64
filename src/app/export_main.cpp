// lunkerledger-export: writes a log (the current directory, or the one given)
// to standard output as CSV or JSON, for spreadsheets and other programs.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "base/century.h"
#include "base/system_error.h"
#include "base/text.h"
#include "base/version.h"
#include "store/file_io.h"
#include "store/log_files.h"
#include "tools/common/command_line.h"
#include "tools/common/threads.h"
#include "tools/export/export.h"

namespace {

// Turns one log into CSV or JSON on standard output, keeping standard error for messages. main
// settles the arguments first, then opens the log read-only and hands ExportLog a std::ostream
// whose buffer is StandardOutput, which passes the text on to stdio's stdout. A write failure is
// held in that buffer until Finish reports it, while parts of the log left out are gathered in a
// list. Both decide the exit status, and a SystemError thrown on the way ends with status 2.
constexpr const char* kProgram = "lunkerledger-export";

void PrintHelp() {
  // Read once, so both ends of the window printed below come from the same year: 2024 would give
  // 1935-2034.
  const int year = lunker::CurrentYear();
  // The arguments must follow the order of the placeholders: program, version, program again for
  // the usage line, then the two years. A percent sign added to the text has to be doubled.
  std::printf(
      "%s (LUNKERLEDGER %s) - writes a fishing log as CSV or JSON.\n"
      "\n"
      "Usage: %s [--json] [DIRECTORY]\n"
      "\n"
      "Reads the log in DIRECTORY (the current one by default) and writes every day\n"
      "of the day file, in its order, to standard output:\n"
      "\n"
      "  (default)  CSV (RFC 4180, UTF-8, lines ended by CR LF): a header row, then\n"
      "             one row per detail line carrying its day's fields; a day\n"
      "             without lines is one row with the line fields empty. The day's\n"
      "             remarks lines are one field, joined by line feeds.\n"
      "  --json     one JSON document: an array of days, each with its \"lines\"\n"
      "             and its \"remarks\" (an array of lines).\n"
      "  --help, --version   this text\n"
      "\n"
      "Values: text with its trailing blanks removed and the log's code page 437\n"
      "characters in UTF-8; an empty text is an empty field, or null in JSON. In\n"
      "the CSV a text that begins with = + - @ ' (a formula to a spreadsheet) has\n"
      "an apostrophe put before it, which the import takes off again.\n"
      "Dates as YYYY-MM-DD, a two-digit year taken in the hundred years that end\n"
      "ten years after the current one (now %d-%d); a day its month does not have\n"
      "(02/31/24) as it stands (2024-02-31), which the import takes back.\n"
      "Times as HH:MM on the 24-hour clock; the hour after midnight (stored as 24)\n"
      "is 00, and a time whose minutes were not entered is HH:00; a time not\n"
      "entered is empty. The barometer is in inches (stored hundredths / 100),\n"
      "empty when not given; air temperature, water level and depth are empty\n"
      "when not entered (stored as 0), a quantity is always a number.\n"
      "\n"
      "Detail and remarks lines are read along their chains, which stop at a link\n"
      "outside its file or back into the chain: a damaged log gives what is sound,\n"
      "and standard error names what was left out. The log is locked while it is\n"
      "read, like the program locks it; nothing is written or created.\n"
      "\n"
      "Exit status: 0 all written, 1 written but something was left out (see\n"
      "standard error), 2 the log could not be read, is in use, or standard output\n"
      "could not be written.\n",
      kProgram, lunker::kProductVersion, kProgram, lunker::FirstWindowYear(year),
      lunker::LastWindowYear(year));
}

// Standard output as a stream that remembers why a write failed (a full
// disk, a reader that has gone), so the export can stop and say so.
class StandardOutput : public std::streambuf {
 public:
  // Flushes what is left; false when anything could not be written.
  bool Finish() {
    // fwrite may only have filled stdio's buffer, so a full disk can first show at this flush.
    // After an earlier error the flush is skipped and the first reason stays. EIO stands in when
    // errno is 0, since a zero would read as success.
    if (error_ == 0 && (std::fflush(stdout) != 0 || std::ferror(stdout)))
      error_ = errno != 0 ? errno : EIO;
    return error_ == 0;
  }
  int error() const { return error_; }

 protected:
  std::streamsize xsputn(const char* text, std::streamsize size) override {
    // After the first failure nothing more is sent, so the output has no gap followed by later
    // text.
    if (error_ != 0) return 0;
    const std::size_t done = std::fwrite(text, 1, static_cast<std::size_t>(size), stdout);
    if (done != static_cast<std::size_t>(size)) error_ = errno != 0 ? errno : EIO;
    // A short count tells the ostream that the write failed. If 4 of 10 bytes are taken, error_ is
    // set, 4 is returned, and the next call returns 0.
    return static_cast<std::streamsize>(done);
  }
  // No put area is ever set, so single characters arrive here one at a time and longer runs go to
  // xsputn; the buffering is left to stdio.
  int_type overflow(int_type c) override {
    // An end-of-file argument carries no character to write, and not_eof turns it into a value
    // that means success.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char one = traits_type::to_char_type(c);
    return xsputn(&one, 1) == 1 ? c : traits_type::eof();
  }

 private:
  // An errno value, 0 while all writes have succeeded; once set it is never cleared.
  int error_ = 0;
};

int Refuse(const std::string& why) { return lunker::RefuseCommandLine(kProgram, why); }

bool WriteOut(std::string_view text) { return lunker::WriteStandardOutput(kProgram, text); }

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = lunker::PrintVersion(argc, argv, kProgram)) return *status;
  const lunker::ToolArguments arguments = lunker::ParseToolArguments(argc, argv, "--json");
  if (arguments.refused) return Refuse(*arguments.refused);
  if (arguments.help) {
    PrintHelp();
    return WriteOut("") ? 0 : 1;
  }
  const std::optional<std::string>& directory = arguments.directory;
  // Reading *directory relies on this flag being set only when a directory was named.
  if (arguments.noSuchDirectory) {
    std::fprintf(stderr, "%s: %s: no such directory\n", kProgram,
                 lunker::VisibleText(*directory).c_str());
    return 2;
  }
  // Has to come before the log is opened and the first byte is written; the same default "." is
  // used here and for the file system below.
  if (lunker::StandardOutputIntoLog(kProgram, directory.value_or("."))) return 2;
  const lunker::ExportFormat format =
      arguments.option ? lunker::ExportFormat::Json : lunker::ExportFormat::Csv;

  try {
    lunker::PosixFileSystem fs(directory.value_or("."));
    lunker::LogFiles log = lunker::LogFiles::OpenExisting(fs, lunker::LogAccess::ReadOnly);
    // Written as it is read, so memory stays small whatever the log's size.
    StandardOutput buffer;
    std::ostream out(&buffer);
    std::vector<std::string> skipped;
    lunker::KeepHeapsWhole();
    lunker::ExportThreads threads;
    threads.threads = lunker::UsableProcessors();
    lunker::ExportLog(log, format, lunker::CurrentYear(), out, skipped, threads);
    // Must run before success is judged, as ExportLog returning does not show that the text has
    // left stdio's buffer. On failure the skipped parts are not listed and the status is 2.
    if (!buffer.Finish()) {
      std::fprintf(stderr, "%s: standard output: %s\n", kProgram, std::strerror(buffer.error()));
      return 2;
    }
    for (const std::string& line : skipped)
      std::fprintf(stderr, "%s: %s\n", kProgram, line.c_str());
    // Status 1 still means a complete write of everything readable; only the parts named above are
    // absent.
    return skipped.empty() ? 0 : 1;
  } catch (const lunker::SystemError& error) {
    // The failure may come midway through the export, when some days have already gone out, so a
    // reader of the output must heed the status.
    std::fprintf(stderr, "%s: %s\n", kProgram, lunker::VisibleText(error.what()).c_str());
    return 2;
  }
}
