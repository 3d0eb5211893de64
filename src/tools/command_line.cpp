/*
 * Reads argv once from left to right into a ToolArguments and stops at the first argument it must
 * refuse. The disk is looked at only after the whole line has been accepted, so a refusal or a
 * help request never depends on the directory.
 */
#include "tools/command_line.h"

#include <filesystem>
#include <system_error>

namespace lunker {

ToolArguments ParseToolArguments(int argc, char** argv, std::string_view option) {
  ToolArguments parsed;
  bool options = true;
  for (int k = 1; k < argc; ++k) {
    const std::string_view arg = argv[k];
    if (options && (arg == "--help" || arg == "--version")) {
      if (argc != 2) {
        parsed.refused = std::string(arg) + " takes nothing else";
      } else {
        parsed.help = true;
      }
      return parsed;
    }
    if (options && arg == "--") {
      options = false;
    } else if (options && arg == option) {
      parsed.option = true;
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      parsed.refused = "unknown option " + std::string(arg);
      return parsed;
    } else if (parsed.directory) {
      parsed.refused = "takes one directory at most";
      return parsed;
    } else {
      // A lone "-" lands here too, as does a name with a leading dash after "--".
      parsed.directory = std::string(arg);
    }
  }
  std::error_code ignored;
  if (parsed.directory && !std::filesystem::is_directory(*parsed.directory, ignored)) {
    parsed.noSuchDirectory = true;
  }
  return parsed;
}

}  // namespace lunker
