#pragma once
// The look-up behind menu choices 2, 3 and 4: a search by location, month or
// both, the matching days listed six to a page, and the view of a picked day
// with its detail lines and remarks. One prompt line on row 22 offers one
// option at a time: any key steps to the next, Enter runs the one shown.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/trap_scope.h"
#include "review/day_view.h"
#include "review/look_up_state.h"
#include "session/session.h"
#include "store/records.h"

namespace lunker {

class LookUpScreen {
 public:
  LookUpScreen(Session& session, LookUpMode mode);
  ~LookUpScreen();
  LookUpScreen(const LookUpScreen&) = delete;
  LookUpScreen& operator=(const LookUpScreen&) = delete;

  // From the first question to Quit.
  void Run();

 private:
  friend class LookUpSteps;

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

  void AskSearch();
  std::optional<std::string> AskLine(std::string_view label);
  std::string PadMonth(const std::string& text) const;
  bool Matches(const LocationEntry& entry) const;
  void DrawFrame();
  void ClearRows(int top, int bottom);
  void DrawListLine(int n, const DayRecord& day, int row, ColourPair colours);
  // The first position above scanPos whose entry names day; false when none does.
  bool FindAbove(std::int32_t day);
  void RunOption();
  void Quit();

  Session& session_;
  Console& console_;
  const ColourScheme& scheme_;
  Log& log_;
  LookUpState s_;
  DayView dayView_;
  TrapScope traps_;
};

// The steps that tests and benchmarks drive one at a time, without the
// prompt line's loop around them.
class LookUpSteps {
 public:
  explicit LookUpSteps(LookUpScreen& screen) : screen_(screen) {}

  LookUpState& state() { return screen_.s_; }
  void StartListing() { screen_.StartListing(); }
  void NextPage() { screen_.NextPage(); }
  void PreviousPage() { screen_.PreviousPage(); }
  void StepOption() { screen_.StepOption(); }
  void RebuildList() { screen_.RebuildList(); }
  void ShowDay() { screen_.dayView_.Show(); }
  void ShowLower(int option) { screen_.dayView_.ShowLower(option); }

 private:
  LookUpScreen& screen_;
};

// Runs the look-up of menu choice 2, 3 or 4 until the user quits.
void LookUp(Session& session, int choice);

}  // namespace lunker
