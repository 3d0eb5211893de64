#pragma once
// Correcting a stored day in place, on the day view's screen: the general
// section with or without the day's list line, one detail line, or one of the
// remarks lines shown.

#include <cstdint>

#include "form/session.h"
#include "store/records.h"

namespace lunker {

// What is on the screen and so what is corrected: "B" the day's list line and
// its general section from row 14, "T" the general section from row 4, "D" one
// detail line, "R" one of the remarks lines shown.
enum class CorrectionMode : char { B = 'B', T = 'T', D = 'D', R = 'R' };

struct CorrectionInputs {
  CorrectionMode mode = CorrectionMode::B;
  // B, T: the day's record number and the viewer's copy of its record, which
  // takes the correction once it is written.
  std::int32_t dayRecord = 0;
  DayRecord* day = nullptr;
  int dayLineRow = 0;  // B: the row of the day's line in the look-up list
  // D: the detail line shown, its number, and the row of its first line.
  std::int32_t detailRecord = 0;
  DetailRecord* detail = nullptr;
  int firstDetailRow = 15;
  // R: the number of the last remarks line shown; the lines are session.remarkLines.
  int lastRemarkLine = 0;
};

// Returns changedKey: the day's location, month or year was entered anew (the
// index has then been updated and sorted again, and the caller lists again).
bool CorrectDay(Session& session, const CorrectionInputs& inputs);

}  // namespace lunker
