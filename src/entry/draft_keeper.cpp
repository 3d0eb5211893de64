#include "entry/draft_keeper.h"

#include <cstring>

#include "base/system_error.h"
#include "base/text.h"
#include "console/console.h"
#include "console/device.h"

namespace lunker {

namespace {

// Between the form and the key legend, where the day entry tells of failures.
constexpr int kNoticeRow = 24;

std::string Reason(const SystemError& error) {
  if (error.error() == 0) return error.what();
  return error.file() + ": " + std::strerror(error.error());
}

}  // namespace

void DraftKeeper::Begin() {
  typed_ = NewDay{};
  kept_ = false;
  failed_ = false;
}

void DraftKeeper::General(const DayRecord& day) {
  typed_.day = day;
  Keep();
}

void DraftKeeper::Lines(const std::vector<DetailRecord>& finished, const DetailRecord* typing) {
  typed_.details = finished;
  if (typing) typed_.details.push_back(*typing);
  Keep();
}

void DraftKeeper::Remarks(const std::vector<std::string>& lines) {
  typed_.remarks = lines;
  Keep();
}

void DraftKeeper::Drop() {
  if (kept_) session_.log.DropDraft();
  kept_ = false;
  // What was told of this day's drafts is moot once the day is stored or given up.
  if (failed_) Notice("");
  failed_ = false;
}

void DraftKeeper::Keep() {
  Log& log = session_.log;
  try {
    // A draft this day did not write is an earlier day's, kept after a store
    // that failed: it is set aside, not replaced.
    if (!kept_ && log.DraftWaiting()) {
      Notice(" An earlier day's draft is kept as " + log.SetDraftAside() + " ");
    }
    log.KeepDraft(typed_);
    kept_ = true;
    if (failed_) Notice("");
    failed_ = false;
  } catch (const SystemError& error) {
    // Typing goes on: the last draft written stays whole, and the next
    // finished field tries again.
    Notice(" Draft not saved: " + Reason(error) + " ");
    failed_ = true;
  }
}

// Told on row 24 without disturbing the field about to be typed.
void DraftKeeper::Notice(const std::string& text) {
  Console& console = session_.console;
  const ColourPair colours = console.Colours();
  const int row = console.Row(), column = console.Column();
  WriteAt(console, kNoticeRow, 1, FitText(text, kScreenColumns),
          text.empty() ? session_.scheme.normal : session_.scheme.status);
  console.SetColours(colours);
  console.MoveTo(row, column);
}

}  // namespace lunker
