/*
 * Checks how ReadCommandLine splits a command line into options, values and operands, and which
 * lines it refuses. Each case is turned into an argv array and read through two callbacks, which
 * write what they are given into one string, so order is checked along with content. Refusals come
 * back as text, and help as a separate flag.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tools/common/command_line.h"

namespace lunker {
namespace {

struct LineCase {
  std::vector<std::string> args;
  std::string seen;  // each option as name=value, each operand in brackets
  // The whole message expected, or nullopt when the line is accepted.
  std::optional<std::string> refused;
  bool help = false;
};

TEST(ToolsCommandLine, ReadsOptionsValuesAndOperandsInOrder) {
  const LineCase cases[] = {
      {{"--flag", "dir"}, "--flag= [dir] ", std::nullopt},
      {{"--value", "x", "--value=y=z"}, "--value=x --value=y=z ", std::nullopt},
      {{"--", "--flag", "-"}, "[--flag] [-] ", std::nullopt},
      {{"-"}, "[-] ", std::nullopt},
      {{"--help"}, "", std::nullopt, true},
      {{"--version", "x"}, "", "--version takes nothing else; see --help"},
      {{"--bogus"}, "", "unknown option --bogus; see --help"},
      {{"-x"}, "", "unknown option -x; see --help"},
      {{"--value"}, "", "--value needs a value; see --help"},
      {{"--flag=1"}, "", "--flag takes no value; see --help"},
      {{"a", "stop", "--bogus"}, "[a] ", "stopped at stop"},  // the first refusal wins
  };
  // The second member says that an option takes a value: --value needs one, and --flag refuses
  // one.
  static constexpr OptionSpec kOptions[] = {{"--flag"}, {"--value", true}};
  for (const LineCase& c : cases) {
    // argv needs writable strings, so the arguments are copied. The program name goes in before
    // any pointer is taken, since inserting can move the strings.
    std::vector<std::string> storage = c.args;
    storage.insert(storage.begin(), "tool");
    std::vector<char*> argv;
    for (std::string& arg : storage) argv.push_back(arg.data());
    std::string seen;
    const CommandLineReader reader{kOptions,
                                   [&](const OptionSpec& spec, const std::string& value) {
                                     // In "--value=y=z" only the first equals sign divides, so the
                                     // value is "y=z" and this adds "--value=y=z ".
                                     seen += std::string(spec.name) + "=" + value + " ";
                                     return std::optional<std::string>();
                                   },
                                   [&](const std::string& operand) -> std::optional<std::string> {
                                     // A returned text ends the reading with that refusal. In "a
                                     // stop --bogus" the bad option comes after stop, so it must
                                     // not be what is reported.
                                     if (operand == "stop") return "stopped at stop";
                                     seen += "[" + operand + "] ";
                                     return std::nullopt;
                                   }};
    bool help = false;
    const std::optional<std::string> refused =
        ReadCommandLine(static_cast<int>(argv.size()), argv.data(), reader, help);
    const std::string what = testing::PrintToString(c.args);
    EXPECT_EQ(refused, c.refused) << what;
    EXPECT_EQ(help, c.help) << what;
    // Callbacks may have run before a refusal, so their record is compared for accepted lines
    // only.
    if (!c.refused) {
      EXPECT_EQ(seen, c.seen) << what;
    }
  }
}

}  // namespace
}  // namespace lunker
