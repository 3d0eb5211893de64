/*
 * Serves records by number from one buffer, refilled from the asked record onward whenever that
 * number falls outside it, so a returned pointer holds only until the next refill.
 */
#include "store/record_window.h"

namespace lunker {

RecordWindow::RecordWindow(LogFiles& log, LogPart part, std::int32_t records)
    : log_(log),
      part_(part),
      length_(RecordLengthOf(part)),
      bytes_(static_cast<std::size_t>(records) * length_) {}

const std::uint8_t* RecordWindow::Record(std::int32_t n) {
  if (n < first_ || n >= first_ + count_) {
    if (!log_.Holds(part_, n)) return nullptr;
    first_ = n;
    count_ = log_.ReadRawRecords(part_, n, bytes_);
    if (count_ == 0) return nullptr;
  }
  return bytes_.data() + static_cast<std::size_t>(n - first_) * length_;
}

}  // namespace lunker
