#pragma once
// The command line as every tool reads it: --help or --version alone, "--"
// to end the options, an option's value as the next argument or after "=",
// and the tool's own options and operands handed to it in order.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lunker {

// What ends a refusal the user can look up.
inline constexpr std::string_view kSeeHelp = "; see --help";

// An option a tool takes: a flag, or one with a value.
struct OptionSpec {
  std::string_view name;  // "--json"
  bool takesValue = false;
};

struct CommandLineReader {
  std::span<const OptionSpec> options;
  // Each option given, with its value when it takes one; a refusal to stop.
  std::function<std::optional<std::string>(const OptionSpec&, const std::string& value)> option;
  // Each operand, in order (after "--", anything); a refusal to stop.
  std::function<std::optional<std::string>(const std::string&)> operand;
};

// For a command line of --version alone: prints "<program> (LUNKERLEDGER)
// <version>", the version alone, and gives the tool's status (0, or 2 when
// standard output cannot be written). None for any other command line.
std::optional<int> PrintVersion(int argc, char** argv, const char* program);

// Reads argv through reader; true in help for --help or --version alone. The
// first refusal, whole ("<why>; see --help" for the reader's own), else none.
std::optional<std::string> ReadCommandLine(int argc, char** argv, const CommandLineReader& reader,
                                           bool& help);

struct ToolArguments {
  bool help = false;    // --help or --version: print the text and stop
  bool option = false;  // the tool's own option was given
  std::optional<std::string> directory;
  // Set when the command line is refused: the whole line after "<tool>: ".
  std::optional<std::string> refused;
  // The directory named is not one: "<tool>: <directory>: no such directory".
  bool noSuchDirectory = false;
};

// Reads argv; option is the tool's one option ("--repair", "--json").
ToolArguments ParseToolArguments(int argc, char** argv, std::string_view option);

// "<program>: <refusal>" on standard error; the status of a refused command
// line, 2.
int RefuseCommandLine(const char* program, const std::string& refusal);

// Whether standard output reaches one of the files of the log in
// logDirectory (a shell's >> onto it); when it does, that is said on standard
// error ("<program>: standard output is the log's <file>; nothing written").
bool StandardOutputIntoLog(const char* program, const std::string& logDirectory);

// Writes text to standard output and flushes it; false, with the reason on
// standard error, when it could not be written whole.
bool WriteStandardOutput(const char* program, std::string_view text);

}  // namespace lunker
