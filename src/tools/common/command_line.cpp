/*
 * Walks argv once and hands each option and operand, in order, to the handlers of a
 * CommandLineReader; the first refusal ends the walk. ParseToolArguments is the ready-made reader
 * for a tool with one flag and one directory, and keeps what its handlers see in a ToolArguments.
 * The other functions are the output side: the version line, refusals and plain text, with 2 as
 * the status of failure.
 */
#include "tools/common/command_line.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/text.h"
#include "base/version.h"
#include "store/output_guard.h"

namespace lunker {

std::optional<std::string> ReadCommandLine(int argc, char** argv, const CommandLineReader& reader,
                                           bool& help) {
  const auto refuse = [](std::string why) { return why + std::string(kSeeHelp); };
  // An "=" joins a value only to a tool that has options with values.
  bool valued = false;
  for (const OptionSpec& spec : reader.options) valued = valued || spec.takesValue;
  help = false;
  bool options = true;
  for (int k = 1; k < argc; ++k) {
    std::string arg = argv[k];
    if (options && (arg == "--help" || arg == "--version")) {
      // argc counts the program name, so 2 means alone. In "--json --help" the handler for --json
      // has already run when this refuses, so handlers should do nothing that a later refusal
      // would have to undo.
      if (argc != 2) return refuse(arg + " takes nothing else");
      help = true;
      return std::nullopt;
    }
    if (!options || arg.size() < 2 || arg[0] != '-') {
      if (auto refused = reader.operand(arg)) return refused;
      continue;
    }
    if (arg == "--") {
      options = false;
      continue;
    }
    std::optional<std::string> value;
    // Splits at the first "=", so "--where=a=b" gives the value "a=b", and "--where=" an empty
    // value that is still present and takes no further argument. When the tool has only flags
    // nothing is split, and "--json=x" is refused below as an unknown option, whole.
    if (const auto equals = arg.find('=');
        valued && arg.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = arg.substr(equals + 1);
      arg.resize(equals);
    }
    const OptionSpec* spec = nullptr;
    for (const OptionSpec& known : reader.options) {
      if (known.name == arg) spec = &known;
    }
    if (spec == nullptr) return refuse("unknown option " + arg);
    if (spec->takesValue && !value) {
      if (k + 1 >= argc) return refuse(arg + " needs a value");
      // The next argument is taken whatever it looks like, even "--" or "--help"; the increment
      // keeps the loop from reading it again.
      value = argv[++k];
    }
    if (!spec->takesValue && value) return refuse(arg + " takes no value");
    if (auto refused = reader.option(*spec, value.value_or(""))) return refused;
  }
  return std::nullopt;
}

ToolArguments ParseToolArguments(int argc, char** argv, std::string_view option) {
  ToolArguments parsed;
  // takesValue stays false here, so the option handler can ignore its value.
  const OptionSpec options[] = {{option}};
  CommandLineReader reader{options,
                           [&](const OptionSpec&, const std::string&) {
                             parsed.option = true;
                             return std::optional<std::string>();
                           },
                           [&](const std::string& operand) -> std::optional<std::string> {
                             if (parsed.directory) {
                               return "takes one directory at most" + std::string(kSeeHelp);
                             }
                             parsed.directory = operand;
                             return std::nullopt;
                           }};
  parsed.refused = ReadCommandLine(argc, argv, reader, parsed.help);
  if (parsed.refused || parsed.help) return parsed;
  std::error_code ignored;
  // The overload with an error code does not throw: a path that cannot be examined counts as no
  // directory.
  if (parsed.directory && !std::filesystem::is_directory(*parsed.directory, ignored)) {
    parsed.noSuchDirectory = true;
  }
  return parsed;
}

std::optional<int> PrintVersion(int argc, char** argv, const char* program) {
  if (argc != 2 || std::string_view(argv[1]) != "--version") return std::nullopt;
  const std::string line = std::string(program) + " (LUNKERLEDGER) " + kProductVersion + "\n";
  return WriteStandardOutput(program, line) ? 0 : 2;
}

int RefuseCommandLine(const char* program, const std::string& refusal) {
  std::fprintf(stderr, "%s: %s\n", program, VisibleText(refusal).c_str());
  return 2;
}

bool StandardOutputIntoLog(const char* program, const std::string& logDirectory) {
  const std::optional<std::string> owned = LogFileOpenAs(logDirectory, STDOUT_FILENO);
  if (owned) {
    std::fprintf(stderr, "%s: standard output is the log's %s; nothing written\n", program,
                 owned->c_str());
  }
  return owned.has_value();
}

bool WriteStandardOutput(const char* program, std::string_view text) {
  // fwrite may only fill the buffer, so a full disk can show up as late as fflush; both must
  // succeed before the text counts as written.
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0 &&
      !std::ferror(stdout)) {
    return true;
  }
  std::fprintf(stderr, "%s: standard output: %s\n", program, std::strerror(errno));
  return false;
}

}  // namespace lunker
