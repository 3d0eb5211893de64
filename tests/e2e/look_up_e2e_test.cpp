// Days found, listed and viewed in the built program in a real terminal.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace lunker {
namespace {

// A macro, not a function, so that a failed ASSERT_TRUE returns from the test itself and reports
// the waiting line, with the screen as it stood then.
#define WAIT_FOR(terminal, text) ASSERT_TRUE((terminal).WaitForText(text)) << (terminal).Screen()

TEST(LookUpEndToEnd, TwoTypedDaysAreFoundListedAndViewed) {
  TempDir dir;
  TmuxSession terminal(In(dir.path()));
  ToTheMenu(terminal);

  Keys(terminal, "1\r");
  WAIT_FOR(terminal, "Esc = Quit");
  // A one-digit month needs Enter after it, and the day is listed as " 6/15/89"; the 29.92 and
  // minus typed here come back in the day view as "Barometer: 29.92" with a down arrow.
  Keys(terminal, "6\r1589big lake\r72\rpartly cloudy\rSW1229.92-682.4\r+stained\rFM");
  Keys(terminal, "6\r15\r0645 \r12\r\r\rwindy afternoon\r");
  WAIT_FOR(terminal, "Time: _.:..");
  // The time is typed as 7 and 30 with neither AM nor PM; the detail view must show it as 7:30 AM.
  Keys(terminal, "7\r30\rnorth shore weeds\rbass\r3\r14in\rcasting\r8\rspinning\rplastic worm\r");
  Keys(terminal, "purple\r6in\r");
  WAIT_FOR(terminal, "Time: _.:..");
  // Escape at an empty catch line ends the catch lines and leads on to the remarks.
  terminal.Press("Escape");
  WAIT_FOR(terminal, "1.  _....");
  Keys(terminal, "Fish were deep in the morning.\rTry the dam next spring.\rEND\r");
  WAIT_FOR(terminal, "MORE Y/N?");
  Keys(terminal, "Y\r");
  WAIT_FOR(terminal, "Esc = Quit");
  // Both digits of the month are typed, so no Enter follows it and the list shows "07/04/89"; the
  // run of Enters leaves the fields before the comment empty.
  Keys(terminal, "070489small pond\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\rquiet\r");
  WAIT_FOR(terminal, "Time: _.:..");
  terminal.Press("Escape");
  WAIT_FOR(terminal, "1.  _....");
  Keys(terminal, "END\r");
  WAIT_FOR(terminal, "MORE Y/N?");
  Keys(terminal, "N\r");
  WAIT_FOR(terminal, "1. Add Another Day's Fishin'");

  // By location: both hold an A; the higher key comes first.
  Keys(terminal, "2\r");
  WAIT_FOR(terminal, "Enter Location:");
  Keys(terminal, "a\r");
  WAIT_FOR(terminal, "Select From List");
  auto lines = terminal.Lines();
  EXPECT_EQ(lines[7], "1.  07/04/89  SMALL POND                         quiet");
  EXPECT_EQ(lines[8], "2.   6/15/89  BIG LAKE                           windy afternoon");

  // The first Enter takes Select From List, then 2 picks BIG LAKE, the second row.
  Keys(terminal, "\r2\r");
  WAIT_FOR(terminal, "<F1>=Corrections");
  WAIT_FOR(terminal, "Barometer: 29.92 \u2193");
  // The line-drawing character takes three bytes in UTF-8, hence substr(0, 3) for one column.
  EXPECT_EQ(terminal.Lines()[13].substr(0, 3), "\u2500");

  Keys(terminal, "\r");
  WAIT_FOR(terminal, "north shore weeds");
  WAIT_FOR(terminal, "< End  >");
  WAIT_FOR(terminal, "Time:  7:30 AM");

  Keys(terminal, " \r");
  WAIT_FOR(terminal, "1.  Fish were deep in the morning.");
  WAIT_FOR(terminal, "2.  Try the dam next spring.");

  terminal.Press("F1");
  WAIT_FOR(terminal, "<F1>=Corrections Off");
  terminal.Press("F1");
  // The text runs on to <F2> because "<F1>=Corrections" alone would also match the "Corrections
  // Off" still on the screen.
  WAIT_FOR(terminal, "<F1>=Corrections     <F2>=Additions");

  // Quit from the day view, then by month and by both.
  Keys(terminal, "   \r");
  WAIT_FOR(terminal, "1. Add Another Day's Fishin'");
  Keys(terminal, "3\r");
  WAIT_FOR(terminal, "Enter Month # :");
  Keys(terminal, "7\r");
  WAIT_FOR(terminal, "Select From List");
  lines = terminal.Lines();
  EXPECT_EQ(lines[7].substr(0, 24), "1.  07/04/89  SMALL POND");
  // An empty second row shows that the June day was left out.
  EXPECT_EQ(lines[8], "");
  // Each space moves to the next choice, and Enter takes it; two spaces reach the one that leaves
  // the list.
  Keys(terminal, "  \r");
  WAIT_FOR(terminal, "1. Add Another Day's Fishin'");
  Keys(terminal, "4\r");
  WAIT_FOR(terminal, "Enter Location:");
  Keys(terminal, "lake\r");
  WAIT_FOR(terminal, "Enter Month # :");
  // BIG LAKE matches the location but its month is 6, so asking for both finds nothing.
  Keys(terminal, "8\r");
  WAIT_FOR(terminal, "No Information Available");
  Keys(terminal, "\rlake\r6\r");
  WAIT_FOR(terminal, "1.   6/15/89  BIG LAKE");
  Keys(terminal, "  \r");
  WAIT_FOR(terminal, "1. Add Another Day's Fishin'");
  Keys(terminal, "5\r");
  EXPECT_EQ(terminal.WaitForExit(), 0);
}

TEST(LookUpEndToEnd, AForeignLogsDaysCanBeViewed) {
  TempDir dir;
  dir.CopyFrom(std::filesystem::path(LUNKER_FIXTURES) / "foreign-log");
  TmuxSession terminal(In(dir.path()));
  ToTheMenu(terminal);

  Keys(terminal, "2\r");
  WAIT_FOR(terminal, "Enter Location:");
  // All four locations hold an O, so the whole log is listed, from TOLEDO BEND down to LAKE O THE
  // PINES.
  Keys(terminal, "o\r");
  WAIT_FOR(terminal, "Select From List");
  auto lines = terminal.Lines();
  EXPECT_EQ(lines[7], "1.   6/15/91  TOLEDO BEND");
  EXPECT_EQ(lines[8], "2.  06/21/91  TOLEDO BEND                        topwater at dawn");
  EXPECT_EQ(lines[9], "3.   1/ 2/91  TOLEDO");
  EXPECT_EQ(lines[10], "4.  12/31/90  LAKE O THE PINES                   ice on the guides");

  Keys(terminal, "\r2\r");
  WAIT_FOR(terminal, "Air Temp:  88");
  WAIT_FOR(terminal, "Hi: 11:30 AM");
  Keys(terminal, "\r");
  WAIT_FOR(terminal, "pirates cove");
  WAIT_FOR(terminal, "< More >");
  Keys(terminal, " \r");
  WAIT_FOR(terminal, "1.  Fish were schooling on shad");
  WAIT_FOR(terminal, "< End >");

  // The day without lines.
  Keys(terminal, " \r\r1\r\r");
  WAIT_FOR(terminal, "No Detail Available");
  Keys(terminal, " \r");
  WAIT_FOR(terminal, "No Remarks Available");
  Keys(terminal, "   \r");
  WAIT_FOR(terminal, "1. Add Another Day's Fishin'");
  Keys(terminal, "5\r");
  EXPECT_EQ(terminal.WaitForExit(), 0);
}

}  // namespace
}  // namespace lunker
