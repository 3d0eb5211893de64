#pragma once
// The one door through which screens reach the log: the four files and the
// ordered index behind them. Every write goes through the store's synced
// commit, so a stop at any moment leaves every stored day readable.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "store/day_commit.h"
#include "store/draft.h"
#include "store/file_io.h"
#include "store/location_index.h"
#include "store/log_files.h"
#include "store/records.h"

namespace lunker {

class Log {
 public:
  // Opens or creates the log in fs's directory and loads the index in file
  // order; SortIndex puts it in key order (start-up owes it, SortIndexLater).
  // The current year places two-digit years in their century for that order.
  // With LogAccess::ReadOnly (asked for, or a log that cannot be written)
  // nothing is created or written, not even an interrupted store's completion:
  // that day's index entry is then kept in memory alone.
  Log(FileSystem& fs, int currentYear, LogAccess access = LogAccess::OpenOrCreate);

  // Whether the day file held no day when the log was opened (a new log).
  bool openedEmpty() const { return files_.openedEmpty(); }
  // Whether the log can only be read: the screens then refuse every change.
  bool readOnly() const { return files_.readOnly(); }

  // Reads; a record number outside its file reads as no record.
  std::optional<DayRecord> Day(std::int32_t n) { return files_.ReadDay(n); }
  std::optional<DetailRecord> Detail(std::int32_t n) { return files_.ReadDetail(n); }
  std::optional<RemarksRecord> Remark(std::int32_t n) { return files_.ReadRemark(n); }
  // The records of a chain in order with their numbers; a walk ends at a link
  // outside the file or at a record it has already visited.
  std::vector<std::pair<std::int32_t, DetailRecord>> DetailChain(std::int32_t first) {
    return files_.DetailChain(first);
  }
  std::vector<std::pair<std::int32_t, RemarksRecord>> RemarksChain(std::int32_t first) {
    return files_.RemarksChain(first);
  }
  bool HoldsDay(std::int32_t d) const { return files_.HoldsDay(d); }
  // Entry n of the index file, in the order the file keeps.
  std::optional<IndexEntry> IndexFileEntry(std::int32_t n) { return files_.ReadIndexEntry(n); }

  const LocationIndex& index() const { return index_; }
  // The year the log was opened in: what places two-digit years in their century.
  int currentYear() const { return currentYear_; }
  std::int32_t dayCount() const { return files_.dayCount(); }
  std::int32_t detailCount() const { return files_.detailCount(); }
  std::int32_t remarksCount() const { return files_.remarksCount(); }
  std::int32_t indexCount() const { return files_.indexCount(); }

  // No further day can be stored (no day number, no record number in any
  // file, or no room in the index): checked before a day is typed.
  bool Full() const;

  void SortIndex() { index_.SortIndex(); }
  // The same sort owed instead, run when the index's order is first needed
  // (see LocationIndex::SortLater): start-up's, so that the menu need not wait.
  void SortIndexLater() { index_.SortLater(); }
  bool IndexSortOwed() const { return index_.SortOwed(); }
  // Runs an owed sort now; screens that need the order call it as work that
  // Ctrl-C may cut short.
  void SettleIndex() { index_.Settle(); }

  // Throws SystemError when the day could not be stored; the log then holds
  // no index entry for it, and a second call stores it whole.
  StoredDay StoreNewDay(const NewDay& newDay);

  // Many new days at once (an import), in the store's staged commit: none or
  // all of them survive a failure or a power cut. The index is sorted after.
  void StoreNewDays(const std::vector<NewDay>& days,
                    const std::function<void(std::int32_t)>& progress = {});
  // The same for days handed over one by one (an import read in a stream):
  // fill adds them to the commit, which is made once fill returns. An
  // exception from fill or from the store takes every one of them back.
  void StoreNewDays(const std::function<void(DayCommit&)>& fill);
  // A log that this Log's opening created, left empty by a store that failed,
  // is taken away again: the directory is as it was. True when it was; the
  // log can then only be read.
  bool TakeAwayIfNewAndEmpty() { return files_.RemoveIfNewAndEmpty(fs_); }
  // Whether that many more days, with that many lines, fit in the log.
  bool RoomFor(std::size_t days, std::size_t details, std::size_t remarks) const {
    return files_.RoomFor(days, details, remarks) &&
           days <= static_cast<std::size_t>(LocationIndex::kCapacity - index_.count());
  }

  // Extend day's chain at its end, found by a walk that stops at a record it
  // has visited: new records first, then the link to them (for a day without
  // lines, its day record). Return the first new record number (0 when lines
  // is empty or day names no stored day).
  std::int32_t AppendDetailLines(std::int32_t day, const std::vector<DetailRecord>& lines);
  std::int32_t AppendRemarksLines(std::int32_t day, const std::vector<std::string>& lines);

  // A correction's in-place rewrites of existing records, each synced.
  void RewriteDay(std::int32_t n, const DayRecord& record) { files_.WriteDay(n, record); }
  void RewriteDetail(std::int32_t n, const DetailRecord& record) { files_.WriteDetail(n, record); }
  void RewriteRemark(std::int32_t n, const RemarksRecord& record) { files_.WriteRemark(n, record); }

  // A corrected day's new key: the first index file entry naming day is
  // rewritten at its own number, the in-memory key changed, and the whole
  // index sorted again (always, as a correction of the key asks). The month
  // is taken by IndexMonth, as for a new day. Returns whether a stored key changed.
  bool ChangeDayKey(std::int32_t day, std::string_view location, std::string_view year,
                    std::string_view month);

  // The draft of the day being typed, numbered at the log's next free
  // records; replaced whole or not at all. Throws SystemError on failure,
  // the old draft then kept as it was. A log that can only be read has no
  // draft: nothing is written, removed or offered.
  void KeepDraft(const NewDay& typed);
  // Once the day is stored or given up; false when there was none to remove.
  bool DropDraft() { return !readOnly() && RemoveDraft(fs_); }
  // Whether anything is there under the draft's name.
  bool DraftWaiting();
  // The draft left by an earlier run. One that is already stored whole (the
  // run stopped between the commit and removing it) is removed and reads as absent.
  DraftReading ReadDraft();
  // An unreadable draft renamed aside with its time; returns the new name.
  std::string SetDraftAside() { return lunker::SetDraftAside(fs_); }

 private:
  DraftCounts Counts() const;
  bool StoredAlready(const DraftReading& draft);

  FileSystem& fs_;
  int currentYear_;
  // Filled while files_ is opened, so it comes first.
  LocationIndex index_;
  LogFiles files_;
};

}  // namespace lunker
