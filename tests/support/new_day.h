#pragma once
// A new day for the store's tests, built the same way wherever a test stores
// one straight through the store rather than typing it.

#include <string>
#include <vector>

#include "store/log_files.h"

namespace lunker {

// A day at location on date (MMDDYY, one-digit parts with a leading blank):
// a comment naming the location, 72 degrees, 30.12 inches; catch line k
// (from 0) of BASS in "cove k+1" at 9:30 plus k minutes, k + 1 of them; the
// remarks lines as given, or numbered "remark k".
NewDay SampleNewDay(const std::string& location, const std::string& date, int details,
                    std::vector<std::string> remarks);
NewDay SampleNewDay(const std::string& location, const std::string& date, int details, int remarks);

}  // namespace lunker
