#include "tools/stats/stats_log.h"

#include <algorithm>
#include <span>
#include <unordered_set>

#include "base/text.h"

namespace lunker {

namespace {

constexpr std::int32_t kWindowRecords = 256;
// Past this many records a walk looks up where it has been in a set.
constexpr std::size_t kShortChain = 32;

std::int32_t NextLink(LogPart part, const std::uint8_t* image, DetailRecord& line,
                      RemarksRecord& remark) {
  if (part == LogPart::Detail) {
    line = DecodeDetailRecord(
        std::span<const std::uint8_t, kDetailRecordLength>(image, kDetailRecordLength));
    return line.nextDetail;
  }
  remark = DecodeRemarksRecord(
      std::span<const std::uint8_t, kRemarksRecordLength>(image, kRemarksRecordLength));
  return remark.nextRemark;
}

}  // namespace

StatsSource::Window::Window(LogFiles& log, LogPart part)
    : log_(log), part_(part), bytes_(kWindowRecords * RecordLengthOf(part)) {}

const std::uint8_t* StatsSource::Window::Record(std::int32_t n) {
  if (n < first_ || n >= first_ + count_) {
    first_ = n;
    count_ = log_.ReadRawRecords(part_, n, bytes_);
    if (count_ == 0) return nullptr;
  }
  return bytes_.data() + static_cast<std::size_t>(n - first_) * RecordLengthOf(part_);
}

StatsSource::StatsSource(FileSystem& fs)
    : log_(LogFiles::OpenExisting(fs, LogAccess::ReadOnly)),
      days_(log_, LogPart::Day),
      details_(log_, LogPart::Detail),
      remarks_(log_, LogPart::Remarks) {
  for (LogPart part : kLogParts) {
    if (log_.TrailingBytes(part) == 0 || part == LogPart::Index) continue;
    Skip(std::string(FileNameOf(part)) + ": partial record " +
         std::to_string(static_cast<std::int64_t>(log_.Count(part)) + 1) + " (" +
         std::to_string(log_.TrailingBytes(part)) + " bytes) left out");
  }
}

void StatsSource::Skip(std::string line) {
  // A day read twice (--like DAY, then the walk) must not report twice.
  if (std::find(skipped_.begin(), skipped_.end(), line) == skipped_.end())
    skipped_.push_back(std::move(line));
}

template <class Take>
void StatsSource::Walk(LogPart part, Window& window, std::int32_t d, std::int32_t first,
                       Take take) {
  visited_.clear();
  std::unordered_set<std::int32_t> longChain;
  std::int32_t from = 0;
  DetailRecord line;
  RemarksRecord remark;
  for (std::int32_t n = first; n != 0;) {
    const bool seen = visited_.size() < kShortChain
                          ? std::find(visited_.begin(), visited_.end(), n) != visited_.end()
                          : longChain.count(n) > 0;
    const std::uint8_t* image = seen || !log_.Holds(part, n) ? nullptr : window.Record(n);
    if (image == nullptr) {
      std::string what = "day " + std::to_string(d) + ": " +
                         (part == LogPart::Detail ? "detail" : "remarks") +
                         " chain stopped at link " + std::to_string(n);
      what += from == 0 ? " from the day" : " from record " + std::to_string(from);
      what += seen ? ", back into the chain" : ", outside its file";
      Skip(std::move(what));
      return;
    }
    visited_.push_back(n);
    if (visited_.size() == kShortChain) longChain.insert(visited_.begin(), visited_.end());
    if (visited_.size() > kShortChain) longChain.insert(n);
    from = n;
    n = NextLink(part, image, line, remark);
    take(line, remark);
  }
}

void StatsSource::ReadDay(std::int32_t n, LoggedDay& out) {
  out.number = n;
  out.day = DecodeDayRecord(
      std::span<const std::uint8_t, kDayRecordLength>(days_.Record(n), kDayRecordLength));
  out.lines.clear();
  out.remarks.clear();
  Walk(LogPart::Detail, details_, n, out.day.firstDetail,
       [&](const DetailRecord& line, const RemarksRecord&) { out.lines.push_back(line); });
  Walk(LogPart::Remarks, remarks_, n, out.day.firstRemark,
       [&](const DetailRecord&, const RemarksRecord& remark) {
         out.remarks.push_back(TrimmedUtf8(remark.text));
       });
}

std::optional<LoggedDay> StatsSource::Day(std::int32_t n) {
  if (!log_.Holds(LogPart::Day, n) || days_.Record(n) == nullptr) return std::nullopt;
  LoggedDay day;
  ReadDay(n, day);
  return day;
}

void StatsSource::ForEachDay(const std::function<void(const LoggedDay&)>& visit) {
  LoggedDay day;  // one buffer for the whole walk
  for (std::int32_t d = 1; d <= log_.dayCount(); ++d) {
    // A day file cut short behind our back ends the walk.
    if (days_.Record(d) == nullptr) break;
    ReadDay(d, day);
    visit(day);
  }
}

}  // namespace lunker
