#include "tools/common/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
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
      parsed.directory = std::string(arg);
    }
  }
  std::error_code ignored;
  if (parsed.directory && !std::filesystem::is_directory(*parsed.directory, ignored)) {
    parsed.noSuchDirectory = true;
  }
  return parsed;
}

int RefuseCommandLine(const char* program, const std::string& why) {
  std::fprintf(stderr, "%s: %s; see --help\n", program, why.c_str());
  return 2;
}

bool WriteStandardOutput(const char* program, std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0 &&
      !std::ferror(stdout)) {
    return true;
  }
  std::fprintf(stderr, "%s: standard output: %s\n", program, std::strerror(errno));
  return false;
}

}  // namespace lunker
