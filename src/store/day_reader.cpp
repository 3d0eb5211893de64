/*
 * Turns a log's day records and the chains of lines linked from them into whole days, either
 * decoded or as raw record bytes. Next goes through NextOf to Read, which fetches the day record
 * first, since ReadChains then takes the two chain heads from it and has Walk follow each. Damage
 * does not stop a chain's day from being returned: what was reached before the bad link is kept,
 * and the reporter gets a LogDrop whose Sentence words it. The walks share one record of visited
 * numbers, cleared as each begins.
 */
#include "store/day_reader.h"

#include <algorithm>
#include <span>

#include "base/text.h"

namespace lunker {

namespace {

// Past this many records a walk looks up where it has been in a set.
constexpr std::size_t kShortChain = 32;

}  // namespace

std::string LogDrop::Sentence() const {
  switch (kind) {
    case Kind::PartialRecord:
      return std::string(FileNameOf(part)) + ": partial record " + std::to_string(record) + " (" +
             std::to_string(bytes) + " bytes) left out";
    case Kind::Days:
      return std::string(FileNameOf(part)) + ": " +
             (record == lastRecord ? "day " + std::to_string(record)
                                   : "days " + std::to_string(record) + " to " +
                                         std::to_string(lastRecord)) +
             " could not be read; left out";
    case Kind::Chain:
      break;
  }
  std::string line = "day " + std::to_string(day) + ": " +
                     (part == LogPart::Detail ? "detail" : "remarks") + " chain stopped at link " +
                     std::to_string(badLink);
  // A badFrom of 0 can't be a record, as 0 ends a chain, so it marks the day's own first link as
  // the bad one.
  line += badFrom == 0 ? " from the day" : " from record " + std::to_string(badFrom);
  line += end == ChainEnd::Cycle ? ", back into the chain" : ", outside its file";
  return line;
}

DayReader::DayReader(LogFiles& log, DropReporter& reporter, bool tellPartials)
    : log_(log),
      reporter_(reporter),
      days_(log, LogPart::Day),
      details_(log, LogPart::Detail),
      remarks_(log, LogPart::Remarks) {
  if (!tellPartials) return;
  for (LogPart part : kLogParts) {
    // A partial record is numbered one past the whole ones: with 12 whole records it is reported
    // as record 13. Leftover bytes in the index file are passed over.
    if (log_.TrailingBytes(part) == 0 || part == LogPart::Index) continue;
    LogDrop drop;
    drop.kind = LogDrop::Kind::PartialRecord;
    drop.part = part;
    drop.record = static_cast<std::int64_t>(log_.Count(part)) + 1;
    drop.bytes = log_.TrailingBytes(part);
    reporter_.Dropped(drop);
  }
}

// Follows one chain from first, handing each record to take, which returns the next link; 0 ends
// the chain, and a first of 0 means there is none. Each number is checked against those already
// visited, so a damaged chain can't loop for ever. With links 5, 7, 5 the third step stops with
// badLink 5 and badFrom 7, and records 5 and 7 have already been taken.
template <class Take>
void DayReader::Walk(LogPart part, RecordWindow& window, std::int32_t d, std::int32_t first,
                     Take take) {
  visited_.clear();
  longChain_.clear();
  std::int32_t from = 0;
  for (std::int32_t n = first; n != 0;) {
    const bool seen = visited_.size() < kShortChain
                          ? std::find(visited_.begin(), visited_.end(), n) != visited_.end()
                          : longChain_.count(n) > 0;
    // Outside the file, or in a file cut short while it is read.
    const std::uint8_t* image = seen ? nullptr : window.Record(n);
    if (image == nullptr) {
      LogDrop drop;
      drop.part = part;
      drop.day = d;
      drop.end = seen ? ChainEnd::Cycle : ChainEnd::Outside;
      drop.badLink = n;
      drop.badFrom = from;
      reporter_.Dropped(drop);
      return;
    }
    visited_.push_back(n);
    // The set is filled in one go when the 32nd record is noted, just before the check above
    // switches to it; from the 33rd on, numbers are added singly.
    if (visited_.size() == kShortChain) longChain_.insert(visited_.begin(), visited_.end());
    if (visited_.size() > kShortChain) longChain_.insert(n);
    from = n;
    n = take(n, image);
  }
}

void DayReader::ReadChains(std::int32_t d, LoggedDay& out) {
  out.number = d;
  // Decoded in place: the strings of the last day's records are reused.
  std::size_t lines = 0;
  out.lineRecords.clear();
  Walk(LogPart::Detail, details_, d, out.day.firstDetail,
       [&](std::int32_t n, const std::uint8_t* image) {
         if (lines == out.lines.size()) out.lines.emplace_back();
         DetailRecord& line = out.lines[lines++];
         DecodeInto(std::span<const std::uint8_t, kDetailRecordLength>(image, kDetailRecordLength),
                    line);
         out.lineRecords.push_back(n);
         return line.nextDetail;
       });
  // Cuts off lines left over from a longer day read into the same object before.
  out.lines.resize(lines);
  out.remarks.clear();
  out.remarkRecords.clear();
  Walk(LogPart::Remarks, remarks_, d, out.day.firstRemark,
       [&](std::int32_t n, const std::uint8_t* image) {
         DecodeInto(
             std::span<const std::uint8_t, kRemarksRecordLength>(image, kRemarksRecordLength),
             remark_);
         // The record is decoded even when its text isn't wanted, because the walk needs its link.
         if (remarksText_) out.remarks.push_back(TrimmedUtf8(remark_.text));
         out.remarkRecords.push_back(n);
         return remark_.nextRemark;
       });
}

void DayReader::ReadChains(std::int32_t d, DayImages& out) {
  out.number = d;
  // Copied out of the windows: a chain that jumps back reloads one.
  std::size_t lines = 0, remarks = 0;
  out.lineRecords.clear();
  Walk(LogPart::Detail, details_, d, FirstDetailLink(out.day),
       [&](std::int32_t n, const std::uint8_t* image) {
         if (lines == out.lines.size()) out.lines.emplace_back();
         DetailImage& line = out.lines[lines++];
         std::copy_n(image, kDetailRecordLength, line.begin());
         out.lineRecords.push_back(n);
         return NextDetailLink(line);
       });
  out.lines.resize(lines);
  out.remarkRecords.clear();
  Walk(LogPart::Remarks, remarks_, d, FirstRemarkLink(out.day),
       [&](std::int32_t n, const std::uint8_t* image) {
         out.remarkRecords.push_back(n);
         // Without their text, nor their records: the link is read in place.
         if (!remarksText_) return LinkAt(image + kNextRemarkAt);
         if (remarks == out.remarks.size()) out.remarks.emplace_back();
         RemarksImage& remark = out.remarks[remarks++];
         std::copy_n(image, kRemarksRecordLength, remark.begin());
         return NextRemarkLink(remark);
       });
  out.remarks.resize(remarks);
}

// Works from the images alone, without touching the log. Images read without remarks text carry no
// remarks, so none come out here even with remarksText set, though their record numbers are still
// copied.
void DecodeDay(const DayImages& images, LoggedDay& out, bool remarksText) {
  out.number = images.number;
  DecodeInto(std::span<const std::uint8_t, kDayRecordLength>(images.day), out.day);
  out.lines.resize(images.lines.size());
  for (std::size_t k = 0; k < images.lines.size(); ++k)
    DecodeInto(std::span<const std::uint8_t, kDetailRecordLength>(images.lines[k]), out.lines[k]);
  out.lineRecords = images.lineRecords;
  out.remarks.clear();
  if (remarksText) {
    for (const RemarksImage& image : images.remarks)
      out.remarks.push_back(TrimmedUtf8(DecodeRemarksRecord(image).text));
  }
  out.remarkRecords = images.remarkRecords;
}

// False means the day record itself could not be had; out is then unchanged and nothing is
// reported here. A broken chain still gives true.
bool DayReader::Read(std::int32_t n, DayImages& out) {
  const std::uint8_t* image = days_.Record(n);
  if (image == nullptr) return false;
  std::copy_n(image, kDayRecordLength, out.day.begin());
  ReadChains(n, out);
  return true;
}

bool DayReader::Read(std::int32_t n, LoggedDay& out) {
  const std::uint8_t* image = days_.Record(n);
  if (image == nullptr) return false;
  DecodeInto(std::span<const std::uint8_t, kDayRecordLength>(image, kDayRecordLength), out.day);
  ReadChains(n, out);
  return true;
}

template <class Day>
bool DayReader::NextOf(Day& out) {
  const std::int32_t count = log_.dayCount();
  if (next_ > count) return false;
  if (!Read(next_, out)) {
    LogDrop drop;
    drop.kind = LogDrop::Kind::Days;
    drop.record = next_;
    drop.lastRecord = count;
    // One unreadable day ends the pass: with 10 days and a failure at 8, days 8 to 10 are reported
    // as a single drop. Moving next_ past the count first keeps a further call from reporting them
    // again.
    next_ = count + 1;
    reporter_.Dropped(drop);
    return false;
  }
  ++next_;
  return true;
}

bool DayReader::Next(LoggedDay& out) { return NextOf(out); }

bool DayReader::Next(DayImages& out) { return NextOf(out); }

}  // namespace lunker
