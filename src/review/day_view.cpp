/*
 * Shows a picked day in two parts, the general section and below it one detail line or the
 * remarks, and hands over to corrections and additions. Show puts the general section under the
 * list; ShowLower moves it to the top and fills rows 14 to 23. Both record chains are walked by
 * next-record numbers in the shared LookUpState, with sets of the records already seen so that a
 * looping chain ends. F1 and F2 only switch modes and traps; the look-up's key loop then calls
 * CorrectGeneral, DetailKey or RemarksKey. s_.day must be filled before Show.
 */
#include "review/day_view.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text.h"
#include "console/trap_scope.h"
#include "edit/add_lines.h"
#include "edit/correct_day.h"
#include "form/day_layout.h"
#include "form/formatting.h"
#include "form/read_only.h"
#include "layout/day_fields.h"

namespace lunker {

namespace {

constexpr int kLegendRow = 25;
constexpr int kMarkRow = 21;
constexpr int kMarkColumn = 44;
// Six lines fill rows 15 to 20, which leaves row 21 free for the More or End mark.
constexpr int kRemarksShownAtOnce = 6;
// The detail line shown under its rule on row 14.
constexpr int kFirstDetailRow = 15;

}  // namespace

// The session and the state are held by reference and must outlive the view.
DayView::DayView(Session& session, LookUpState& state, std::function<void()> listAgain)
    : session_(session),
      console_(session.console),
      scheme_(session.scheme),
      log_(session.log),
      s_(state),
      listAgain_(std::move(listAgain)) {}

// The print window stays on these rows afterwards, and callers build on that: DrawGeneral clears
// whatever window is set.
void DayView::ClearRows(int top, int bottom) {
  console_.SetPrintWindow(top, bottom);
  console_.SetColours(scheme_.normal);
  console_.ClearWindow();
}

void DayView::BlankRow(int row) {
  WriteAt(console_, row, 1, std::string(kScreenColumns, ' '), scheme_.normal);
}

// The loop needs the trap numbers of F1 to F5 to be consecutive.
void DayView::TrapsOff() {
  for (int n = kTrapF1; n <= kTrapF5; ++n) console_.TrapOff(n);
}

void DayView::TrapsOn(std::initializer_list<int> numbers) {
  for (int n : numbers) console_.TrapOn(n);
}

// Each form is exactly 80 characters long and is written over the one before without clearing, so
// a shorter one would leave old text behind. The keys also keep their columns: 21 characters stand
// before F2 in each form, and F4 starts at column 56 in Corrections (21 + 20 + 4 + 10 before it)
// and in Additions (21 + 18 + 16).
void DayView::DrawLegend(Legend form) {
  struct Part {
    std::string text;
    bool key;  // key names in status colours, their meanings in highlight
  };
  std::vector<Part> parts;
  switch (form) {
    case Legend::Plain:
      parts = {{"<F1>", true},
               {"=Corrections     ", false},
               {"<F2>", true},
               {"=Additions   ", false},
               {std::string(42, ' '), false}};
      break;
    case Legend::Corrections:
      parts = {{"<F1>=Corrections Off ", true},
               {"<F2>=Additions      ", false},
               {"<F3>", true},
               {"=General  ", false},
               {"<F4>", true},
               {"=Detail  ", false},
               {"<F5>", true},
               {"=Remarks", false}};
      break;
    case Legend::Additions:
      parts = {{"<F1>=Corrections     ", false},
               {"<F2>=Additions Off", true},
               {std::string(16, ' '), false},
               {"<F4>", true},
               {"=Detail  ", false},
               {"<F5>", true},
               {"=Remarks", false}};
      break;
  }
  console_.MoveTo(kLegendRow, 1);
  for (const Part& part : parts) {
    console_.SetColours(part.key ? scheme_.status : scheme_.highlight);
    console_.Write(part.text);
  }
}

// A newly shown day starts with both modes off. ClearRows has to come before DrawGeneral, because
// it sets the window that DrawGeneral clears; the list above row 14 stays on the screen.
void DayView::Show() {
  DrawLegend(Legend::Plain);
  s_.correctionsMode = false;
  s_.additionsMode = false;
  TrapsOn({kTrapF1, kTrapF2, kTrapF3});
  s_.dayShown = true;
  ClearRows(14, 23);
  s_.general = GeneralPlace::BelowList;
  DrawGeneral(14);
  SetCycle(s_, kDisplayDetail, kQuitFromDay, kDisplayDetail);
}

// The caller sets the print window first, since all of it is cleared here. Drawing also sends both
// chains back to their first record, so a call in the middle of a walk loses its place.
void DayView::DrawGeneral(int r) {
  const DayRecord& day = s_.day;
  s_.lowerView = LowerView::Nothing;
  console_.SetColours(scheme_.normal);
  console_.ClearWindow();
  // The date stands within the section's rule, in the section colours.
  const Spot dateAt = FindField("date")->screen.valueAt;
  const std::string date = DateDisplay(day.date);
  // The rule is cut around the date so that the row stays 80 wide: a date of 10 characters at
  // column 10 has 9 rule characters before it and 61 after it, from column 20 on.
  const int afterDate = dateAt.column + static_cast<int>(date.size());
  WriteAt(console_, r, 1, std::string(dateAt.column - 1, kRuleChar), scheme_.normal);
  WriteAt(console_, r + dateAt.row, dateAt.column, date, scheme_.SectionColours());
  WriteAt(console_, r, afterDate, std::string(kScreenColumns + 1 - afterDate, kRuleChar),
          scheme_.normal);
  DrawWeatherCaptions(console_, r, scheme_.normal);

  const DetailRecord noLine;  // the general section shows no catch line
  for (const DayField& field : GeneralFields()) {
    WriteShown(console_, scheme_, r, field, field.screen.viewed, day, noLine);
  }
  console_.SetColours(scheme_.normal);

  s_.nextDetailToShow = day.firstDetail;
  s_.nextRemarkToShow = day.firstRemark;
  s_.detailsSeen.clear();
  s_.remarksSeen.clear();
}

// The general section is moved only if it is not on top yet, because DrawGeneral would restart the
// detail walk. Later detail calls thus go on from nextDetailToShow, while remarks start from the
// first one each time.
void DayView::ShowLower(int option) {
  if (s_.general != GeneralPlace::OnTop) {
    ClearRows(4, 13);
    DrawGeneral(4);
    s_.general = GeneralPlace::OnTop;
  }
  console_.SetPrintWindow(14, 23);
  if (option == kDisplayDetail) {
    ShowDetail();
  } else {
    s_.nextRemarkToShow = s_.day.firstRemark;
    ShowRemarks();
  }
}

// With lowerView at Nothing, DetailKey and RemarksKey answer with the bell.
void DayView::ShowNotice(std::string_view text) {
  // The lower area then shows neither a detail line nor remarks.
  s_.lowerView = LowerView::Nothing;
  WriteAt(console_, 17, 30, text, scheme_.highlight);
  console_.SetColours(scheme_.normal);
}

bool DayView::DetailLinkGoesOn(std::int32_t next) const {
  return next >= 1 && next <= log_.detailCount() && !s_.detailsSeen.contains(next);
}

bool DayView::RemarkLinkGoesOn(std::int32_t next) const {
  return next >= 1 && next <= log_.remarksCount() && !s_.remarksSeen.contains(next);
}

// Shows one line for each call and leaves nextDetailToShow at the line for the next call. After
// the last line it goes back to the first, so repeated calls go round the chain.
void DayView::ShowDetail() {
  ClearRows(14, 23);
  // Takes Roll Next Line out of the cycle, where ShowRemarkLine may have put it as the first
  // option.
  s_.firstOption = kDisplayDetail;
  const std::string rule(37, kRuleChar);
  WriteAt(console_, 14, 1, rule + std::string(6, ' ') + rule, scheme_.normal);
  WriteAt(console_, 14, 38, "Detail", scheme_.SectionColours());
  // Being at the first line again starts a new walk. With the old set kept, the second line would
  // count as seen and the walk would end after one line.
  if (s_.nextDetailToShow == s_.day.firstDetail) s_.detailsSeen.clear();
  const std::optional<DetailRecord> record =
      s_.nextDetailToShow == 0 ? std::nullopt : log_.Detail(s_.nextDetailToShow);
  if (!record) {
    // A first line outside the file is no line at all.
    s_.nextDetailToShow = s_.day.firstDetail;
    ShowNotice("No Detail Available");
    return;
  }
  s_.lowerView = LowerView::Detail;
  s_.detail = *record;
  // Noted before the link is tested, so that a line pointing to itself ends the walk too.
  s_.detailsSeen.insert(s_.nextDetailToShow);
  DrawDetailCaptions(console_, kFirstDetailRow, scheme_.normal);
  WriteAt(console_, 14, 38, "Detail", scheme_.SectionColours());

  const DetailRecord& line = s_.detail;
  const ColourPair value = scheme_.highlight;
  const DayRecord noDay;  // a catch line's fields touch no day record
  for (const DayField& field : LineFields()) {
    WriteShown(console_, scheme_, kFirstDetailRow, field, field.screen.viewed, noDay, line);
  }

  // Kept apart from nextDetailToShow, which moves on just below: DetailKey needs the number of the
  // line on the screen.
  s_.shownDetail = s_.nextDetailToShow;
  if (DetailLinkGoesOn(line.nextDetail)) {
    s_.nextDetailToShow = line.nextDetail;
    WriteAt(console_, kMarkRow, kMarkColumn, "< More >", value);
  } else {
    s_.nextDetailToShow = s_.day.firstDetail;
    WriteAt(console_, kMarkRow, kMarkColumn, "< End  >", value);
  }
  console_.SetColours(scheme_.normal);
}

// The line count and session_.remarkLines are emptied together, so that the line numbered n is
// stored at index n - 1.
void DayView::ShowRemarks() {
  ClearRows(14, 23);
  s_.remarkLineCount = 0;
  s_.remarksSeen.clear();
  session_.remarkLines.clear();
  WriteAt(console_, 14, 1, std::string(37, kRuleChar), scheme_.normal);
  WriteAt(console_, 14, 38, "Remarks", scheme_.SectionColours());
  WriteAt(console_, 14, 45, std::string(36, kRuleChar), scheme_.normal);
  console_.MoveTo(15, 1);
  ShowRemarkLine();
}

// Writes remarks until six have been shown or the chain ends. From then on the count is already
// past the limit, so a further call writes one line and returns; RollNextLine depends on this.
void DayView::ShowRemarkLine() {
  for (;;) {
    const std::optional<RemarksRecord> record =
        s_.nextRemarkToShow == 0 ? std::nullopt : log_.Remark(s_.nextRemarkToShow);
    // Only a missing first record brings the notice. When a later one cannot be read, next stays 0
    // and the walk closes with the End mark.
    if (!record && s_.remarkLineCount == 0) {
      s_.nextRemarkToShow = s_.day.firstRemark;
      ShowNotice("No Remarks Available");
      return;
    }
    const ColourPair value = scheme_.highlight;
    std::int32_t next = 0;
    if (record) {
      s_.lowerView = LowerView::Remarks;
      s_.lastRemarkShown = s_.nextRemarkToShow;
      s_.lastRemark = *record;
      s_.remarksSeen.insert(s_.nextRemarkToShow);
      ++s_.remarkLineCount;
      console_.SetColours(value);
      std::string line = std::to_string(s_.remarkLineCount) + ".";
      // Pads the number to four characters, so "7." gets two blanks and "12." one. A longer one
      // such as "1000." is kept whole.
      line.resize(std::max<std::size_t>(line.size(), 4), ' ');
      line += FitText(record->text, kRemarksTextWidth);
      // However many lines a day has, each stays on its own row.
      console_.WriteLine(FitText(line, std::min<std::size_t>(line.size(), kScreenColumns)));
      session_.remarkLines.push_back(
          {FitText(record->text, kRemarksTextWidth), s_.nextRemarkToShow});
      next = record->nextRemark;
    }
    if (!RemarkLinkGoesOn(next)) {
      s_.nextRemarkToShow = s_.day.firstRemark;
      console_.SetPrintWindow(14, 23);
      WriteAt(console_, kMarkRow, kMarkColumn, "< End > ", value);
      console_.SetColours(scheme_.normal);
      // Roll Next Line leaves the cycle here, and Enter on Display Remarks starts again from the
      // first remark.
      SetCycle(s_, kDisplayDetail, kQuitFromDay, kDisplayRemarks);
      return;
    }
    s_.nextRemarkToShow = next;
    if (s_.remarkLineCount >= kRemarksShownAtOnce) {
      console_.SetPrintWindow(14, 23);
      WriteAt(console_, kMarkRow, kMarkColumn, "< More >", value);
      console_.SetColours(scheme_.normal);
      s_.firstOption = kRollNextLine;
      s_.option = kRollNextLine;
      return;
    }
  }
}

// The window is narrowed to the remark rows so that scrolling leaves the rule on row 14 and the
// prompt on row 22 alone. ShowRemarkLine sets it back to rows 14 to 23.
void DayView::RollNextLine() {
  console_.SetPrintWindow(15, 21);
  console_.MoveTo(21, 1);
  ShowRemarkLine();
}

void DayView::Leave() {
  BlankRow(kLegendRow);
  TrapsOff();
  s_.dayShown = false;
  s_.correctionsMode = s_.additionsMode = false;
}

// The modes exclude each other: F1 pressed during additions goes straight to corrections, without
// passing through the plain legend.
void DayView::OnF1() {
  if (session_.log.readOnly()) return RefuseChange(console_, scheme_);
  // The handler may run in the middle of another screen's step: it leaves
  // the write position and colours as it found them.
  const int row = console_.Row(), column = console_.Column();
  const ColourPair colours = console_.Colours();
  if (s_.correctionsMode) {
    DrawLegend(Legend::Plain);
    for (int n : {kTrapF3, kTrapF4, kTrapF5}) console_.TrapOff(n);
    s_.correctionsMode = false;
  } else {
    DrawLegend(Legend::Corrections);
    TrapsOn({kTrapF3, kTrapF4, kTrapF5});
    s_.correctionsMode = true;
  }
  s_.additionsMode = false;
  BlankRow(24);
  console_.SetColours(colours);
  console_.MoveTo(row, column);
}

void DayView::OnF2() {
  if (session_.log.readOnly()) return RefuseChange(console_, scheme_);
  const int row = console_.Row(), column = console_.Column();
  const ColourPair colours = console_.Colours();
  if (s_.additionsMode) {
    DrawLegend(Legend::Plain);
    for (int n : {kTrapF4, kTrapF5}) console_.TrapOff(n);
    s_.additionsMode = false;
  } else {
    DrawLegend(Legend::Additions);
    TrapsOn({kTrapF4, kTrapF5});
    s_.additionsMode = true;
  }
  // Cleared whichever way F2 went. DetailKey and RemarksKey test correctionsMode first, so a
  // leftover flag would turn an addition into a correction.
  s_.correctionsMode = false;
  BlankRow(24);
  console_.SetColours(colours);
  console_.MoveTo(row, column);
}

void DayView::WriteArrow() { WriteAt(console_, 22, 38, "----->", scheme_.status); }

bool DayView::CorrectGeneral() {
  WriteArrow();
  CorrectionInputs inputs;
  // Once the general section is on top, the list line at chosenRow is no longer on the screen, so
  // the mode tells CorrectDay which layout it has.
  inputs.mode = s_.general == GeneralPlace::OnTop ? CorrectionMode::GeneralOnTop
                                                  : CorrectionMode::ListLineAndGeneral;
  inputs.dayRecord = s_.chosenDay;
  inputs.day = &s_.day;
  inputs.dayLineRow = s_.chosenRow;
  const bool changedKey = CorrectDay(session_, inputs);
  console_.currentKey = {};
  // A new key can change the day's place in the list or whether it matches the search at all. The
  // day view is therefore closed and the days are listed again.
  if (changedKey) {
    BlankRow(kLegendRow);
    TrapsOff();
    s_.correctionsMode = s_.additionsMode = false;
    listAgain_();
  }
  return true;
}

bool DayView::DetailKey() {
  if (s_.lowerView != LowerView::Detail) {
    console_.Beep();
    // Run takes a mark still in currentKey as its next key, so leaving it here would ring the bell
    // over and over.
    console_.currentKey = {};
    return false;
  }
  WriteArrow();
  if (s_.correctionsMode) {
    CorrectionInputs inputs;
    inputs.mode = CorrectionMode::DetailLine;
    inputs.dayRecord = s_.chosenDay;
    inputs.day = &s_.day;
    inputs.detailRecord = s_.shownDetail;
    inputs.detail = &s_.detail;
    inputs.firstDetailRow = 15;
    CorrectDay(session_, inputs);
    console_.currentKey = {};
    return true;
  }
  // Run calls this only with one of the modes on, so without corrections it must be additions.
  AddLinesInputs inputs;
  inputs.mode = AddMode::DetailLines;
  inputs.dayRecord = s_.chosenDay;
  inputs.detailRecord = s_.shownDetail;
  inputs.detail = &s_.detail;
  AddLines(session_, inputs);
  console_.currentKey = {};
  // Lines added after the last one are the next to show.
  if (const std::optional<DetailRecord> shown = log_.Detail(s_.shownDetail)) {
    // The shown line is read again for its present link. Had it been the last, nextDetailToShow
    // was already back at the first line and the new one would be passed over.
    if (DetailLinkGoesOn(shown->nextDetail)) s_.nextDetailToShow = shown->nextDetail;
  }
  s_.option = kDisplayDetail;
  ShowLower(kDisplayDetail);
  return true;
}

bool DayView::RemarksKey() {
  if (s_.lowerView != LowerView::Remarks) {
    console_.Beep();
    console_.currentKey = {};
    return false;
  }
  WriteArrow();
  if (s_.correctionsMode) {
    CorrectionInputs inputs;
    inputs.mode = CorrectionMode::RemarksLines;
    inputs.dayRecord = s_.chosenDay;
    inputs.day = &s_.day;
    inputs.lastRemarkLine = s_.remarkLineCount;
    CorrectDay(session_, inputs);
    console_.currentKey = {};
    return true;
  }
  AddLinesInputs inputs;
  inputs.mode = AddMode::RemarksLines;
  inputs.dayRecord = s_.chosenDay;
  inputs.lastRemark = s_.lastRemarkShown;
  inputs.remark = &s_.lastRemark;
  inputs.linesShown = s_.remarkLineCount;
  const AddLinesResult result = AddLines(session_, inputs);
  console_.currentKey = {};
  s_.lastRemarkShown = result.lastRemark;
  s_.remarkLineCount = result.lineCount;
  // A later addition starts from this record: it must be the one now last.
  if (const std::optional<RemarksRecord> last = log_.Remark(s_.lastRemarkShown)) {
    s_.lastRemark = *last;
  }
  // The redraw starts from the first remark and counts afresh, so it replaces the count and last
  // remark just taken from the result.
  if (result.redrawNeeded) {
    s_.option = kDisplayRemarks;
    ShowLower(kDisplayRemarks);
  }
  return true;
}

}  // namespace lunker
