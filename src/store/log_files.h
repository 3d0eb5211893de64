#pragma once
// The four record files of the log and their record counts: the one owner of
// the files, for the program and for the tools alike. A new record always goes
// at count + 1; a record number outside 1..count reads as "no record", so a
// broken link can neither crash nor hang a reader.
//
// A tool reads a log this way, creating and writing nothing:
//   LogFiles log = LogFiles::OpenExisting(fs, LogAccess::ReadOnly);  // locked
//   log.Count(LogPart::Day), log.TrailingBytes(LogPart::Day)  // whole records, partial bytes
//   log.ReadDay(n), ReadDetail, ReadRemark, ReadIndexEntry, ReadRaw  // record n, or none
//   log.Walk(LogPart::Detail, day.firstDetail)  // the records, where and why the walk ended
// MissingLogFile (a SystemError) names the files that are not there; a log in
// use throws SystemError. The lock is held until the LogFiles is destroyed.
//
// A folder holds a log when it holds all four files, and none when it holds
// none of them; one holding only some is part of a log (a backup half copied)
// and is refused by every open, never completed: new files there would take
// record numbers the old days already link to.

#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/system_error.h"
#include "store/file_io.h"
#include "store/location_index.h"
#include "store/records.h"

namespace lunker {

class DayCommit;

inline constexpr const char* kDayFileName = "LUNKLDG.HDR";
inline constexpr const char* kDetailFileName = "LUNKLDG.DTL";
inline constexpr const char* kRemarksFileName = "LUNKLDG.REM";
inline constexpr const char* kIndexFileName = "LUNKLDG.IDX";
// Where the program appends a report no print queue takes, beside the log.
inline constexpr const char* kPrintFileName = "LUNKLDG.PRN";
// The index a repair replaced, kept beside the log.
inline constexpr const char* kIndexBackupName = "LUNKLDG.IDX.bak";

// The repair's new index file: the old one's bytes (oldBytes) are copied
// aside as kIndexBackupName and the new one made durable under a temporary
// name before it takes the index's place in one rename, so the log always has
// an index file, old or new. A LogFiles opened before still reads the old one.
void ReplaceIndexFile(FileSystem& fs, const std::vector<std::uint8_t>& oldBytes,
                      const std::vector<std::uint8_t>& entries);

// A new day as typed: links, record numbers and back links are filled in by StoreNewDay.
struct NewDay {
  DayRecord day;
  std::vector<DetailRecord> details;
  std::vector<std::string> remarks;  // each at most kRemarksTextWidth characters
};

// The same as its records' bytes, every field as it is to be stored and the
// links aside: what an import keeps between its readings, stored without
// being decoded and encoded again.
struct NewDayImages {
  DayImage day{};
  std::vector<DetailImage> details;
  std::vector<RemarksImage> remarks;
};

struct StoredDay {
  std::int32_t dayRecord = 0;
  IndexKey key;
};

// The four files by kind, for the readers that walk all of them alike.
enum class LogPart { Day, Detail, Remarks, Index };
inline constexpr LogPart kLogParts[] = {LogPart::Day, LogPart::Detail, LogPart::Remarks,
                                        LogPart::Index};
const char* FileNameOf(LogPart part);
std::size_t RecordLengthOf(LogPart part);

// How the four files are opened.
enum class LogAccess {
  // The program's: the four files are opened for writing, or created where
  // none of them is there; where only some are, MissingLogFile. Where every
  // file is there but one cannot be written (read-only media, no write
  // permission), the log is opened as ReadOnly instead.
  OpenOrCreate,
  // Existing files only, for reading: nothing is created, written or synced.
  ReadOnly,
  // Existing files only, for reading and writing: a repair's rewrites.
  Repair,
};

// What an open found of a rewrite of the whole log (store/log_rewrite.h).
enum class RewriteState {
  None,
  // New files of a rewrite cut short before its commit: thrown away.
  ThrownAway,
  // A committed rewrite cut short: completed, the log is the new one.
  RolledForward,
  // Only read: a rewrite cut short before its commit; the old log is read.
  Uncommitted,
  // Only read: a committed rewrite cut short; the new log is read.
  Committed,
};
// One line telling a user what was found, empty for None.
std::string RewriteNote(RewriteState state);

// Log files that are not there, named in one line: every one missing, where
// nothing may be created or where the others are.
class MissingLogFile : public SystemError {
 public:
  explicit MissingLogFile(std::vector<std::string> names);
  const std::vector<std::string>& names() const { return names_; }
  // None of the four is there: no log at all (a new one), not part of one.
  bool noLog() const { return names_.size() == std::size(kLogParts); }

