#pragma once
// A window of a file's records read in one go, for a reader going through
// the log: chains mostly run forward through their file, so the next record
// is nearly always in the window and a record costs no read of its own.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "store/log_files.h"

namespace lunker {

class RecordWindow {
 public:
  // records: how many are read at once.
  RecordWindow(LogFiles& log, LogPart part, std::int32_t records = 512);
  // Record n's bytes as stored, or none when the file does not hold it.
  const std::uint8_t* Record(std::int32_t n);

 private:
  LogFiles& log_;
  LogPart part_;
  std::size_t length_;
  std::vector<std::uint8_t> bytes_;
  std::int32_t first_ = 0, count_ = 0;
};

}  // namespace lunker
