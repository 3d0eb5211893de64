#pragma once
// The one reader of every day of a log with its catch lines and remarks, for
// the tools: the day file in its order, each day's chains walked as the store
// walks them (ending at a link outside its file or back into the chain), the
// records read many at a time. Whatever it leaves out is handed to a
// DropReporter as it happens, one LogDrop each, which says in a sentence what
// was lost and why.
//
//   LogFiles log = LogFiles::OpenExisting(fs, LogAccess::ReadOnly);
//   DayReader reader(log, reporter);  // the files' partial records told here
//   LoggedDay day;                    // one buffer, reused day after day
//   while (reader.Next(day)) ...      // days 1, 2, ... each once
//   reader.Read(n, day)               // day n alone; false when there is none
//   reader.Rewind()                   // Next from day 1 again
//   reader.StartAt(n)                 // Next from day n
//   DayImages images; reader.Next(images)  // the same days as their records' bytes
//
// Memory stays that of one day and a few windows of records, whatever the
// log's size. A read that fails throws SystemError.

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "store/log_files.h"
#include "store/record_window.h"
#include "store/records.h"

namespace lunker {

struct LoggedDay {
  std::int32_t number = 0;  // its record number in the day file
  DayRecord day;
  // The catch lines in chain order, and the record number of each.
  std::vector<DetailRecord> lines;
  std::vector<std::int32_t> lineRecords;
  // The remarks lines as the tools show them (TrimmedUtf8), and their records.
  std::vector<std::string> remarks;
  std::vector<std::int32_t> remarkRecords;
};

// A day as its records' bytes as stored, for a reader that takes its fields
// straight from them instead of from decoded strings.
struct DayImages {
  std::int32_t number = 0;
  DayImage day{};
  // The catch lines' and the remarks lines' records in chain order, and the
  // record number of each.
  std::vector<DetailImage> lines;
  std::vector<std::int32_t> lineRecords;
  std::vector<RemarksImage> remarks;
  std::vector<std::int32_t> remarkRecords;
};

// The day of images as Next gives it decoded; the remarks' text only when
// remarksText, as ReadRemarksText(false) leaves it out.
void DecodeDay(const DayImages& images, LoggedDay& out, bool remarksText);

// A part of the log a reader left out.
struct LogDrop {
  enum class Kind {
    PartialRecord,  // the bytes after a file's last whole record
    Chain,          // the rest of a day's detail or remarks chain
    Days,           // day records the day file no longer held when read
  };
  Kind kind = Kind::Chain;
  LogPart part = LogPart::Day;  // the file the part is in
  // PartialRecord: its record number and its bytes. Days: the first and last
  // day not read.
  std::int64_t record = 0, lastRecord = 0;
  std::uint64_t bytes = 0;
  // Chain: the day, where and why its walk stopped, as ChainWalk tells it.
  std::int32_t day = 0;
  ChainEnd end = ChainEnd::Last;
  std::int32_t badLink = 0, badFrom = 0;

  // What was lost, as the tools tell it: "day 5: detail chain stopped at link
  // 5 from record 5, back into the chain".
  std::string Sentence() const;
};

// Told of every part a reader leaves out, when it leaves it out.
class DropReporter {
 public:
  virtual ~DropReporter() = default;
  virtual void Dropped(const LogDrop& drop) = 0;
};

class DayReader {
 public:
  // Reads log, which must outlive the reader; reporter is told at once of
  // every partial record after a file's whole ones (the index's aside: its
  // entries are not read here), then of what each read leaves out. A second
  // reader of a log, one of several reading parts of it at once, passes
  // tellPartials false: those records are the first reader's to tell.
  DayReader(LogFiles& log, DropReporter& reporter, bool tellPartials = true);

  std::int32_t DayCount() const { return log_.dayCount(); }

  // The next day of the file into out; false after the last. A day file cut
  // short while it is read ends the days there, the rest told as dropped.
  bool Next(LoggedDay& out);
  // Day n into out; false when n is no day of the file. Leaves Next's place.
  bool Read(std::int32_t n, LoggedDay& out);
  // The same, the day as its records' bytes: the chains walked and their
  // drops told alike.
  bool Next(DayImages& out);
  bool Read(std::int32_t n, DayImages& out);
  // Next starts again at the first day.
  void Rewind() { next_ = 1; }
  // Next goes on from day n.
  void StartAt(std::int32_t n) { next_ = n; }
  // Whether the remarks lines' text is read (it is unless told otherwise): a
  // reader with no use for it still walks their chains, to tell what breaks,
  // and gives their record numbers, but no text (as images: no remarks records).
  void ReadRemarksText(bool read) { remarksText_ = read; }

 private:
  void ReadChains(std::int32_t d, LoggedDay& out);
  void ReadChains(std::int32_t d, DayImages& out);
  template <class Day>
  bool NextOf(Day& out);
  // Walks the chain from first, each record handed to take with its number.
  template <class Take>
  void Walk(LogPart part, RecordWindow& window, std::int32_t d, std::int32_t first, Take take);

  LogFiles& log_;
  DropReporter& reporter_;
  RecordWindow days_, details_, remarks_;
  std::int32_t next_ = 1;
  // The walk under way: where it has been, in a set past a short chain.
  std::vector<std::int32_t> visited_;
  std::unordered_set<std::int32_t> longChain_;
  RemarksRecord remark_;  // reused for every remarks line
  bool remarksText_ = true;
};

}  // namespace lunker
