#pragma once
// The four record files of the log and their record counts. A new record always
// goes at count + 1; a record number outside 1..count reads as "no record", so a
// broken link can neither crash nor hang a reader.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/file_io.h"
#include "store/location_index.h"
#include "store/records.h"

namespace lunker {

inline constexpr const char* kDayFileName = "LUNKLDG.HDR";
inline constexpr const char* kDetailFileName = "LUNKLDG.DTL";
inline constexpr const char* kRemarksFileName = "LUNKLDG.REM";
inline constexpr const char* kIndexFileName = "LUNKLDG.IDX";

// A new day as typed: links, record numbers and back links are filled in by StoreNewDay.
struct NewDay {
  DayRecord day;
  std::vector<DetailRecord> details;
  std::vector<std::string> remarks;  // each at most kRemarksTextWidth characters
};

struct StoredDay {
  std::int32_t dayRecord = 0;
  IndexKey key;
};

class LogFiles {
 public:
  // Opens the four files in fs's directory and loads the index file into index
  // in file order (unsorted). Existing files open first, the day file's lock
  // before anything is created, so a second instance changes nothing; missing
  // files are then created only in that directory, and the directory is synced
  // once after creating any. A start that fails leaves the directory as it was.
  static LogFiles Open(FileSystem& fs, LocationIndex& index);

  LogFiles(LogFiles&&) noexcept;
  LogFiles& operator=(LogFiles&&) noexcept;
  ~LogFiles();

  std::int32_t dayCount() const { return dayCount_; }
  std::int32_t detailCount() const { return detailCount_; }
  std::int32_t remarksCount() const { return remarksCount_; }
  std::int32_t indexCount() const { return indexCount_; }
  // Whether the day file held no day when it was opened (a new log: the welcome).
  bool openedEmpty() const { return openedEmpty_; }

  // True when no further day can be stored: the 16-bit index link can address
  // no further day, or a file has no record number left.
  bool LogFull() const;
  // True when d names a record of the day file (1..dayCount).
  bool HoldsDay(std::int32_t d) const { return d >= 1 && d <= dayCount_; }

  std::optional<DayRecord> ReadDay(std::int32_t n);
  std::optional<DetailRecord> ReadDetail(std::int32_t n);
  std::optional<RemarksRecord> ReadRemark(std::int32_t n);
  std::optional<IndexEntry> ReadIndexEntry(std::int32_t n);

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

  // Stores a whole new day: detail and remarks records as chains, a sync, the
  // day record, a sync, the index entry, a sync; then inserts the key into
  // index. The caller checks LogFull() first. A failure throws SystemError and
  // leaves the counts claiming only records that were written (the day record
  // and the index entry only once synced), so a second try stores the day
  // whole at the next free numbers and no index entry names a day not whole.
  StoredDay StoreNewDay(LocationIndex& index, const NewDay& newDay);

  // Stores many new days at once, for an import: every detail and remarks
  // record, a sync of each; every day record, a sync; every index entry, a
  // sync; then the keys are appended to index in file order. Synced in three
  // stages rather than three times a day, and never a link before the record
  // it names: a power cut before the day records' sync leaves none of the days
  // (their lines are dead space), one after it leaves all of them whole, the
  // missing index entries written by CompleteInterruptedStore at the next
  // open. A failure throws SystemError and puts every file back as it was.
  // progress, when set, is told how many day records are written so far.
  void StoreNewDays(LocationIndex& index, const std::vector<NewDay>& days,
                    const std::function<void(std::int32_t)>& progress = {});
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
  // True when they were.
  bool CompleteInterruptedStore(LocationIndex& index);

 private:
  LogFiles() = default;
  // Which files a try at storing a day has written to.
  struct Touched {
    bool day = false, detail = false, remarks = false, index = false;
  };
  StoredDay WriteNewDay(LocationIndex& index, const NewDay& newDay, Touched& touched);

  std::unique_ptr<File> dayFile_, detailFile_, remarksFile_, indexFile_;
  std::int32_t dayCount_ = 0, detailCount_ = 0, remarksCount_ = 0, indexCount_ = 0;
  bool openedEmpty_ = false;
};

// The same steps as free functions, the names the rest of the program knows them by.
LogFiles OpenLogFiles(FileSystem& fs, LocationIndex& index);
StoredDay StoreNewDay(LogFiles& files, LocationIndex& index, const NewDay& newDay);
std::int32_t AppendDetailLines(LogFiles& files, std::int32_t dayRecord, std::int32_t lastDetail,
                               const std::vector<DetailRecord>& lines);
std::int32_t AppendRemarksLines(LogFiles& files, std::int32_t dayRecord, std::int32_t lastRemark,
                                const std::vector<std::string>& lines);

}  // namespace lunker
