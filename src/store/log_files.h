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
  std::vector<std::string> remarks;  // each at most 75 characters
};

struct StoredDay {
  std::int32_t dayRecord = 0;
  IndexKey key;
};

class LogFiles {
 public:
  LogFiles(LogFiles&&) noexcept;
  LogFiles& operator=(LogFiles&&) noexcept;
  ~LogFiles();

  std::int32_t dayCount() const { return dayCount_; }
  std::int32_t detailCount() const { return detailCount_; }
  std::int32_t remarksCount() const { return remarksCount_; }
  std::int32_t indexCount() const { return indexCount_; }

  // True when no further day can be addressed by the 16-bit index link.
  bool LogFull() const;
  // True when d names a record of the day file (1..dayCount).
  bool HoldsDay(std::int32_t d) const { return d >= 1 && d <= dayCount_; }

  std::optional<DayRecord> ReadDay(std::int32_t n);
  std::optional<DetailRecord> ReadDetail(std::int32_t n);
  std::optional<RemarksRecord> ReadRemark(std::int32_t n);
  std::optional<IndexEntry> ReadIndexEntry(std::int32_t n);

  // Rewrites an existing record in place (1..count); synced before returning.
  void WriteDay(std::int32_t n, const DayRecord& record);
  void WriteDetail(std::int32_t n, const DetailRecord& record);
  void WriteRemark(std::int32_t n, const RemarksRecord& record);
  void WriteIndexEntry(std::int32_t n, const IndexEntry& entry);

  // The records of a chain in order, each with its record number. The walk ends
  // at a link outside the file and never takes more steps than the file has records.
  std::vector<std::pair<std::int32_t, DetailRecord>> DetailChain(std::int32_t first);
  std::vector<std::pair<std::int32_t, RemarksRecord>> RemarksChain(std::int32_t first);

 private:
  friend LogFiles OpenLogFiles(FileSystem&, LocationIndex&, const std::function<void()>&);
  friend StoredDay StoreNewDay(LogFiles&, LocationIndex&, const NewDay&);
  friend std::int32_t AppendDetailLines(LogFiles&, std::int32_t, std::int32_t,
                                        const std::vector<DetailRecord>&);
  friend std::int32_t AppendRemarksLines(LogFiles&, std::int32_t, std::int32_t,
                                         const std::vector<std::string>&);
  friend struct StoreAccess;
  LogFiles() = default;

  std::unique_ptr<File> dayFile_, detailFile_, remarksFile_, indexFile_;
  std::int32_t dayCount_ = 0, detailCount_ = 0, remarksCount_ = 0, indexCount_ = 0;
};

// Opens or creates the four files, locks the log against a second instance,
// counts the records, calls welcome when the day file holds none, and loads the
// index file into index in file order (unsorted).
LogFiles OpenLogFiles(FileSystem& fs, LocationIndex& index,
                      const std::function<void()>& welcome = {});

// Stores a whole new day: detail and remarks records as chains, a sync, the day
// record, a sync, the index entry, a sync; then inserts the key into index.
// The caller checks LogFull() first; storing into a full log throws std::logic_error.
StoredDay StoreNewDay(LogFiles& files, LocationIndex& index, const NewDay& newDay);

// Extends a stored day's chain with new lines appended to their file: the new
// records first (linked in order, the last with link 0), a sync, then the old
// last record of the chain, lastDetail or lastRemark, rewritten with a link to
// the first new one, a sync. Returns the first new record number (0 for no lines).
// lastDetail/lastRemark 0 means the day has no line yet: nothing is relinked.
// Throws std::out_of_range when a named old last record does not exist.
std::int32_t AppendDetailLines(LogFiles& files, std::int32_t dayRecord, std::int32_t lastDetail,
                               const std::vector<DetailRecord>& lines);
std::int32_t AppendRemarksLines(LogFiles& files, std::int32_t dayRecord, std::int32_t lastRemark,
                                const std::vector<std::string>& lines);

}  // namespace lunker
