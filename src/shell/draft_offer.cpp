/*
 * Offers the user a day left over in a draft: store it, discard it or decide later. The draft is
 * read first; with none, nothing is drawn. A readable draft is summarised and a key loop runs
 * until a choice succeeds, while an unreadable one is put aside under another name and reported.
 * The returned outcome tells the caller which of these happened.
 */
#include "shell/draft_offer.h"

#include <cstring>
#include <string>
#include <string_view>

#include "base/system_error.h"
#include "base/text.h"
#include "console/console.h"
#include "console/device.h"
#include "form/formatting.h"
#include "store/draft.h"

namespace lunker {

namespace {

constexpr int kStatusRow = 24;
constexpr int kLegendRow = 25;
constexpr int kLabelColumn = 20;
constexpr int kValueColumn = 36;
constexpr std::string_view kLegend = "S Store it as it is  D Discard it  Esc Decide later";

// Error number 0 means there is no system cause to look up, so the exception's own text is used;
// otherwise the file is named with the system's message.
std::string Reason(const SystemError& error) {
  if (error.error() == 0) return error.what();
  return error.file() + ": " + std::strerror(error.error());
}

class OfferScreen {
 public:
  explicit OfferScreen(Session& session)
      : session_(session), console_(session.console), scheme_(session.scheme) {}
  DraftOffer Run() {
    const DraftReading draft = session_.log.ReadDraft();
    if (draft.state == DraftReading::State::Absent) return DraftOffer::None;
    Clear();
    const DraftOffer outcome =
        draft.state == DraftReading::State::Unreadable ? SetAside(draft.reason) : Offer(draft.day);
    // The menu and the day entry draw their own rows; rows 24 and 25 are left clear.
    Status("");
    Legend("");
    console_.SetPrintWindow(4, 23);
    console_.SetColours(scheme_.normal);
    return outcome;
  }

 private:
  void Clear() {
    console_.SetPrintWindow(4, 23);
    console_.SetColours(scheme_.normal);
    console_.ClearWindow();
    Legend("");
    Status("");
  }

  void Legend(std::string_view text) {
    // An empty text still writes a row of blanks, which is how both this row and the status row
    // are erased.
    WriteAt(console_, kLegendRow, 1, FitText(text, kScreenColumns - 1),
            text.empty() ? scheme_.normal : scheme_.status);
  }

  void Status(std::string_view text) {
    WriteAt(console_, kStatusRow, 1, FitText(text, kScreenColumns),
            text.empty() ? scheme_.normal : scheme_.status);
  }

  void Line(int row, std::string_view label, const std::string& value) {
    WriteAt(console_, row, kLabelColumn, label, scheme_.normal);
    WriteAt(console_, row, kValueColumn, value, scheme_.highlight);
  }

  DraftOffer Offer(const NewDay& day) {
    WriteAt(console_, 7, kLabelColumn, "A day typed earlier was not stored:", scheme_.highlight);
    Line(9, "Date:", DateDisplay(day.day.date));
    Line(10, "Location:", Trimmed(day.day.location));
    Line(11, "Catch lines:", std::to_string(day.details.size()));
    Line(12, "Remarks lines:", std::to_string(day.remarks.size()));
    for (;;) {
      Legend(kLegend);
      const KeyCode key = console_.WaitForKey();
      // Nothing is stored or dropped here, so the draft stays where it is and can be offered
      // again.
      if (key.Is(kEscape)) return DraftOffer::Later;
      if (key.Is('S') || key.Is('s')) {
        // On failure the loop goes on with the reason still on the status row, so the user can
        // retry, discard or leave.
        if (Store(day)) return DraftOffer::Stored;
      } else if (key.Is('D') || key.Is('d')) {
        if (ConfirmDiscard()) {
          session_.log.DropDraft();
          return DraftOffer::Discarded;
        }
      } else {
        console_.Beep();
      }
    }
  }

  // The day goes through the log's door as the day entry stores one; the
  // draft goes only after the synced commit. A failure keeps both as they were.
  bool Store(const NewDay& day) {
    // Tested before the sort, so a full log is refused without waiting for it.
    if (session_.log.Full()) {
      Status(" Not stored: the log is full ");
      return false;
    }
    SettleIndex(session_);
    try {
      session_.log.StoreNewDay(day);
    } catch (const SystemError& error) {
      Status(" Not stored: " + Reason(error) + " ");
      return false;
    }
    session_.log.DropDraft();
    return true;
  }

  bool ConfirmDiscard() {
    // Esc and Enter count as No too; the draft is then kept and the offer's loop continues.
    Status(" Discard this day for good?  Y Yes  any other key: No ");
    const KeyCode key = console_.WaitForKey();
    Status("");
    return key.Is('Y') || key.Is('y');
  }

  // Never stored half: it is named in one line and kept under another name.
  DraftOffer SetAside(const std::string& reason) {
    std::string line = std::string(kDraftFileName) + " cannot be read whole: ";
    std::string why = "(" + reason + ")";
    try {
      // The call runs before anything is appended, so if it throws, line still ends in "whole: "
      // and the handler completes the sentence with "left as it is". The second row then carries
      // both reasons, the unreadable draft's and the failed move's.
      line += "kept as " + session_.log.SetDraftAside();
    } catch (const SystemError& error) {
      line += "left as it is";
      why = "(" + reason + "; set aside: " + Reason(error) + ")";
    }
    WriteAt(console_, 12, 1, FitText(line, kScreenColumns), scheme_.highlight);
    WriteAt(console_, 13, 1, FitText(why, kScreenColumns), scheme_.normal);
    Legend("Press any key to Continue...");
    console_.WaitForKey();
    return DraftOffer::SetAside;
  }

  Session& session_;
  Console& console_;
  const ColourScheme& scheme_;
};

}  // namespace

DraftOffer OfferDraft(Session& session) {
  OfferScreen screen(session);
  return screen.Run();
}

}  // namespace lunker
