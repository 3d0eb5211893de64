#pragma once
// Correcting a stored day in place, on the day view's screen: the general
// section with or without the day's list line, one detail line, or one of the
// remarks lines shown.

#include <cstdint>

#include "session/session.h"
#include "store/records.h"

namespace lunker {

// What is on the screen and so what is corrected.
enum class CorrectionMode {
  ListLineAndGeneral,  // the day's list line and its general section from row 14
  GeneralOnTop,        // the general section from row 4
  DetailLine,          // one detail line
  RemarksLines,        // one of the remarks lines shown
};

struct CorrectionInputs {
  CorrectionMode mode = CorrectionMode::ListLineAndGeneral;
  // All: the day's record number and the viewer's copy of its record, which
  // takes the correction once it is written.
  std::int32_t dayRecord = 0;
  DayRecord* day = nullptr;
  int dayLineRow = 0;  // ListLineAndGeneral: the row of the day's line in the look-up list
  // DetailLine: the detail line shown, its number, and the row of its first line.
  std::int32_t detailRecord = 0;
  DetailRecord* detail = nullptr;
  int firstDetailRow = 15;
  // RemarksLines: the number of the last remarks line shown; the lines are session.remarkLines.
  int lastRemarkLine = 0;
};

// Returns changedKey: the day's location, month or year was entered anew (the
// index has then been updated and sorted again, and the caller lists again).
bool CorrectDay(Session& session, const CorrectionInputs& inputs);

}  // namespace lunker
