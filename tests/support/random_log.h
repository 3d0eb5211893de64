#pragma once
// Logs for the random-key runs: a valid log of random days written through the
// store, and ways to damage one as a bad disk or a foreign writer might.

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace lunker {

// Stores days random days (a few share their location and month, some have
// no lines) in dir through the store, on an in-memory disk, then writes the
// four files into dir.
void WriteRandomLog(const std::filesystem::path& dir, std::mt19937& random, int days);

// Appends plain days (no lines, a handful of keys) with their index entries
// straight to the files until the log holds days days.
void FillLog(const std::filesystem::path& dir, int days);

// Calls check on each of three random logs of days days, the same every
// run, each in a directory of its own: one plain and two damaged.
void ForSomeRandomLogs(int days, const std::function<void(const std::filesystem::path&)>& check);

// Damages the log in dir a few times over and returns a line per damage done:
// flipped bytes, links outside their file, chains turned into cycles, lines
// moved to another day, index entries naming no day, partial trailing records.
std::vector<std::string> DamageLog(const std::filesystem::path& dir, std::mt19937& random);

}  // namespace lunker
