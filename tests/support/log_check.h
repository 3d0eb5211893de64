#pragma once
// A consistency check of a log on disk, from the four files' bytes alone: what
// a reader of the log would trip over. Records no day reaches (what a store cut
// short leaves behind) and a trailing partial record are not faults: no screen
// ever shows them and the next append takes their place.

#include <filesystem>
#include <string>
#include <vector>

namespace lunker {

// One line per fault, each "FILE n: what", naming the record the fault is about.
std::vector<std::string> LogProblems(const std::filesystem::path& dir);

// What lunkerledger-check reports as damage in the log in dir (its notes on
// dead space left out): the program's own check, beside the tests' one.
std::vector<std::string> CheckToolProblems(const std::filesystem::path& dir);

// The "FILE n" a problem line is about.
std::string ProblemPlace(const std::string& problem);

}  // namespace lunker
