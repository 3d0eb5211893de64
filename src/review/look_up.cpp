/*
 * Asks for a location, a month or both, lists the matching days six to a page, and lets one be
 * picked, viewed and printed. Run reads the keys: Enter runs the option on the prompt line, and
 * most others step to the next option. The index is scanned from its highest position down, with
 * the place kept in scanPos, listCount, listRow and pageStart. ContinueScan steps down before it
 * reads, so whoever resumes it must leave scanPos one above the entry wanted. The day view works
 * on the same state.
 */
#include "review/look_up.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <string>
#include <string_view>

#include "base/text.h"
#include "form/day_layout.h"
#include "form/formatting.h"
#include "form/numeric.h"
#include "layout/day_fields.h"
#include "review/report.h"

namespace lunker {

namespace {

constexpr int kPromptRow = 22;
// Directly after the six-character arrow, which starts at column 38.
constexpr int kOptionColumn = 44;
constexpr int kFirstListRow = 8;
constexpr int kPageLines = 6;
constexpr int kPageFullRow = kFirstListRow + kPageLines;
// The month part of a MatchKey starts at this place (counted from 0).
constexpr std::size_t kMonthPlace = kLocationWidth;
constexpr std::size_t kMatchKeyLength = kLocationWidth + kMonthWidth;

constexpr std::string_view kQuitText = " ***** Quit *****";

// Indexed by option number, so the order must follow the option constants. Change and quit stand
// here twice because StepOption walks a run of neighbouring numbers, one run for a shown day and
// one for the list. The empty texts belong to the change options, which OptionText words itself.
constexpr std::array<std::string_view, 12> kOptionTexts = {"Roll Next Line   ",
                                                           "Display Detail   ",
                                                           "Display Remarks  ",
                                                           "Select Another # ",
                                                           "",
                                                           kQuitText,
                                                           "Select From List ",
                                                           "",
                                                           kQuitText,
                                                           "Display Last Page",
                                                           "Display Next Page",
                                                           ">>>>> Print <<<<<"};

// The hint after a digit on "Select From List ": long enough to read.
constexpr auto kHintPause = std::chrono::milliseconds(1000);

std::string EnterMark() { return "\x11\xD9"; }  // codes 17 and 217

}  // namespace

// F1 and F2 act at once inside their handlers, while F3 to F5 only leave a mark in currentKey for
// Run to act on. The handlers hold this, so the screen must stay at its address while they are
// set.
LookUpScreen::LookUpScreen(Session& session, LookUpMode mode)
    : session_(session),
      console_(session.console),
      scheme_(session.scheme),
      log_(session.log),
      dayView_(session, s_, [this] { RebuildList(); }),
      traps_(console_, {{kTrapF1, [this] { dayView_.OnF1(); }, false},
                        {kTrapF2, [this] { dayView_.OnF2(); }, false},
                        {kTrapF3, MarkTrappedKey(console_), false},
                        {kTrapF4, [this] { console_.currentKey = kF4Mark; }, false},
                        {kTrapF5, [this] { console_.currentKey = kF5Mark; }, false}}) {
  s_.mode = mode;
}

LookUpScreen::~LookUpScreen() {
  console_.SetPrintWindow();
  console_.SetColours(scheme_.normal);
}

// The inner loop handles keys that leave the prompt line standing; the outer one repaints it after
// a step that wrote over it. Returns once a quit option has run.
void LookUpScreen::Run() {
  NewSearch();
  for (;;) {
    DrawPromptLine();
    bool redraw = false;
    while (!redraw) {
      // A trapped function key may have left its mark while a step ran.
      const KeyCode pending = console_.currentKey;
      const bool marked = pending.Is(trappedKeyMark) || pending == kF4Mark || pending == kF5Mark;
      const KeyCode key = marked ? pending : console_.WaitForKey();
      if (s_.dayShown && key.Is(trappedKeyMark) && s_.correctionsMode) {
        redraw = dayView_.CorrectGeneral();
        continue;
      }
      // Ctrl-D and Ctrl-E type the marks F4 and F5 leave: with neither mode
      // on they are any other key.
      const bool modeOn = s_.correctionsMode || s_.additionsMode;
      if (s_.dayShown && modeOn && key == kF4Mark) {
        redraw = dayView_.DetailKey();
        continue;
      }
      if (s_.dayShown && modeOn && key == kF5Mark) {
        redraw = dayView_.RemarksKey();
        continue;
      }
      if (key.Is(kEnter)) {
        // Kept before the call, because running an option can set s_.option to another one.
        const int ran = s_.option;
        RunOption();
        if (ran == kQuitFromDay || ran == kQuitFromList) return;
        redraw = true;
        continue;
      }
      // A digit here suggests that the number is being typed too early, so a hint is shown instead
      // of stepping on. Zero is no list number and steps like other keys.
      if (s_.option == kSelectFromList && key.present && key.ch >= '1' && key.ch <= '9') {
        console_.Beep();
        WriteAt(console_, kPromptRow, kOptionColumn, "Use " + EnterMark() + " to Select #",
                scheme_.highlight);
        console_.Pause(kHintPause);
        console_.MoveTo(kPromptRow, 60);
        console_.WriteBlanks(20);
        redraw = true;
        continue;
      }
      // A mark that no mode claimed ends up here. Without clearing it, the loop would take it as
      // pending again and step through the options without stopping.
      console_.currentKey = {};
      StepOption();
      ShowOption();
    }
  }
}

void LookUpScreen::RunOption() {
  switch (s_.option) {
    case kRollNextLine:
      dayView_.RollNextLine();
      break;
    case kDisplayDetail:
    case kDisplayRemarks:
      dayView_.ShowLower(s_.option);
      break;
    case kSelectAnother:
      dayView_.Leave();
      BackToList();
      break;
    case kChangeFromDay:
    case kChangeFromList:
      NewSearch();
      break;
    case kQuitFromDay:
    case kQuitFromList:
      Quit();
      break;
    case kSelectFromList:
      PickFromList();
      break;
    case kLastPage:
      PreviousPage();
      break;
    case kNextPage:
      NextPage();
      break;
    case kPrint:
      PrintDay(session_, s_.day);
      break;
    default:
      break;
  }
}

// Ends only the day view's part; Run returns afterwards, and the destructor gives back the full
// print window and normal colours.
void LookUpScreen::Quit() {
  dayView_.TrapsOff();
  s_.dayShown = false;
}

void LookUpScreen::ClearRows(int top, int bottom) {
  console_.SetPrintWindow(top, bottom);
  console_.SetColours(scheme_.normal);
  console_.ClearWindow();
}

void LookUpScreen::DrawFrame() {
  const std::string line(78, kRuleChar);
  WriteAt(console_, 5, 1, "\xDA" + line + "\xBF", scheme_.normal);
  // Each replacement is as long as the stretch it replaces, which keeps the heading at 80
  // characters and its right border in the last column.
  std::string heading(80, ' ');
  heading[0] = heading[79] = '\xB3';
  heading.replace(4, 4, "Date");
  heading.replace(14, 8, "Location");
  heading.replace(49, 8, "Comments");
  WriteAt(console_, 6, 1, heading, scheme_.normal);
  WriteAt(console_, 7, 1, "\xC0" + line + "\xD9", scheme_.normal);
}

// Traps go off first, so that F1 and F2 cannot switch modes while the questions are asked and no
// day is shown.
void LookUpScreen::NewSearch() {
  dayView_.TrapsOff();
  s_.dayShown = false;
  s_.correctionsMode = s_.additionsMode = false;
  s_.pageStart = 0;
  s_.general = GeneralPlace::BelowList;
  ClearRows(4, 25);
  DrawFrame();
  WriteAt(console_, 14, 1, std::string(80, kRuleChar), scheme_.normal);
  AskSearch();
  StartListing();
}

// A value is always returned, possibly an empty string, which is why AskSearch dereferences it
// without a check. The labels passed in are 15 characters long, so the answer at column 17 stands
// one blank after them.
std::optional<std::string> LookUpScreen::AskLine(std::string_view label) {
  WriteAt(console_, kPromptRow, 1, label, scheme_.status);
  console_.SetColours(scheme_.highlight);
  console_.MoveTo(kPromptRow, 17);
  std::string text = console_.ReadLine();
  console_.SetColours(scheme_.normal);
  return text;
}

// "3" becomes "03" and "12" stays "12". Unpadded, "1" would also be found in months 10, 11 and 12.
std::string LookUpScreen::PadMonth(const std::string& text) const {
  // A one-digit month is matched as its two-digit form; anything from 10 up
  // stays as typed.
  double v = NumericValue(text);
  if (v >= 10) return text;
  if (v == 0) v = 0;  // no "-0"
  // The shortest form of a double fits easily in 64 characters, so the result's error code needs
  // no test.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  return "0" + std::string(buffer, result.ptr);
}

void LookUpScreen::AskSearch() {
  switch (s_.mode) {
    case LookUpMode::ByLocation: {
      s_.changeLabel = "Change Location  ";
      do {
        // Only an empty answer is asked again here. A single blank passes and finds the keys that
        // contain a blank, whereas the combined search below refuses it.
        s_.searchText = UpperCase(*AskLine("Enter Location:"));
      } while (s_.searchText.empty());
      break;
    }
    case LookUpMode::ByMonth: {
      s_.changeLabel = "Change Month #   ";
      std::string text;
      do {
        text = *AskLine("Enter Month # :");
      } while (text.empty());
      s_.searchText = PadMonth(text);
      break;
    }
    default: {
      s_.changeLabel = "Change Month/Locn";
      for (;;) {
        do {
          s_.searchText = UpperCase(*AskLine("Enter Location:"));
        } while (s_.searchText.empty() || s_.searchText == " ");
        // The month question takes the row; what was typed for the location goes.
        WriteAt(console_, kPromptRow, 1, "Enter Month # :", scheme_.status);
        console_.SetColours(scheme_.highlight);
        console_.WriteBlanks(30);
        console_.SetColours(scheme_.normal);
        console_.PadToColumn(kScreenColumns + 1);
        console_.SetColours(scheme_.highlight);
        console_.MoveTo(kPromptRow, 17);
        const std::string month = console_.ReadLine();
        console_.SetColours(scheme_.normal);
        // An empty month goes back to the location question, so the location can still be changed;
        // the search by month alone just repeats its own question.
        if (month.empty()) continue;
        s_.monthText = PadMonth(month);
        break;
      }
      break;
    }
  }
}

// A location search looks through the whole key, month included. A month search starts at
// kMonthPlace, so digits within a location name do not count. The array has no initial contents,
// so location() and month() must fill their full widths.
bool LookUpScreen::Matches(const LocationEntry& entry) const {
  // The key without its year: the location, then the month.
  std::array<char, kMatchKeyLength> match;
  const std::string_view location = entry.key.location(), month = entry.key.month();
  std::copy(location.begin(), location.end(), match.begin());
  std::copy(month.begin(), month.end(), match.begin() + kMonthPlace);
  const std::string_view key(match.data(), match.size());
  switch (s_.mode) {
    case LookUpMode::ByLocation:
      return key.find(s_.searchText) != std::string_view::npos;
    case LookUpMode::ByMonth:
      return key.find(s_.searchText, kMonthPlace) != std::string_view::npos;
    default:
      return key.find(s_.searchText) != std::string_view::npos &&
             key.find(s_.monthText, kMonthPlace) != std::string_view::npos;
  }
}

void LookUpScreen::StartListing() {
  s_.dayShown = false;
  // A list built again from number 1 has no earlier page to go back to.
  s_.pageStart = 0;
  ClearRows(kFirstListRow, kPageFullRow - 1);
  s_.listRow = kFirstListRow;
  s_.listCount = 0;
  // One past the last position, because ContinueScan steps down before it reads.
  s_.scanPos = log_.index().count() + 1;
  ContinueScan();
}

void LookUpScreen::DrawListLine(int n, const DayRecord& day, int row, ColourPair colours) {
  console_.SetColours(colours);
  console_.MoveTo(row, 1);
  std::string line = std::to_string(n) + ".";
  // Each part from its column, or after the part before when that runs long.
  const auto from = [&line](const char* field) {
    const auto column = static_cast<std::size_t>(FindField(field)->screen.listColumn);
    // The width only grows here, so a long number pushes the next part to the right and is not
    // cut.
    line.resize(std::max<std::size_t>(line.size(), column - 1), ' ');
  };
  from("date");
  line += DateDisplay(day.date);
  from("location");
  line += FitText(day.location, kLocationWidth);
  from("comment");
  line += FitText(day.comment, kCommentWidth);
  // Never past the row's end, however long the number grows.
  console_.Write(FitText(line, std::min<std::size_t>(line.size(), kScreenColumns)));
  // The number on the first row identifies the page: StepOption uses it to tell whether an earlier
  // page exists, and BackToList to find this page again.
  if (row == kFirstListRow) s_.pageStart = n;
  console_.SetColours(scheme_.normal);
}

// Fills rows from listRow on until the page is full or the index is used up, and sets the option
// cycle to suit. It relies on listCount, listRow and scanPos agreeing with one another.
void LookUpScreen::ContinueScan() {
  const LocationIndex& index = log_.index();
  for (;;) {
    --s_.scanPos;
    if (s_.scanPos <= 0) {
      s_.scanPos = 0;
      if (s_.listCount == 0) {
        WriteAt(console_, 10, 30, "No Information Available", scheme_.status);
        console_.SetColours(scheme_.normal);
        // With nothing listed there is nothing to select, so the cycle starts at the change
        // option.
        SetCycle(s_, kChangeFromList, kLastPage, kChangeFromList);
      } else {
        SetCycle(s_, kSelectFromList, kLastPage, kSelectFromList);
      }
      return;
    }
    const LocationEntry& entry = index.at(s_.scanPos);
    // An entry naming a day the day file does not hold is never listed.
    if (!log_.HoldsDay(entry.dayRecord) || !Matches(entry)) continue;
    // Tested only after a further match is found, so exactly six matches do not bring up Display
    // Next Page. scanPos stays on that seventh entry, which has not been listed yet.
    if (s_.listRow == kPageFullRow) {
      SetCycle(s_, kSelectFromList, kNextPage, kNextPage);
      return;
    }
    const std::optional<DayRecord> day = log_.Day(entry.dayRecord);
    if (!day) continue;
    ++s_.listCount;
    // Numbers start at 1, so slot 0 stays unused and a count of n needs n + 1 slots. The vector is
    // not shortened for a new search; listCount tells how much of it holds.
    if (static_cast<int>(s_.listedDays.size()) <= s_.listCount) {
      s_.listedDays.resize(s_.listCount + 1);
    }
    s_.listedDays[s_.listCount] = entry.dayRecord;
    DrawListLine(s_.listCount, *day, s_.listRow, scheme_.highlight);
    ++s_.listRow;
  }
}

void LookUpScreen::NextPage() {
  ClearRows(kFirstListRow, kPageFullRow - 1);
  s_.listRow = kFirstListRow;
  // The scan stopped on the first entry of this page: take it again.
  ++s_.scanPos;
  ContinueScan();
}

// Entries listed earlier lie at higher positions, so the search goes up from the scan's place. On
// failure scanPos is left unchanged.
bool LookUpScreen::FindAbove(std::int32_t day) {
  const LocationIndex& index = log_.index();
  int pos = s_.scanPos + 1;
  while (pos <= index.count() && index.at(pos).dayRecord != day) ++pos;
  if (pos > index.count()) return false;
  s_.scanPos = pos;
  return true;
}

void LookUpScreen::PreviousPage() {
  const int n = s_.listCount;
  // Finds the first number of the page before. With 14 listed, the page shown starts at 13 and
  // this gives 12 - 5 = 7; with 12 listed it gives 12 - 11 = 1. On the first page the result is
  // below 1 and is raised to 1.
  int start = n % kPageLines == 0 ? n - 11 : (n / kPageLines) * kPageLines - 5;
  if (start < 1) start = 1;
  // The size is tested before the slot is read, which matters when no day has been listed yet.
  if (start >= static_cast<int>(s_.listedDays.size()) || !FindAbove(s_.listedDays[start])) {
    StartListing();
    return;
  }
  s_.listCount = start - 1;
  ClearRows(kFirstListRow, kPageFullRow - 1);
  s_.listRow = kFirstListRow;
  ++s_.scanPos;
  ContinueScan();
}

// Asks until the number is in range; an empty answer goes back to the list with nothing picked.
// Numbers from earlier pages are accepted too, since listedDays keeps them from 1 on.
void LookUpScreen::PickFromList() {
  double v = 0;
  for (;;) {
    WriteAt(console_, kPromptRow, 1, "Enter # to Display", scheme_.status);
    WriteAt(console_, kPromptRow, 19, "--->", scheme_.pointer);
    console_.SetColours(scheme_.highlight);
    // Blanks columns 23 to 80, so that a refused answer is gone before the next try.
    console_.WriteBlanks(58);
    console_.MoveTo(kPromptRow, 23);
    const std::string text = console_.ReadLine();
    console_.SetColours(scheme_.normal);
    if (text.empty()) return;
    v = NumericValue(text);
    if (v >= 1 && v <= s_.listCount) break;
  }
  // Fractions are accepted and rounded. Both bounds are whole, so rounding cannot carry the number
  // outside them; it must also fit in 16 bits.
  s_.chosenNumber = RoundToInt16(v).value;
  s_.chosenDay = s_.listedDays[s_.chosenNumber];
  const std::optional<DayRecord> day = log_.Day(s_.chosenDay);
  if (!day) {
    console_.Beep();
    return;
  }
  s_.day = *day;
  // Number 9 is the third line of the second page: 8 + (9 - 1) % 6 gives row 10.
  s_.chosenRow = kFirstListRow + (s_.chosenNumber - 1) % kPageLines;
  DrawListLine(s_.chosenNumber, s_.day, s_.chosenRow, scheme_.status);
  dayView_.Show();
}

void LookUpScreen::BackToList() {
  s_.general = GeneralPlace::BelowList;
  s_.dayShown = false;
  // DrawGeneral clears the current window, so it must be the lower area before the section is
  // drawn back under the list.
  console_.SetPrintWindow(14, 23);
  dayView_.DrawGeneral(14);
  ClearRows(4, 13);
  DrawFrame();
  // Numbering goes on from the page's own start: for the page from 7 to 12 the count is set to 6,
  // and the first line listed becomes 7 again.
  s_.listCount = s_.pageStart - 1;
  s_.listRow = kFirstListRow;
  if (s_.pageStart < 1 || !FindAbove(s_.listedDays[s_.pageStart])) {
    StartListing();
    return;
  }
  ++s_.scanPos;
  ContinueScan();
}

// Lists from number 1 and does not return to the old page, because a changed key can move an entry
// and make the saved position and numbers stale.
void LookUpScreen::RebuildList() {
  if (s_.general == GeneralPlace::OnTop) {
    // The upper area holds the general section: the list needs its frame back.
    s_.general = GeneralPlace::BelowList;
    ClearRows(4, 13);
    DrawFrame();
  }
  StartListing();
}

std::string LookUpScreen::OptionText(int option) const {
  if (option == kChangeFromDay || option == kChangeFromList) return s_.changeLabel;
  return std::string(kOptionTexts[option]);
}

// Moves to the next option and from the last back to the first. On a full first page it goes from
// Quit past Display Last Page to Display Next Page, then round to Select From List.
void LookUpScreen::StepOption() {
  for (;;) {
    // Print lies outside the day's run of numbers and is reached only from Quit. The next step
    // finds it above lastOption and wraps to the first option.
    if (s_.lastOption == kQuitFromDay && s_.option == kQuitFromDay) {
      s_.option = kPrint;
      return;
    }
    if (s_.option >= s_.lastOption) s_.option = s_.firstOption - 1;
    ++s_.option;
    // The page before is offered only when there is one.
    if (s_.option == kLastPage && s_.pageStart <= 1) continue;
    return;
  }
}

// The instruction fills columns 1 to 37, so the arrow at 38 follows it directly. Clearing
// currentKey makes the inner loop of Run wait for a fresh key.
void LookUpScreen::DrawPromptLine() {
  WriteAt(console_, kPromptRow, 1, std::string(80, ' '), ColourPair{0, 0});
  WriteAt(console_, kPromptRow, 1, "Press any key for options; " + EnterMark() + " to Run ",
          scheme_.status);
  WriteAt(console_, kPromptRow, 38, "----->", scheme_.pointer);
  console_.currentKey = {};
  ShowOption();
}

// The option texts are 17 characters long, so with 20 blanks they reach exactly from column 44 to
// 80 and cover a longer hint left there.
void LookUpScreen::ShowOption() {
  WriteAt(console_, kPromptRow, kOptionColumn, OptionText(s_.option) + std::string(20, ' '),
          scheme_.highlight);
  console_.SetColours(scheme_.normal);
}

// Choices other than 2 and 3 search by location and month together. The call returns when the user
// quits.
void LookUp(Session& session, int choice) {
  const LookUpMode mode = choice == 2   ? LookUpMode::ByLocation
                          : choice == 3 ? LookUpMode::ByMonth
                                        : LookUpMode::ByLocationAndMonth;
  SettleIndex(session);
  LookUpScreen screen(session, mode);
  screen.Run();
}

}  // namespace lunker