 private:
  std::vector<std::string> names_;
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

class LogFiles {
 public:
  // Opens the four files in fs's directory and loads the index file into index
  // in file order (unsorted). Existing files open first, the day file's lock
  // before anything is created, so a second instance changes nothing; a
  // directory with only some of the files throws MissingLogFile; one with none
  // gets all four, created only in that directory, and the directory is
  // synced once. A start that fails leaves the directory as it was.
  //
  // With ReadOnly or Repair, only existing files are opened (missing ones
  // throw MissingLogFile) and the lock is taken all the same.
  static LogFiles Open(FileSystem& fs, LocationIndex& index,
                       LogAccess access = LogAccess::OpenOrCreate);
  // The same without loading the index: for the check, the repair, the export
  // and the other tools, which read the index file entry by entry.
  static LogFiles OpenExisting(FileSystem& fs, LogAccess access);

  LogFiles(LogFiles&&) noexcept;
  LogFiles& operator=(LogFiles&&) noexcept;
  ~LogFiles();

  std::int32_t dayCount() const { return dayCount_; }
  std::int32_t detailCount() const { return detailCount_; }
  std::int32_t remarksCount() const { return remarksCount_; }
  std::int32_t indexCount() const { return indexCount_; }
  // Whether the day file held no day when it was opened (a new log: the welcome).
  bool openedEmpty() const { return openedEmpty_; }
  // Whether the log was opened for reading only: every write then throws.
  bool readOnly() const { return readOnly_; }
  // What the open found of a rewrite cut short, and did about it.
  RewriteState rewriteState() const { return rewriteState_; }
  // A log whose four files this open created, and that still holds nothing (a
  // commit that failed to fill it was taken back), is removed again, so the
  // directory is as it was found. True when it was; nothing is written after.
  bool RemoveIfNewAndEmpty(FileSystem& fs);

  // Whole records of a file, and the bytes after them: a record cut short.
  std::int32_t Count(LogPart part) const;
  std::uint64_t TrailingBytes(LogPart part) const;
  bool Holds(LogPart part, std::int32_t n) const { return n >= 1 && n <= Count(part); }

  // True when no further day can be stored: the 16-bit index link can address
  // no further day, or a file has no record number left.
  bool LogFull() const;
  // True when d names a record of the day file (1..dayCount).
  bool HoldsDay(std::int32_t d) const { return d >= 1 && d <= dayCount_; }

  std::optional<DayRecord> ReadDay(std::int32_t n);
  std::optional<DetailRecord> ReadDetail(std::int32_t n);
  std::optional<RemarksRecord> ReadRemark(std::int32_t n);
  std::optional<IndexEntry> ReadIndexEntry(std::int32_t n);
  // Record n's bytes as stored (out is one record long); false when n names
  // no record of the file.
  bool ReadRaw(LogPart part, std::int32_t n, std::span<std::uint8_t> out);
  // Records first, first + 1, ... as stored, as many as out has room for and
  // the file holds, in one read: how many whole records were read. For a
  // reader going through a file in order.
  std::int32_t ReadRawRecords(LogPart part, std::int32_t first, std::span<std::uint8_t> out);
  // Every byte of a file as it is, a partial record included.
  std::vector<std::uint8_t> Bytes(LogPart part);

  // Rewrites an existing record in place (1..count); synced before returning.
  // Naming any other record is a programmer's error.
  void WriteDay(std::int32_t n, const DayRecord& record);
  void WriteDetail(std::int32_t n, const DetailRecord& record);
  void WriteRemark(std::int32_t n, const RemarksRecord& record);
  void WriteIndexEntry(std::int32_t n, const IndexEntry& entry);

  // The records of a chain in order, each with its record number. The walk ends
  // at a link outside the file or at the first record it has already visited.
  std::vector<std::pair<std::int32_t, DetailRecord>> DetailChain(std::int32_t first);
  std::vector<std::pair<std::int32_t, RemarksRecord>> RemarksChain(std::int32_t first);
  // The same walk over the Detail or Remarks file, telling where and why it ended.
  ChainWalk Walk(LogPart part, std::int32_t first);

