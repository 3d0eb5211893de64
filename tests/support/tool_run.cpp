/*
 * Runs a tool through sh with its two output streams sent to files, then reads back its exit
 * status and both files.
 */
#include "support/tool_run.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "support/tmux_session.h"

namespace lunker {

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

ToolRun RunTool(const TempDir& scratch, const char* binary,
                const std::vector<std::string>& arguments, const std::filesystem::path& input,
                const std::string& before) {
  // sh takes binary as $0 and the arguments as "$@", so each argument arrives unsplit. The
  // captured output is then just the status that echo prints, which std::stoi reads. before is
  // joined on directly, so it must end with its own separator.
  std::vector<std::string> argv = {
      "sh", "-c", before + "\"$0\" \"$@\" <\"$IN\" >\"$OUT\" 2>\"$ERR\"; echo $?", binary};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const std::filesystem::path out = scratch.path() / "stdout", err = scratch.path() / "stderr";
  ::setenv("IN", input.c_str(), 1);
  ::setenv("OUT", out.c_str(), 1);
  ::setenv("ERR", err.c_str(), 1);
  const ProcessResult result = RunProcess(argv);
  return {std::stoi(result.output), Slurp(out), Slurp(err)};
}

}  // namespace lunker
