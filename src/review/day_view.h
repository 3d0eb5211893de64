#pragma once
// The view of a picked day on the look-up's screen: its general section, its
// detail lines one at a time, its remarks six lines at a time, the function
// keys that switch corrections and additions, and the hand-offs to them.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>

#include "review/look_up_state.h"
#include "session/session.h"

namespace lunker {

class DayView {
 public:
  // listAgain lists the search's days afresh, after a correction changed the
  // day's key; state is the look-up's, whose picked day this shows.
  DayView(Session& session, LookUpState& state, std::function<void()> listAgain);

  // The picked day's general section under the list, with its legend.
  void Show();
  void DrawGeneral(int top);
  // A detail line or the remarks, the general section moved to the top.
  void ShowLower(int option);
  void RollNextLine();
  void Leave();
  void TrapsOff();
  // The handlers of F1 and F2.
  void OnF1();
  void OnF2();
  // Key actions for '~', 4 and 5 while a day is shown; false when the key
  // was answered with the bell and the prompt line stays as it is.
  bool CorrectGeneral();
  bool DetailKey();
  bool RemarksKey();

 private:
  void ShowDetail();
  void ShowRemarks();
  void ShowRemarkLine();
  enum class Legend { Plain, Corrections, Additions };
  void DrawLegend(Legend form);
  void BlankRow(int row);
  void ClearRows(int top, int bottom);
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
  LookUpState& s_;
  std::function<void()> listAgain_;
};

}  // namespace lunker
