#pragma once
// The one way new days reach the log: a commit of one day as typed, or of
// thousands from an import, all of them or none. Three stages, each synced
// before the next, so that no link is ever durable before the record it names:
//
//   1. every catch line and remarks line of every day, a sync of each file;
//   2. every day record, a sync;
//   3. every index entry, a sync.
//
// A power cut before stage 2's sync leaves none of the days (their lines are
// dead space no day names); one after it leaves all of them whole, the index
// entries still missing written by LogFiles::CompleteInterruptedStore at the
// next open. A failure anywhere, or a commit dropped before Commit, takes
// everything back: each file cut back to the records it held, a partial record
// that was behind them put back, the counts as before.
//
//   DayCommit commit(files);
//   commit.Add(day);            // its records built; lines written in pieces, unsynced
//   commit.Commit();            // the remaining lines, then the three syncs in order
//   commit.entries()            // the new days' index entries, for the caller's index

#include <cstddef>
#include <cstdint>
#include <vector>

#include "store/log_files.h"
#include "store/records.h"

namespace lunker {

class DayCommit {
 public:
  // How the records go to their files: a day typed is written a record a
  // write, as the program always has; an import's thousands in large pieces.
  enum class Writes { PerRecord, InPieces };

  // Nothing is written until Add; a log that can only be read throws here.
  explicit DayCommit(LogFiles& files, Writes writes = Writes::InPieces);
  // A commit not finished is taken back.
  ~DayCommit();
  DayCommit(const DayCommit&) = delete;
  DayCommit& operator=(const DayCommit&) = delete;

  // Builds day's records at the next free numbers and returns its day record
  // number. Its lines are written once enough are built (never synced before
  // Commit); its day record and index entry are kept until Commit. Throws
  // SystemError (the log full, a failed write), everything then taken back
  // and the commit empty again.
  std::int32_t Add(const NewDay& day);
  // The same for a day given as its records' bytes: only their links are set.
  std::int32_t Add(const NewDayImages& day);
  // The stages and their syncs; the counts then claim the new records. Throws
  // SystemError with everything taken back. A commit is used once.
  void Commit();

  // The days added so far.
  std::int32_t days() const;
  // The new days' index entries in file order, as images (after Commit, for
  // the caller's index: LogFiles stays out of the order of the keys).
  const std::vector<IndexImage>& entries() const { return entries_; }

 private:
  // One file's stage: where its new records start, and what was there.
  struct Stage {
    LogPart part;
    std::int32_t count = 0;           // whole records before the commit
    std::vector<std::uint8_t> tail;   // a partial record behind them, put back after a failure
    std::vector<std::uint8_t> built;  // records built and not yet written
    std::uint64_t written = 0;        // bytes of new records written so far
    bool touched = false;
  };

  template <class Day>
  std::int32_t AddBuilt(const Day& day, std::size_t details, std::size_t remarks);
  void Build(const NewDay& day);
  void Build(const NewDayImages& day);
  void Write(Stage& stage);
  void Sync(Stage& stage);
  void TakeBack() noexcept;
  Stage& StageOf(LogPart part) { return stages_[static_cast<std::size_t>(part)]; }

  LogFiles& files_;
  Writes writes_;
  Stage stages_[4];  // by LogPart
  std::int32_t lastDetail_ = 0, lastRemark_ = 0;  // the last record numbers given
  std::vector<IndexImage> entries_;
  DayRecord day_;  // storage for the records being built, kept from day to day
  DetailRecord line_;
  RemarksRecord remark_;
  bool finished_ = false;
};

}  // namespace lunker
