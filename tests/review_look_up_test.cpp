#include "review/look_up.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "store/log_files.h"
#include "support/day_typing.h"
#include "support/look_up_typing.h"
#include "support/screen_fixture.h"

namespace lunker {
namespace {

using namespace std::chrono_literals;

const std::string kSelect = "Select From List ";
const std::string kChangeLocation = "Change Location  ";
const std::string kQuit = " ***** Quit *****";
const std::string kLastPage = "Display Last Page";
const std::string kNextPage = "Display Next Page";

// Nine days at LAKE X in the months 1 to 9 of 1989 and one at POND.
void NineLakeDays(SampleLog& log) {
  for (int month = 1; month <= 9; ++month) log.Add("LAKE X", "0" + std::to_string(month) + "1589");
  log.Add("POND", "061589");
}

// The list line of a sample day, as drawn at the start of a row.
std::string ListLine(int n, const std::string& date, const std::string& location) {
  return RowOf({{1, std::to_string(n) + "."}, {5, date}, {15, location}, {50, "good day"}})
      .substr(0, 74);
}

// The list numbers on rows 8 to 13, "" for a row without a line.
std::vector<std::string> NumbersListed(const ScreenFixture& f) {
  std::vector<std::string> numbers;
  for (int row = 8; row <= 13; ++row) {
    const std::string number = f.TextAt(row, 1, 4);
    numbers.push_back(number.substr(0, number.find('.')));
    if (number.find('.') == std::string::npos) numbers.back() = "";
  }
  return numbers;
}

// The locations listed on rows 8 to 13, until the first empty row.
std::vector<std::string> LocationsListed(const ScreenFixture& f) {
  std::vector<std::string> locations;
  for (int row = 8; row <= 13; ++row) {
    std::string location = f.TextAt(row, 15, 25);
    location.erase(location.find_last_not_of(' ') + 1);
    if (location.empty()) break;
    locations.push_back(location);
  }
  return locations;
}

TEST(LookUpList, NineDaysArePagedBySixWithNextAndLastPage) {
  SampleLog log;
  NineLakeDays(log);

  auto first = log.After(2, "lake\r");
  EXPECT_EQ(NumbersListed(*first), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
  // Highest key first: September down to April.
  EXPECT_EQ(first->TextAt(8, 1, 74), ListLine(1, "09/15/89", "LAKE X"));
  EXPECT_EQ(first->TextAt(13, 1, 74), ListLine(6, "04/15/89", "LAKE X"));
  EXPECT_EQ(first->ColoursAt(8, 1), first->scheme.highlight);
  EXPECT_EQ(first->ColoursAt(13, 60), first->scheme.highlight);
  EXPECT_EQ(first->RowText(14), std::string(80, '\xC4'));
  EXPECT_EQ(OptionShown(*first), kNextPage);
  // The first page has no page before it.
  EXPECT_EQ(log.OptionsSeen(2, "lake\r", 4),
            (std::vector<std::string>{kNextPage, kSelect, kChangeLocation, kQuit, kNextPage}));

  auto second = log.After(2, "lake\r\r");
  EXPECT_EQ(NumbersListed(*second), (std::vector<std::string>{"7", "8", "9", "", "", ""}));
  EXPECT_EQ(second->TextAt(10, 1, 74), ListLine(9, "01/15/89", "LAKE X"));
  EXPECT_EQ(second->RowText(11), std::string(80, ' '));
  EXPECT_EQ(log.OptionsSeen(2, "lake\r\r", 4),
            (std::vector<std::string>{kSelect, kChangeLocation, kQuit, kLastPage, kSelect}));

  auto back = log.After(2, "lake\r\r   \r");
  EXPECT_EQ(NumbersListed(*back), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
  EXPECT_EQ(back->TextAt(8, 1, 74), ListLine(1, "09/15/89", "LAKE X"));
  EXPECT_EQ(OptionShown(*back), kNextPage);
}

// Paging on past the second page: from a full third page, Last Page brings
// back the second, numbered 7 to 12, whether or not a fourth page follows.
TEST(LookUpList, LastPageFromAFullThirdPageShowsTheSecond) {
  for (const int days : {18, 20}) {
    SCOPED_TRACE(std::to_string(days) + " days");
    SampleLog log;
    std::vector<std::string> latestFirst;
    for (int k = 0; k < days; ++k) {
      const int month = k % 12 + 1;
      const std::string mm = (month < 10 ? "0" : "") + std::to_string(month);
      const std::string yy = k < 12 ? "89" : "90";
      log.Add("LAKE X", mm + "15" + yy);
      latestFirst.insert(latestFirst.begin(), mm + "/15/" + yy);
    }
    auto third = log.After(2, "lake\r\r\r");
    EXPECT_EQ(NumbersListed(*third),
              (std::vector<std::string>{"13", "14", "15", "16", "17", "18"}));
    // Last Page is the option after Select, Change and Quit, and after Next
    // Page where a fourth page waits.
    const std::vector<std::string> options = log.OptionsSeen(2, "lake\r\r\r", 4);
    const int toLastPage = days > 18 ? 4 : 3;
    EXPECT_EQ(options[static_cast<std::size_t>(toLastPage)], kLastPage);
    EXPECT_EQ(options[0], days > 18 ? kNextPage : kSelect);

    auto second =
        log.After(2, "lake\r\r\r" + std::string(static_cast<std::size_t>(toLastPage), ' ') + "\r");
    EXPECT_EQ(NumbersListed(*second), (std::vector<std::string>{"7", "8", "9", "10", "11", "12"}));
    for (int n = 7; n <= 12; ++n) {
      EXPECT_EQ(second->TextAt(8 + n - 7, 1, 74),
                ListLine(n, latestFirst[static_cast<std::size_t>(n - 1)], "LAKE X"));
    }
    EXPECT_EQ(OptionShown(*second), kNextPage);
  }
}

TEST(LookUpList, ExactlySixDaysNeverOfferAnotherPage) {
  SampleLog log;
  for (int month = 1; month <= 6; ++month) log.Add("LAKE X", "0" + std::to_string(month) + "1589");
  auto f = log.After(2, "LAKE\r");
  EXPECT_EQ(NumbersListed(*f), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
  EXPECT_EQ(log.OptionsSeen(2, "LAKE\r", 4),
            (std::vector<std::string>{kSelect, kChangeLocation, kQuit, kSelect, kChangeLocation}));
}

TEST(LookUpList, NothingFoundSaysSoAndOffersChangeAndQuit) {
  SampleLog log;
  NineLakeDays(log);
  auto f = log.After(2, "river\r");
  EXPECT_EQ(f->TextAt(10, 30, 24), "No Information Available");
  EXPECT_EQ(f->ColoursAt(10, 30), f->scheme.status);
  EXPECT_EQ(f->RowText(8), std::string(80, ' '));
  EXPECT_EQ(log.OptionsSeen(2, "river\r", 3),
            (std::vector<std::string>{kChangeLocation, kQuit, kChangeLocation, kQuit}));
}

TEST(LookUpList, DaysOfOneKeyComeInTheReverseOfTheirIndexOrder) {
  SampleLog log;
  log.Add("LAKE X", "061089");
  log.Add("LAKE X", "062089");
  log.Add("LAKE X", "063089");
  auto f = log.After(2, "x\r");
  // The start-up sort leaves equal keys in an order of its own; the list
  // shows them from the last index position to the first.
  const LocationIndex& index = f->log->index();
  for (int position = index.count(), row = 8; position >= 1; --position, ++row) {
    const std::string date = f->log->Day(index.at(position).dayRecord)->date;
    EXPECT_EQ(f->TextAt(row, 5, 8),
              date.substr(0, 2) + "/" + date.substr(2, 2) + "/" + date.substr(4, 2));
  }
}

// Two-digit years in the century window of the current year: for one place,
// 2030 and 2026 come before 1995 and 1937, though "95" is after "30" as text.
TEST(LookUpList, OnePlacesLatestYearComesFirstAcrossTheCentury) {
  SampleLog log;
  for (const char* date : {"061595", "061526", "061537", "061530"}) log.Add("LAKE X", date);
  auto f = log.After(2, "lake\r");
  EXPECT_EQ((std::vector<std::string>{f->TextAt(8, 5, 8), f->TextAt(9, 5, 8), f->TextAt(10, 5, 8),
                                      f->TextAt(11, 5, 8)}),
            (std::vector<std::string>{"06/15/30", "06/15/26", "06/15/95", "06/15/37"}));
}

TEST(LookUpList, FrameQuestionsAndPromptLineTakeTheirPlacesAndColours) {
  SampleLog log;
  log.Add("LAKE X", "061589");
  auto asking = log.After(2, "la");
  EXPECT_EQ(asking->TextAt(22, 1, 18), "Enter Location: la");
  EXPECT_EQ(asking->ColoursAt(22, 1), asking->scheme.status);
  EXPECT_EQ(asking->ColoursAt(22, 17), asking->scheme.highlight);
  EXPECT_EQ(asking->TextAt(6, 1, 80),
            RowOf({{1, "\xB3"}, {5, "Date"}, {15, "Location"}, {50, "Comments"}, {80, "\xB3"}}));
  EXPECT_EQ(asking->TextAt(5, 1, 2), "\xDA\xC4");
  EXPECT_EQ(asking->TextAt(7, 79, 2), "\xC4\xD9");

  auto listed = log.After(2, "la\r");
  EXPECT_EQ(
      listed->RowText(22),
      RowOf({{1, "Press any key for options; \x11\xD9 to Run "}, {38, "----->"}, {44, kSelect}}));
  EXPECT_EQ(listed->ColoursAt(22, 1), listed->scheme.status);
  EXPECT_EQ(listed->ColoursAt(22, 38), listed->scheme.pointer);
  EXPECT_EQ(listed->ColoursAt(22, 44), listed->scheme.highlight);
  EXPECT_EQ(listed->ColoursAt(22, 80), listed->scheme.highlight);
}

struct SearchCase {
  int mode;
  std::string keys;
  std::vector<std::string> locations;
};

class LookUpSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(LookUpSearch, ListsTheMatchingDays) {
  SampleLog log;
  log.Add("LAKE X", "051589");
  log.Add("BIG LAKE", " 71589");
  log.Add("POND", "121590");
  log.Add("LAKEVIEWPONDSANDSHOALSXYZ", " 51690");  // 25 characters, no blank
  log.Add("ROUTE 12 POND", " 51590");              // digits in the location
  log.Add("LAKE X", "101589");                     // a two-digit month
  auto f = log.After(GetParam().mode, GetParam().keys);
  EXPECT_EQ(LocationsListed(*f), GetParam().locations);
  if (GetParam().locations.empty()) {
    EXPECT_EQ(f->TextAt(10, 30, 24), "No Information Available");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LookUpSearch,
    ::testing::Values(
        // Lower case finds the upper-case locations, anywhere in them; for one
        // location the later month comes first.
        SearchCase{2, "lake\r", {"LAKEVIEWPONDSANDSHOALSXYZ", "LAKE X", "LAKE X", "BIG LAKE"}},
        // The month follows the location in what is searched, and digits in a
        // location are found as well.
        SearchCase{2, "12\r", {"ROUTE 12 POND", "POND"}}, SearchCase{2, "10\r", {"LAKE X"}},
        // Every location shorter than its field holds a blank.
        SearchCase{2, " \r", {"ROUTE 12 POND", "POND", "LAKE X", "LAKE X", "BIG LAKE"}},
        // An empty text asks again.
        SearchCase{2, "\rpond\r", {"ROUTE 12 POND", "POND", "LAKEVIEWPONDSANDSHOALSXYZ"}},
        SearchCase{3, "5\r", {"ROUTE 12 POND", "LAKEVIEWPONDSANDSHOALSXYZ", "LAKE X"}},
        SearchCase{3, "05\r", {"ROUTE 12 POND", "LAKEVIEWPONDSANDSHOALSXYZ", "LAKE X"}},
        SearchCase{3, " 5\r", {"ROUTE 12 POND", "LAKEVIEWPONDSANDSHOALSXYZ", "LAKE X"}},
        SearchCase{3, "7\r", {"BIG LAKE"}},
        // A month search looks at the month alone: not at the location's
        // digits, and "1" is January, not October or December.
        SearchCase{3, "12\r", {"POND"}}, SearchCase{3, "10\r", {"LAKE X"}},
        SearchCase{3, "1\r", {}}, SearchCase{3, "5.5\r", {}}, SearchCase{3, "13\r", {}},
        SearchCase{3, "may\r", {}},
        SearchCase{4, "lake\r5\r", {"LAKEVIEWPONDSANDSHOALSXYZ", "LAKE X"}},
        SearchCase{4, "lake x\r10\r", {"LAKE X"}}, SearchCase{4, "big\r07\r", {"BIG LAKE"}},
        SearchCase{4, "pond\r5\r", {"ROUTE 12 POND", "LAKEVIEWPONDSANDSHOALSXYZ"}},
        SearchCase{4, "pond\r12\r", {"POND"}}, SearchCase{4, "route\r12\r", {}},
        SearchCase{4, "pond\r6\r", {}}));

TEST(LookUpSearch, BothAskedOnOneRowAndAnEmptyMonthStepsBack) {
  SampleLog log;
  log.Add("LAKE X", "051589");
  auto month = log.After(4, "lake x\r");
  EXPECT_EQ(month->RowText(22), RowOf({{1, "Enter Month # :"}}));
  EXPECT_EQ(month->ColoursAt(22, 1), month->scheme.status);
  EXPECT_EQ(month->ColoursAt(22, 16), month->scheme.highlight);
  EXPECT_EQ(month->ColoursAt(22, 45), month->scheme.highlight);

  auto back = log.After(4, "lake x\r\r");
  EXPECT_EQ(back->TextAt(22, 1, 16), "Enter Location: ");
  // A location of one blank is asked again, before any month.
  auto blank = log.After(4, " \r");
  EXPECT_EQ(blank->TextAt(22, 1, 16), "Enter Location: ");
  auto listed = log.After(4, "lake x\r\r \rlake\r5\r");
  EXPECT_EQ(LocationsListed(*listed), std::vector<std::string>{"LAKE X"});
}

TEST(LookUpSearch, AnEntryNamingNoStoredDayIsNeverListed) {
  SampleLog log;
  log.Add("LAKE X", "051589");
  log.Add("LAKE Y", "051589");
  {
    std::ofstream index(log.dir.path() / kIndexFileName, std::ios::binary | std::ios::app);
    const IndexImage image = Encode(IndexEntry{"LAKE Z", "89", "05", 99});
    index.write(reinterpret_cast<const char*>(image.data()), image.size());
  }
  auto f = log.After(2, "lake\r");
  EXPECT_EQ(LocationsListed(*f), (std::vector<std::string>{"LAKE Y", "LAKE X"}));
}

TEST(LookUpPick, ADayOfAnEarlierPageIsDrawnOverItsRowInStatusColours) {
  SampleLog log;
  NineLakeDays(log);
  auto f = log.After(2, "lake\r\r\r2\r");
  EXPECT_EQ(f->TextAt(8, 1, 74), ListLine(7, "03/15/89", "LAKE X"));
  EXPECT_EQ(f->ColoursAt(8, 1), f->scheme.highlight);
  EXPECT_EQ(f->TextAt(9, 1, 74), ListLine(2, "08/15/89", "LAKE X"));
  EXPECT_EQ(f->ColoursAt(9, 1), f->scheme.status);
  EXPECT_EQ(f->ColoursAt(9, 74), f->scheme.status);
  // The picked day's general section below the list.
  EXPECT_EQ(f->TextAt(14, 37, 8), "08/15/89");
  EXPECT_EQ(OptionShown(*f), "Display Detail   ");
  EXPECT_EQ(f->TextAt(25, 1, 4), "<F1>");
}

TEST(LookUpPick, AnswersOutsideTheListAskAgainAndAnEmptyOneGoesBack) {
  SampleLog log;
  NineLakeDays(log);
  for (const char* answer : {"0\r", "abc\r", "10\r", "-1\r"}) {
    auto f = log.After(2, std::string("lake\r\r\r") + answer);
    EXPECT_EQ(f->RowText(22), RowOf({{1, "Enter # to Display--->"}})) << answer;
    EXPECT_EQ(f->ColoursAt(22, 19), f->scheme.pointer);
    EXPECT_EQ(f->ColoursAt(22, 23), f->scheme.highlight);
    EXPECT_EQ(f->RowText(25), std::string(80, ' ')) << answer;
  }
  auto empty = log.After(2, "lake\r\r\r\r");
  EXPECT_EQ(OptionShown(*empty), kSelect);
  EXPECT_EQ(empty->TextAt(22, 1, 5), "Press");
  // A number above the page shown but within the list is taken.
  auto nine = log.After(2, "lake\r\r\r9\r");
  EXPECT_EQ(nine->TextAt(14, 37, 8), "01/15/89");
}

TEST(LookUpPick, ADigitOnSelectFromListRingsAndHintsWithoutPicking) {
  SampleLog log;
  log.Add("LAKE X", "051589");
  auto f = log.After(2, "lake\r1");
  EXPECT_EQ(f->device.beeps, 1);
  EXPECT_EQ(f->device.pauses, std::vector<std::chrono::milliseconds>{1000ms});
  EXPECT_EQ(OptionShown(*f), kSelect);
  EXPECT_EQ(f->RowText(25), std::string(80, ' '));
}

TEST(LookUpPick, SelectAnotherGoesBackToThePageShownWhenTheDayWasPicked) {
  SampleLog log;
  NineLakeDays(log);
  // Day 8 from page 2, then Display Remarks, Select Another #.
  auto f = log.After(2, "lake\r\r\r8\r  \r");
  EXPECT_EQ(NumbersListed(*f), (std::vector<std::string>{"7", "8", "9", "", "", ""}));
  EXPECT_EQ(f->ColoursAt(9, 1), f->scheme.highlight);
  EXPECT_EQ(f->TextAt(14, 37, 8), "02/15/89");
  EXPECT_EQ(f->RowText(25), std::string(80, ' '));
  EXPECT_EQ(OptionShown(*f), kSelect);

  // A day drawn on row 8 starts the page it goes back to.
  auto first = log.After(2, "lake\r\r\r1\r  \r");
  EXPECT_EQ(NumbersListed(*first), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
  EXPECT_EQ(OptionShown(*first), kNextPage);
}

TEST(LookUpPick, ViewingADayAfterDisplayDetailAndBackDrawsTheFrameAgain) {
  SampleLog log;
  NineLakeDays(log);
  auto f = log.After(2, "lake\r \r3\r\r  \r");
  EXPECT_EQ(f->TextAt(6, 5, 4), "Date");
  EXPECT_EQ(NumbersListed(*f), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
  EXPECT_EQ(f->TextAt(14, 37, 8), "07/15/89");
}

TEST(LookUpQuit, QuitReturnsFromTheListAndFromADay) {
  SampleLog log;
  log.Add("LAKE X", "051589");
  for (const char* keys : {"lake\r  \r", "lake\r\r1\r    \r", "river\r \r"}) {
    ScreenFixture f;
    f.dir.CopyFrom(log.dir.path());
    f.ReopenLog();
    f.Type(keys);
    EXPECT_TRUE(RunLookUp(f, 2)) << keys;
  }
}

TEST(LookUpQuit, ChangeAsksAgainInTheSameMode) {
  SampleLog log;
  log.Add("LAKE X", "051589");
  log.Add("POND", "061589");
  auto f = log.After(2, "lake\r \rpond\r");
  EXPECT_EQ(LocationsListed(*f), std::vector<std::string>{"POND"});
  auto month = log.After(3, "5\r \r6");
  EXPECT_EQ(month->TextAt(22, 1, 17), "Enter Month # : 6");
  EXPECT_EQ(OptionShown(*log.After(3, "5\r ")), "Change Month #   ");
  EXPECT_EQ(OptionShown(*log.After(4, "lake\r5\r ")), "Change Month/Locn");
}

TEST(LookUpSearch, ASearchTextStopsAtTheRowsEnd) {
  SampleLog log;
  log.Add("LAKE X", "051589");
  auto f = log.After(2, std::string(70, 'a'));
  EXPECT_EQ(f->TextAt(22, 17, 64), std::string(64, 'a'));
  EXPECT_EQ(f->device.beeps, 6);
  EXPECT_EQ(f->TextAt(23, 1, 10), std::string(10, ' '));
}

}  // namespace
}  // namespace lunker
