#pragma once
// What the look-up and its day view share from the look-up's start to Quit:
// the search, the list, the prompt line's option cycle and the picked day.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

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

// The prompt line offers first to last, and option now.
inline void SetCycle(LookUpState& state, int first, int last, int option) {
  state.firstOption = first;
  state.lastOption = last;
  state.option = option;
}

}  // namespace lunker
