#include "review/report.h"

namespace lunker {

// Not built yet: the option only sounds the bell.
void PrintDay(Session& session, const DayRecord&) { session.console.Beep(); }

}  // namespace lunker
