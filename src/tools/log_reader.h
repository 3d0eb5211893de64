#pragma once
// The log as the check, the repair and the export see it: the four files as
// they are, opened only when they exist (nothing is ever created here) and
// locked like the program does, with chain walks that can neither loop nor
// leave their file.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/file_io.h"
#include "store/records.h"

namespace lunker {

enum class LogPart { Day, Detail, Remarks, Index };
inline constexpr LogPart kLogParts[] = {LogPart::Day, LogPart::Detail, LogPart::Remarks,
                                        LogPart::Index};

const char* FileNameOf(LogPart part);
std::size_t RecordLengthOf(LogPart part);

// A log file that is not there: the tools report it and create nothing.
class MissingLogFile : public std::runtime_error {
 public:
  explicit MissingLogFile(const std::string& name);
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

class LogReader {
 public:
  // Opens the four files (for writing too when writable), locks the log against
  // the program and the other tools, and counts the records. Throws
  // MissingLogFile, or SystemError (a log in use among them).
  LogReader(FileSystem& fs, bool writable);

  std::int32_t Count(LogPart part) const { return parts_[Slot(part)].count; }
  // Bytes after the last whole record: a record cut short.
  std::uint64_t TrailingBytes(LogPart part) const;
  bool Holds(LogPart part, std::int32_t n) const { return n >= 1 && n <= Count(part); }
  File& FileOf(LogPart part) { return *parts_[Slot(part)].file; }

  // Record n, or none when n is outside its file.
  std::optional<DayRecord> Day(std::int32_t n);
  std::optional<DetailRecord> Detail(std::int32_t n);
  std::optional<RemarksRecord> Remark(std::int32_t n);
  std::optional<IndexEntry> Entry(std::int32_t n);

  // The link from record n of a chain file to the next record (0 = the last).
  std::optional<std::int32_t> NextLink(LogPart part, std::int32_t n);

  // For a repair: rewrites record n in place, synced before returning.
  void Rewrite(LogPart part, std::int32_t n, std::span<const std::uint8_t> image);

 private:
  struct Part {
    std::unique_ptr<File> file;
    std::uint64_t size = 0;
    std::int32_t count = 0;
  };
  static std::size_t Slot(LogPart part) { return static_cast<std::size_t>(part); }
  bool ReadImage(LogPart part, std::int32_t n, std::span<std::uint8_t> out);

  Part parts_[4];
};

// Where a chain walk stopped.
enum class ChainEnd {
  Last,     // a link 0: the chain is whole
  Outside,  // a link to a record number outside the file
  Cycle,    // a link back to a record this walk has already visited
};

struct ChainWalk {
  std::vector<std::int32_t> records;  // in chain order
  ChainEnd end = ChainEnd::Last;
  std::int32_t badLink = 0;  // the link that stopped the walk, when not Last
  std::int32_t badFrom = 0;  // the record holding it; 0 = the day's first link
};

// Walks chains of one file; reuses one visited table, so that walking every day
// of a large log costs no more than reading its records.
class ChainWalker {
 public:
  ChainWalker(LogReader& log, LogPart part);
  ChainWalk Walk(std::int32_t first);

 private:
  LogReader& log_;
  LogPart part_;
  std::vector<std::uint32_t> visitedIn_;  // per record: the walk that visited it
  std::uint32_t walk_ = 0;
};

// The index entry the store writes for day d: location, the year of its date,
// and its month with a leading blank written as "0".
IndexEntry ExpectedIndexEntry(const DayRecord& day, std::int32_t d);

}  // namespace lunker
