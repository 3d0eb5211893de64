#pragma once
// Days as an import file gives them, value by value, checked against the
// field table on the way in: what is sound becomes a new day as the store
// takes it, and every fault is kept as "FILE:LINE: field: reason".

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "layout/day_fields.h"
#include "store/log_files.h"

namespace lunker {

class DayCollector {
 public:
  static constexpr std::size_t kMaxFaults = 100;

  DayCollector(std::string fileName, int currentYear);

  // Told every few hundred days begun how many, and how many bytes of the file
  // the reader had reached, for a progress bar.
  std::function<void(std::size_t days, std::uint64_t bytes)> progress;
  // How far into the file the reader is.
  void Reached(std::uint64_t bytes) { reached_ = bytes; }

  // A new day from line on (the one open is ended first).
  void BeginDay(long line);
  void DayValue(const DayField& field, std::string_view text, long line);
  // A new catch line of the open day.
  void BeginLine();
  void LineValue(const DayField& field, std::string_view text, long line);
  void Remark(std::string_view text, long line);
  void EndDay();
  // Drops the open day unchecked: the file could not be read to its end.
  void Abandon() { open_ = false; }

  // A fault at line; what names the field (or is empty for the file's form).
  void Fault(long line, std::string_view what, std::string_view why);
  // Reading on would only find faults that are not listed, or more days
  // than a log holds.
  bool Stopped() const { return faultsLeftOut_ || tooMany_; }

  const std::string& fileName() const { return fileName_; }
  int currentYear() const { return currentYear_; }
  std::vector<NewDay>& days() { return days_; }
  const std::vector<NewDay>& days() const { return days_; }
  // When set, each sound day goes to it as soon as it is read, instead of
  // into days(): the import checks and writes in a stream.
  std::function<void(const NewDay&)> onDay;
  // A reading that only checks and counts: the days' lines are not kept.
  bool countOnly = false;
  // The sound days read: kept in days() or handed to onDay.
  std::size_t dayCount() const { return sound_; }
  const std::vector<std::string>& faults() const { return faults_; }
  // "FILE:LINE: field: what" for values taken that deserve a word (a date
  // the calendar does not have).
  const std::vector<std::string>& notes() const { return notes_; }
  // Faults found after the list was full.
  bool faultsLeftOut() const { return faultsLeftOut_; }
  std::size_t detailCount() const { return details_; }
  std::size_t remarksCount() const { return remarks_; }

 private:
  std::string fileName_;
  int currentYear_;
  std::vector<NewDay> days_;
  DayRecord emptyDay_;      // every field as the program stores it left empty
  DetailRecord emptyLine_;
  // What a day's field is put into beside the line, and a line's beside the day.
  DayRecord noDay_;
  DetailRecord noLine_;
  std::size_t sound_ = 0;
  NewDay day_;
  bool open_ = false;
  bool lineOpen_ = false;  // a line begun in a reading that only counts
  long dayLine_ = 0;                                    // where the open day began
  bool dateFaulted_ = false, locationFaulted_ = false;  // a fault already names them
  std::size_t seen_ = 0;                                // days begun, kept or not
  std::uint64_t reached_ = 0;
  bool tooMany_ = false;
  std::vector<std::string> faults_;
  std::vector<std::string> notes_;
  bool faultsLeftOut_ = false;
  std::size_t details_ = 0, remarks_ = 0;
};

}  // namespace lunker
