#pragma once
// Running one of the built tools as a shell would, with its standard output
// and standard error kept apart, for the tools' end-to-end tests.

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace lunker {

struct ToolRun {
  int status = -1;
  std::string out, err;
};

// A file's whole contents, empty when it cannot be read.
std::string Slurp(const std::filesystem::path& path);

// Runs binary with arguments, standard input from input; the outputs are kept
// in scratch. before is shell text run first (a limit to set).
ToolRun RunTool(const TempDir& scratch, const char* binary,
                const std::vector<std::string>& arguments,
                const std::filesystem::path& input = "/dev/null", const std::string& before = "");

}  // namespace lunker