  // The repair's door. RewriteRecord puts image (one record long) in place of
  // record n, synced; a record outside the file throws std::out_of_range.
  // CutPartialRecord cuts the file back to its whole records, synced.
  void RewriteRecord(LogPart part, std::int32_t n, std::span<const std::uint8_t> image);
  void CutPartialRecord(LogPart part);

  // Stores a whole new day, a DayCommit of one (see store/day_commit.h):
  // detail and remarks records as chains, a sync, the day record, a sync, the
  // index entry, a sync; then inserts the key into index in its order. The
  // caller checks LogFull() first. A failure throws SystemError and takes the
  // day back whole (the counts as before), so a second try stores it at the
  // same numbers and no index entry names a day not whole.
  StoredDay StoreNewDay(LocationIndex& index, const NewDay& newDay);

  // Stores many new days at once, for an import, in the same commit: every
  // detail and remarks record, a sync of each; every day record, a sync; every
  // index entry, a sync; then the keys are appended to index in file order.
  // Synced in three stages rather than three times a day: a power cut before
  // the day records' sync leaves none of the days, one after it all of them
  // (the missing index entries written by CompleteInterruptedStore at the next
  // open). A failure throws SystemError and puts every file back as it was.
  // progress, when set, is told how many days are built so far.
  void StoreNewDays(LocationIndex& index, const std::vector<NewDay>& days,
                    const std::function<void(std::int32_t)>& progress = {});
  // The keys of the days commit stored, appended to index in file order.
  void AppendKeys(LocationIndex& index, const DayCommit& commit);
  // Whether that many more days, with that many lines, fit in the log.
  bool RoomFor(std::size_t days, std::size_t details, std::size_t remarks) const;

  // Extends a stored day's chain with new lines appended to their file: the new
  // records first (linked in order, the last with link 0), a sync, then the old
  // last record of the chain, lastDetail or lastRemark, rewritten with a link to
  // the first new one, a sync. Returns the first new record number (0 for no
  // lines). A last of 0 means the day has no line yet: nothing is relinked. A
  // last naming no record is a programmer's error.
  std::int32_t AppendDetailLines(std::int32_t dayRecord, std::int32_t lastDetail,
                                 const std::vector<DetailRecord>& lines);
  std::int32_t AppendRemarksLines(std::int32_t dayRecord, std::int32_t lastRemark,
                                  const std::vector<std::string>& lines);

  // A store cut off between the days' sync and their index entries' (a power
  // cut) leaves the last days whole but found by nothing: no entry names them
  // and the index is as many entries short of the days. Their entries are
  // written now, as the store would have, so a day stored to its end is kept.
  // True when they were; a log that can only be read gets them in index alone.
  bool CompleteInterruptedStore(LocationIndex& index);
  // The first of the days such a stop left, the state CompleteInterruptedStore
  // completes: the last days, named by no index entry, the index exactly as
  // many entries short. 0 when the log is not in that state.
  std::int32_t InterruptedStoreDay();

 private:
  LogFiles() = default;
  // The one way new days are written, with the files and counts in its hands.
  friend class DayCommit;
  void OpenExistingFiles(FileSystem& fs, bool writable);
  void OpenOrCreateFiles(FileSystem& fs);
  void Measure();
  File& FileOf(LogPart part);
  // Throws before any write of a log opened for reading only.
  void RequireWritable(const File& file) const;

  // Settles a rewrite cut short, once the day file is locked (log_rewrite.h).
  void SettleRewriteOnOpen(FileSystem& fs, bool writable);
  // Opens part for reading: a committed rewrite not yet complete is read
  // from the new file where it has not been renamed yet.
  std::unique_ptr<File> OpenToRead(FileSystem& fs, LogPart part) const;

  std::unique_ptr<File> dayFile_, detailFile_, remarksFile_, indexFile_;
  // The day file whose lock is held while a committed rewrite's new day file
  // is read under its temporary name.
  std::unique_ptr<File> lockHolder_;
  RewriteState rewriteState_ = RewriteState::None;
  std::int32_t dayCount_ = 0, detailCount_ = 0, remarksCount_ = 0, indexCount_ = 0;
  // Per LogPart: the bytes after the last whole record when opened.
  std::uint64_t trailing_[4] = {};
  bool openedEmpty_ = false;
  bool readOnly_ = false;
  bool createdAll_ = false;  // all four files made by this open
};

}  // namespace lunker
