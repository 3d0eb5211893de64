#pragma once
// The offer of a day left by an earlier run in its draft: shown after the title
// and before the menu, and again before a new day is typed while it waits.

#include "session/session.h"

namespace lunker {

enum class DraftOffer {
  None,       // no draft was there
  Stored,     // S: stored as a day through the log, index entry included
  Discarded,  // D, then Y: removed
  Later,      // Esc: the draft stays for a later start
  SetAside,   // unreadable: named in one line and renamed aside, never stored
};

// Shows the offer when a draft is there and returns what became of it.
DraftOffer OfferDraft(Session& session);

}  // namespace lunker
