#pragma once
// The look-up behind menu choices 2, 3 and 4: a search by location, month or
// both, the matching days listed six to a page, and the view of a picked day
// with its detail lines and remarks. One prompt line on row 22 offers one
// option at a time: any key steps to the next, Enter runs the one shown.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "console/trap_scope.h"
#include "session/session.h"
#include "store/records.h"

namespace lunker {

// The options of the prompt line, by number.
enum LookUpOption {
  kRollNextLine = 0,
  kDisplayDetail = 1,
  kDisplayRemarks = 2,
  kSelectAnother = 3,
  kChangeFromDay = 4,
  kQuitFromDay = 5,
  kSelectFromList = 6,
  kChangeFromList = 7,
  kQuitFromList = 8,
  kLastPage = 9,
  kNextPage = 10,
  kPrint = 11,
};

// What a look-up searches by: menu choices 2, 3 and 4.
enum class LookUpMode { ByLocation, ByMonth, ByLocationAndMonth };

// Where the day view has the picked day's general section.
enum class GeneralPlace {
  BelowList,  // rows 14 on, under the list
  OnTop,      // rows 4 to 13, in the list's place, with a detail line or remarks below
};

// What the day view shows under the general section.
enum class LowerView { Nothing, Detail, Remarks };

// The state of one look-up from its start to Quit.
struct LookUpState {
  LookUpMode mode = LookUpMode::ByLocation;
  std::string searchText;  // the location (upper case), or the month by month alone
  std::string monthText;   // by location and month
  std::string changeLabel;
  int scanPos = 0;  // index position looked at; the scan runs downwards
  int listCount = 0;
  // Slot n holds the day record listed as number n (slot 0 unused); grows.
  std::vector<std::int32_t> listedDays{0};
  int listRow = 8;
  int pageStart = 0;  // the number last drawn on row 8; 0 before any
  int firstOption = 6, lastOption = 9, option = 6;
  int chosenNumber = 0;
  std::int32_t chosenDay = 0;
  int chosenRow = 8;

  // The day view.
  bool dayShown = false;
  GeneralPlace general = GeneralPlace::BelowList;
  LowerView lowerView = LowerView::Nothing;
  DayRecord day;  // the picked day, as the corrections keep it
  std::int32_t nextDetailToShow = 0;
  std::int32_t shownDetail = 0;
  DetailRecord detail;  // the detail line shown
  std::int32_t nextRemarkToShow = 0;
  std::int32_t lastRemarkShown = 0;
  RemarksRecord lastRemark;
  int remarkLineCount = 0;
  bool correctionsMode = false;
  bool additionsMode = false;
  // Records of the day's chains read since each walk began at its first
  // line: a link back to one of them ends the walk, so a cycle cannot loop.
  std::set<std::int32_t> detailsSeen;
  std::set<std::int32_t> remarksSeen;
};

// The whole screen; its steps are public so that tests and benchmarks can
// drive one at a time.
class LookUpScreen {
 public:
  LookUpScreen(Session& session, LookUpMode mode);
  ~LookUpScreen();
  LookUpScreen(const LookUpScreen&) = delete;
  LookUpScreen& operator=(const LookUpScreen&) = delete;

  // From the first question to Quit.
  void Run();

  // The list.
  void NewSearch();
  void StartListing();
  void ContinueScan();
  void NextPage();
  void PreviousPage();
  void PickFromList();
  void BackToList();
  void RebuildList();
  void StepOption();
  std::string OptionText(int option) const;
  void DrawPromptLine();
  void ShowOption();

  // The day view.
  void ShowDay();
  void DrawGeneral(int top);
  void ShowLower(int option);
  void ShowDetail();
  void ShowRemarks();
  void ShowRemarkLine();
  void RollNextLine();
  void LeaveDayView();
  void OnF1();
  void OnF2();
  // Key actions for '~', 4 and 5 while a day is shown; false when the key
  // was answered with the bell and the prompt line stays as it is.
  bool CorrectGeneral();
  bool DetailKey();
  bool RemarksKey();

  LookUpState& state() { return s_; }

 private:
  void AskSearch();
  std::optional<std::string> AskLine(std::string_view label);
  std::string PadMonth(const std::string& text) const;
  bool Matches(const LocationEntry& entry) const;
  void SetCycle(int first, int last, int option);
  void DrawFrame();
  void ClearRows(int top, int bottom);
  void DrawListLine(int n, const DayRecord& day, int row, ColourPair colours);
  // The first position above scanPos whose entry names day; false when none does.
  bool FindAbove(std::int32_t day);
  void RunOption();
  void Quit();

  enum class Legend { Plain, Corrections, Additions };
  void DrawLegend(Legend form);
  void BlankRow(int row);
  void TrapsOff();
  void TrapsOn(std::initializer_list<int> numbers);
  // Whether a link leads on to a record of the chain not read in this walk.
  bool DetailLinkGoesOn(std::int32_t next) const;
  bool RemarkLinkGoesOn(std::int32_t next) const;
  void ShowNotice(std::string_view text);
  void WriteArrow();

  Session& session_;
  Console& console_;
  const ColourScheme& scheme_;
  Log& log_;
  LookUpState s_;
  TrapScope traps_;
};

// Runs the look-up of menu choice 2, 3 or 4 until the user quits.
void LookUp(Session& session, int choice);

}  // namespace lunker
