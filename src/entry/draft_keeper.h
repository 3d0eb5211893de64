#pragma once
// Keeps the draft of the day being typed: after every finished field the day
// as typed so far replaces the draft whole, so that a dropped connection, a
// kill or a power cut loses nothing but the field being typed. The draft goes
// only once the day is stored or given up.

#include <string>
#include <vector>

#include "session/session.h"
#include "store/log_files.h"
#include "store/records.h"

namespace lunker {

class DraftKeeper {
 public:
  explicit DraftKeeper(Session& session) : session_(session) {}

  // A new day begins: nothing of it is kept yet.
  void Begin();
  // The general section as typed so far.
  void General(const DayRecord& day);
  // The catch lines finished, and the one being typed (its finished fields) or none.
  void Lines(const std::vector<DetailRecord>& finished, const DetailRecord* typing);
  // The remarks lines ended so far.
  void Remarks(const std::vector<std::string>& lines);
  // The day is stored, or given up: its draft goes.
  void Drop();

 private:
  void Keep();
  void Notice(const std::string& text);

  Session& session_;
  NewDay typed_;
  bool kept_ = false;    // this day has a draft on the disk
  bool failed_ = false;  // a failed write is told on row 24
};

}  // namespace lunker
