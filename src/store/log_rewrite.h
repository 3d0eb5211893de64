#pragma once
// A rewrite of the whole log (a deletion of days, a compaction): four files
// that must change together, which no single rename can do. So:
//   1. the new files are written beside the old ones (LUNKLDG.HDR.new, ...)
//      and synced, and the directory synced;
//   2. one small commit record naming them (LUNKLDG.RWR) is written and
//      synced, and the directory synced: from here on the new log is the log;
//   3. each new file is renamed over its old one;
//   4. the commit record is removed, last.
// The next open of the log (LogFiles::Open, OpenExisting) settles what a cut
// left: a whole commit record is rolled forward (the renames not yet made are
// made), anything else new is thrown away. A log that can only be read is
// read as the commit record says: the old files before it is whole, else the
// new ones under their temporary names where not yet renamed.

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/day_reader.h"
#include "store/file_io.h"
#include "store/log_files.h"
#include "store/records.h"

namespace lunker {

inline constexpr const char* kRewriteRecordName = "LUNKLDG.RWR";
// The temporary name of the file a rewrite sets beside the log (the deleted days).
inline constexpr const char* kAsideTemporaryName = "LUNKLDG.aside.new";

// The name a part's new file is written under.
std::string TemporaryNameOf(LogPart part);

// A rewrite that is not begun: nothing is written.
class RewriteRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A log a rewrite refuses to copy: a chain that leaves its file or leads
// back, a record two days reach, an index that no longer matches the day
// file. The repair mends it first.
class DamagedLog : public RewriteRefused {
 public:
  using RewriteRefused::RewriteRefused;
};

// What goes into the file set beside the log, written in pieces.
class AsideSink {
 public:
  virtual ~AsideSink() = default;
  virtual void Write(std::string_view bytes) = 0;
};

struct RewritePlan {
  // Whether day d (of the old log) is left out of the new one.
  std::function<bool(std::int32_t)> drop;
  // When not empty, a file of this name is set beside the log, whole, in the
  // same commit as the new log: begin writes its start, and each dropped day
  // goes through aside in day order, as the store's reader reads it.
  std::string asideName;
  std::function<void(AsideSink&)> begin;
  std::function<void(const LoggedDay&, AsideSink&)> aside;
};

struct RewriteOutcome {
  std::int32_t days = 0, details = 0, remarks = 0;  // the new log's
  std::int32_t dropped = 0;
  std::int64_t deadDetails = 0, deadRemarks = 0;  // records no chain reached, left out
};

// Writes the log anew without the days plan.drop names: the days, catch
// lines and remarks kept stay in their files' order, renumbered from 1 with
// their links set to the new numbers and every other byte as it was; the
// index keeps its order and its entries' bytes but their day numbers. Records
// no chain reaches (dead space) and partial records are left out, so a log
// without either, rewritten without dropping a day, is byte for byte itself.
// log must be open for writing
// (LogAccess::Repair) on fs; it is closed on return, so the caller opens the
// log again to go on. Streams the records: memory grows with the index only.
//
// A day typed but not stored (the program's draft) is numbered at the log's
// next free records, which a rewrite moves: it is refused (RewriteRefused)
// until the program has stored or discarded that day.
//
// A failure throws (SystemError, DamagedLog) and, before the commit, leaves
// the old log byte for byte and nothing new behind; after the commit the log
// is the new one, and whatever renames a failure kept from being made are
// made at the next open.
RewriteOutcome RewriteLog(FileSystem& fs, LogFiles log, const RewritePlan& plan);

// ---- Used by LogFiles' open: settling a rewrite that a cut left behind ----

struct RewriteSettlement {
  RewriteState state = RewriteState::None;
  // Rolled forward: the new day file, locked, to take the old one's place.
  std::unique_ptr<File> dayFile;
};

// Settles what a rewrite left, under the lock of the day file. writable: the
// log may be written (roll forward, throw away); else only looked at.
RewriteSettlement SettleRewrite(FileSystem& fs, bool writable);

// The commit record's text for these (temporary, final) names, and back: none
// when text is not a whole record or names anything else.
std::string CommitRecordText(const std::vector<std::pair<std::string, std::string>>& names);
std::optional<std::vector<std::pair<std::string, std::string>>> ParseCommitRecord(
    std::string_view text);

}  // namespace lunker
