#include "edit/correct_day.h"

namespace lunker {

// Not built yet: the viewer's hand-off only sounds the bell.
bool CorrectDay(Session& session, const CorrectionInputs&) {
  session.console.Beep();
  return false;
}

}  // namespace lunker
