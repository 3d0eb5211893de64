#pragma once
// The log as the statistics read it: one day at a time with its catch lines
// and remarks, through the store's reader, so that memory never grows with
// the log. Whatever a damaged log made us leave out gets one line, in the
// store's words.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "store/day_reader.h"
#include "store/file_io.h"
#include "store/log_files.h"

namespace lunker {

// Opens the log read-only and locked (throws MissingLogFile or SystemError, a
// log in use among them) and reads it on request.
class StatsSource : private DropReporter {
 public:
  explicit StatsSource(FileSystem& fs);

  std::int32_t DayCount() const { return log_.dayCount(); }
  // Day n with its lines and remarks, or none when n is no day of the file.
  std::optional<LoggedDay> Day(std::int32_t n);
  // Every day in file order; each is handed over once and not kept. Without
  // withRemarks, the days come without their remarks lines' text.
  void ForEachDay(const std::function<void(const LoggedDay&)>& visit, bool withRemarks = true);
  // The same days as stored, for a reader that takes only the fields it needs.
  void ForEachDayImages(const std::function<void(const DayImages&)>& visit,
                        bool withRemarks = true);

  // Days first to last as stored, read by a reader of their own, so that
  // several parts of the log can be read at once, each on a thread of its
  // own (the log's file system must then allow reads from several threads,
  // as the POSIX one does). What the reading leaves out is added to told, in
  // order, in the words Skip would be given; false when the day file ended
  // before last, the rest told as dropped.
  bool ForEachDayImagesIn(std::int32_t first, std::int32_t last, std::vector<std::string>& told,
                          const std::function<void(const DayImages&)>& visit,
                          bool withRemarks = true);

  // What was left out so far, each named once.
  const std::vector<std::string>& skipped() const { return skipped_; }
  void Skip(std::string line);

 private:
  void Dropped(const LogDrop& drop) override { Skip(drop.Sentence()); }

  LogFiles log_;
  std::vector<std::string> skipped_;
  DayReader reader_;
};

}  // namespace lunker
