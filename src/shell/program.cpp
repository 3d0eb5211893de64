#include "shell/program.h"

#include <optional>

#include "entry/day_entry.h"
#include "session/session.h"
#include "review/look_up.h"
#include "shell/draft_offer.h"
#include "shell/main_menu.h"
#include "shell/startup.h"
#include "store/log.h"

namespace lunker {

void RunProgram(Console& console, FileSystem& fs, Printer& printer, int currentYear) {
  std::optional<Log> log;
  log.emplace(fs, currentYear);
  RunProgram(console, log, printer);
}

void RunProgram(Console& console, std::optional<Log>& log, Printer& printer) {
  const ColourScheme scheme = StartUp(console, *log);
  Session session{console, scheme, *log, printer};

  // A day an earlier run left in its draft is offered before the menu, and
  // again before a new day would replace it.
  OfferDraft(session);
  MenuActions actions;
  actions.dayEntry = [&session] {
    if (OfferDraft(session) == DraftOffer::Later) return;
    DayEntry(session);
  };
  actions.lookUp = [&session](int mode) { LookUp(session, mode); };
  actions.closeFiles = [&log] { log.reset(); };
  MainMenu(session, actions);
}

}  // namespace lunker
