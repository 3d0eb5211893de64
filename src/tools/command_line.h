#pragma once
// The command line both tools take: one option of their own at most, --help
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

}  // namespace lunker
