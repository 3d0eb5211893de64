#pragma once
// Adding detail lines or remarks lines to a stored day: new records at the end
// of their file, and the day's old last line linked to the first new one.

#include <cstdint>

#include "session/session.h"
#include "store/records.h"

namespace lunker {

enum class AddMode { DetailLines, RemarksLines };

struct AddLinesInputs {
  AddMode mode = AddMode::DetailLines;
  std::int32_t dayRecord = 0;
  // DetailLines: the detail line on the screen and its record.
  std::int32_t detailRecord = 0;
  const DetailRecord* detail = nullptr;
  // RemarksLines: the last remarks line the viewer read, its record, and how many lines it has
  // shown.
  std::int32_t lastRemark = 0;
  const RemarksRecord* remark = nullptr;
  int linesShown = 0;
};

struct AddLinesResult {
  bool redrawNeeded = false;
  // RemarksLines: the day's last remarks record and the number of its lines, new ones included.
  std::int32_t lastRemark = 0;
  int lineCount = 0;
};

AddLinesResult AddLines(Session& session, const AddLinesInputs& inputs);

}  // namespace lunker
