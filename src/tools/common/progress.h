#pragma once
// A progress bar on standard error for work that takes more than a moment,
// drawn only on a terminal and only once the work has gone on for a while.

#include <chrono>
#include <cstdio>
#include <string>

namespace lunker {

class ProgressBar {
 public:
  // Draws on out when terminal says it is one; what names the counted things.
  ProgressBar(std::FILE* out, bool terminal, std::string what);
  ~ProgressBar() { Clear(); }

  // done of total, as a bar; with no total known, the count alone.
  void Show(long done, long total);
  // A bar filled to fraction (0 to 1) beside text.
  void Show(double fraction, const std::string& text);
  // Takes the bar off the line, so what follows starts on a clean one.
  void Clear();

 private:
  std::FILE* out_;
  bool terminal_;
  std::string what_;
  std::chrono::steady_clock::time_point start_, drawn_;
  bool shown_ = false;
};

}  // namespace lunker
