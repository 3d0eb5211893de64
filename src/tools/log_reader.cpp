/*
 * Reads a log's files record by record, by numbers that start at 1, and follows the links between
 * records. Opening takes the lock, then measures each file once; those counts bound the later
 * reads and rewrites. ChainWalker builds on NextLink and reports where a damaged chain breaks
 * instead of running on.
 */
#include "tools/log_reader.h"

#include <algorithm>
#include <array>
#include <limits>

#include "store/log_files.h"

namespace lunker {

const char* FileNameOf(LogPart part) {
  switch (part) {
    case LogPart::Day:
      return kDayFileName;
    case LogPart::Detail:
      return kDetailFileName;
    case LogPart::Remarks:
      return kRemarksFileName;
    case LogPart::Index:
      return kIndexFileName;
  }
  return "";
}

std::size_t RecordLengthOf(LogPart part) {
  switch (part) {
    case LogPart::Day:
      return kDayRecordLength;
    case LogPart::Detail:
      return kDetailRecordLength;
    case LogPart::Remarks:
      return kRemarksRecordLength;
    case LogPart::Index:
      return kIndexEntryLength;
  }
  // Not 0, because callers divide by this length.
  return 1;
}

MissingLogFile::MissingLogFile(const std::string& name)
    : std::runtime_error(name + ": no such file (not a complete log here)"), name_(name) {}

LogReader::LogReader(FileSystem& fs, bool writable) {
  for (LogPart part : kLogParts) {
    Part& p = parts_[Slot(part)];
    p.file = fs.OpenExisting(FileNameOf(part), writable);
    if (!p.file) throw MissingLogFile(FileNameOf(part));
    // The day file carries the program's lock; nothing is read before it is held.
    if (part == LogPart::Day) p.file->LockExclusive();
  }
  // Sizes are taken in a second loop, once every file is open and the lock is held, so the counts
  // belong to the log as locked.
  for (LogPart part : kLogParts) {
    Part& p = parts_[Slot(part)];
    p.size = p.file->Size();
    // Division drops a partial record at the end, which TrailingBytes reports: 1000 bytes of
    // 300-byte records would count 3 and leave 100. The cap keeps the count within a 32-bit record
    // number.
    p.count = static_cast<std::int32_t>(std::min<std::uint64_t>(
        p.size / RecordLengthOf(part), std::numeric_limits<std::int32_t>::max()));
  }
}

std::uint64_t LogReader::TrailingBytes(LogPart part) const {
  return parts_[Slot(part)].size % RecordLengthOf(part);
}

// out must be exactly one record long, since its size also gives the offset: record 3 of a
// 100-byte kind starts at 200. A short read counts as no record.
bool LogReader::ReadImage(LogPart part, std::int32_t n, std::span<std::uint8_t> out) {
  if (!Holds(part, n)) return false;
  const std::uint64_t offset = static_cast<std::uint64_t>(n - 1) * out.size();
  return FileOf(part).ReadAt(offset, out) == out.size();
}

std::optional<DayRecord> LogReader::Day(std::int32_t n) {
  DayImage image{};
  if (!ReadImage(LogPart::Day, n, image)) return std::nullopt;
  return DecodeDayRecord(image);
}

std::optional<DetailRecord> LogReader::Detail(std::int32_t n) {
  DetailImage image{};
  if (!ReadImage(LogPart::Detail, n, image)) return std::nullopt;
  return DecodeDetailRecord(image);
}

std::optional<RemarksRecord> LogReader::Remark(std::int32_t n) {
  RemarksImage image{};
  if (!ReadImage(LogPart::Remarks, n, image)) return std::nullopt;
  return DecodeRemarksRecord(image);
}

std::optional<IndexEntry> LogReader::Entry(std::int32_t n) {
  IndexImage image{};
  if (!ReadImage(LogPart::Index, n, image)) return std::nullopt;
  return DecodeIndexEntry(image);
}

// Only catch lines and remarks are chained; other parts give none, just as an unreadable record
// does.
std::optional<std::int32_t> LogReader::NextLink(LogPart part, std::int32_t n) {
  if (part == LogPart::Detail) {
    auto record = Detail(n);
    if (record) return record->nextDetail;
  } else if (part == LogPart::Remarks) {
    auto record = Remark(n);
    if (record) return record->nextRemark;
  }
  return std::nullopt;
}

// Replaces a whole existing record and never lengthens the file, so the counts taken at opening
// still hold.
void LogReader::Rewrite(LogPart part, std::int32_t n, std::span<const std::uint8_t> image) {
  if (!Holds(part, n) || image.size() != RecordLengthOf(part)) {
    throw std::out_of_range(std::string(FileNameOf(part)) + ": no such record to rewrite");
  }
  File& file = FileOf(part);
  file.WriteAt(static_cast<std::uint64_t>(n - 1) * image.size(), image);
  file.Sync();
}

// One slot more than there are records, so a record's number is its index; slot 0 stays unused.
ChainWalker::ChainWalker(LogReader& log, LogPart part)
    : log_(log), part_(part), visitedIn_(static_cast<std::size_t>(log.Count(part)) + 1, 0) {}

// Follows links until 0 or the first bad one, keeping the sound records before it. Links 3, 5, 3
// give records 3 and 5, a Cycle, badLink 3 and badFrom 5. A badFrom of 0 means that first itself
// was bad.
ChainWalk ChainWalker::Walk(std::int32_t first) {
  ChainWalk walk;
  // Each walk marks records with its own number, so old marks need no clearing and a record met in
  // an earlier walk is not taken for a cycle.
  ++walk_;
  std::int32_t from = 0;
  std::int32_t link = first;
  while (link != 0) {
    if (!log_.Holds(part_, link)) {
      walk.end = ChainEnd::Outside;
    } else if (visitedIn_[static_cast<std::size_t>(link)] == walk_) {
      walk.end = ChainEnd::Cycle;
    } else {
      auto next = log_.NextLink(part_, link);
      // A file cut short while we read it holds no such record any more.
      if (!next) {
        walk.end = ChainEnd::Outside;
      } else {
        visitedIn_[static_cast<std::size_t>(link)] = walk_;
        walk.records.push_back(link);
        from = link;
        link = *next;
        continue;
      }
    }
    walk.badLink = link;
    walk.badFrom = from;
    break;
  }
  return walk;
}

IndexEntry ExpectedIndexEntry(const DayRecord& day, std::int32_t d) { return IndexEntryOf(day, d); }

}  // namespace lunker
