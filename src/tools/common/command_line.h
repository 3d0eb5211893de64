#pragma once
// The command line the tools share: one option of their own at most, --help
// or --version alone, "--" to end the options, and one directory at most.

#include <optional>
#include <string>
#include <string_view>

namespace lunker {

struct ToolArguments {
  bool help = false;    // --help or --version: print the text and stop
  bool option = false;  // the tool's own option was given
  std::optional<std::string> directory;
  // Set when the command line is refused: why, for "<tool>: <why>; see --help".
  std::optional<std::string> refused;
  // The directory named is not one: "<tool>: <directory>: no such directory".
  bool noSuchDirectory = false;
};

// Reads argv; option is the tool's one option ("--repair", "--json").
ToolArguments ParseToolArguments(int argc, char** argv, std::string_view option);

// "<program>: <why>; see --help" on standard error; the status of a refused
// command line, 2.
int RefuseCommandLine(const char* program, const std::string& why);

// Writes text to standard output and flushes it; false, with the reason on
// standard error, when it could not be written whole.
bool WriteStandardOutput(const char* program, std::string_view text);

}  // namespace lunker
