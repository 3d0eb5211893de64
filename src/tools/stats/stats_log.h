#pragma once
// The log as the statistics read it: one day at a time with its catch lines
// and remarks, so that memory never grows with the log. Whatever a damaged
// log made us leave out gets one line, worded as the export words it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "store/file_io.h"
#include "store/log_files.h"
#include "store/records.h"

namespace lunker {

struct LoggedDay {
  std::int32_t number = 0;  // its record number in the day file
  DayRecord day;
  std::vector<DetailRecord> lines;  // in chain order
  std::vector<std::string> remarks;
};

// Opens the log read-only and locked (throws MissingLogFile or SystemError, a
// log in use among them) and reads it on request.
class StatsSource {
 public:
  explicit StatsSource(FileSystem& fs);

  std::int32_t DayCount() const { return log_.dayCount(); }
  // Day n with its lines and remarks, or none when n is no day of the file.
  std::optional<LoggedDay> Day(std::int32_t n);
  // Every day in file order; each is handed over once and not kept.
  void ForEachDay(const std::function<void(const LoggedDay&)>& visit);

  // What was left out so far, each named once.
  const std::vector<std::string>& skipped() const { return skipped_; }
  void Skip(std::string line);

 private:
  // A window of a file's records read in one go: chains mostly run forward
  // through their file, so a day's lines are nearly always in the window.
  class Window {
   public:
    Window(LogFiles& log, LogPart part);
    // Record n's bytes, or none when it cannot be read.
    const std::uint8_t* Record(std::int32_t n);

   private:
    LogFiles& log_;
    LogPart part_;
    std::vector<std::uint8_t> bytes_;
    std::int32_t first_ = 0, count_ = 0;
  };

  void ReadDay(std::int32_t n, LoggedDay& out);
  // The chain from first, its records handed to take, bounded as the store's walks are.
  template <class Take>
  void Walk(LogPart part, Window& window, std::int32_t d, std::int32_t first, Take take);

  LogFiles log_;
  Window days_, details_, remarks_;
  std::vector<std::int32_t> visited_;  // of the walk under way
  std::vector<std::string> skipped_;
};

}  // namespace lunker
