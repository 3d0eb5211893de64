// A day cut off while it is typed, in the built program in a real terminal:
// the connection dropped (SIGHUP), then a kill (SIGKILL) at the offer, then
// a start that stores it with one key.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "store/draft.h"
#include "store/log_files.h"
#include "support/log_check.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace lunker {
namespace {

// Types a day into the program, ends the program by signal, and compares the recovered log with
// one where the same day was typed to its end. TypeTheDay gives both runs the same keys, so a
// difference between the files comes from the recovery. The first directory goes through three
// sessions in order: SIGHUP leaves a draft, SIGKILL at the offer must not lose it, and the last
// stores and removes it. FileBytes reads the files for the comparison and gives an empty vector
// for one it cannot open, so equal bytes alone would not prove that a day was stored.
std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// From the menu: a general section, two catch lines, and a third begun with
// its time and area finished.
void TypeTheDay(TmuxSession& terminal) {
  Keys(terminal, "1\r");
  ASSERT_TRUE(terminal.WaitForText("Esc = Quit")) << terminal.Screen();
  // Return ends the month early; 04 and 90 fill their fields and move on without one, so the date
  // is 7/04/90 and the next keys go to the location.
  Keys(terminal, "7\r0490");  // a one-digit month
  Keys(terminal, "mill pond\r");
  Keys(terminal, "58\r");
  Keys(terminal, "overcast\r");
  // There is no return after these two letters: the field moves on by itself, and an extra key
  // would land in the next one.
  Keys(terminal, "NE");
  Keys(terminal, "5\r");
  Keys(terminal, "30.05");
  Keys(terminal, "+");
  Keys(terminal, "61");
  Keys(terminal, "1\r");
  Keys(terminal, "\r");
  Keys(terminal, "clear\r");
  Keys(terminal, "NM");
  Keys(terminal, "5\r40\r");
  Keys(terminal, "\r");
  Keys(terminal, "0110 \r");
  Keys(terminal, "\r");
  Keys(terminal, "calm evening\r");
  ASSERT_TRUE(terminal.WaitForText("Time: _.:..")) << terminal.Screen();
  // The one-digit hour needs a return, as the month did; the 08 of the next catch line does not.
  Keys(terminal, "6\r05\r");
  Keys(terminal, "lily pads\r");
  Keys(terminal, "bluegill\r");
  Keys(terminal, "12\r");
  Keys(terminal, "6in\r");
  Keys(terminal, "fly\r");
  Keys(terminal, "2\r");
  Keys(terminal, "3wt rod\r");
  Keys(terminal, "popper\r");
  Keys(terminal, "yellow\r");
  Keys(terminal, "10\r");
  Keys(terminal, "0815 \r");
  Keys(terminal, "inlet\r");
  Keys(terminal, "bass\r");
  Keys(terminal, "1\r");
  Keys(terminal, "2lb\r");
  Keys(terminal, "casting\r");
  Keys(terminal, "4\r");
  Keys(terminal, "baitcaster\r");
  Keys(terminal, "spinnerbait\r");
  Keys(terminal, "white\r");
  Keys(terminal, "\r");
  Keys(terminal, "9\r\r\r");
  Keys(terminal, "dam\r");
}

TEST(DraftEndToEnd, ADayCutOffIsOfferedAndStoredAsItsFinishedFieldsWouldHaveBeen) {
  TempDir dir;
  {
    TmuxSession terminal(In(dir.path()));
    ToTheMenu(terminal);
    TypeTheDay(terminal);
    Keys(terminal, "pik");  // the species, not finished
    // The keys must be seen on the screen before the signal, or the program could be stopped
    // before it had read them.
    ASSERT_TRUE(terminal.WaitForText("pik")) << terminal.Screen();
    terminal.Signal(SIGHUP);
    // A program ended by a signal is reported as 128 plus its number: 129 for SIGHUP, 137 for
    // SIGKILL.
    ASSERT_EQ(terminal.WaitForExit(), 128 + SIGHUP);
  }
  ASSERT_TRUE(std::filesystem::exists(dir.path() / kDraftFileName));
  {
    TmuxSession terminal(In(dir.path()));
    ASSERT_TRUE(terminal.WaitForText("Press any key to Continue...")) << terminal.Screen();
    terminal.Type("x");
    ASSERT_TRUE(terminal.WaitForText("S Store it as it is  D Discard it  Esc Decide later"))
        << terminal.Screen();
    const std::string screen = terminal.Screen();
    EXPECT_NE(screen.find("Date:            7/04/90"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Location:       MILL POND"), std::string::npos) << screen;
    // The third line counts although only its time and area were finished.
    EXPECT_NE(screen.find("Catch lines:    3"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Remarks lines:  0"), std::string::npos) << screen;
    // SIGKILL cannot be caught, so nothing can be saved at this point: the draft must still be on
    // disk while the offer is shown.
    terminal.Signal(SIGKILL);
    ASSERT_EQ(terminal.WaitForExit(), 128 + SIGKILL);
  }
  {
    TmuxSession terminal(In(dir.path()));
    ASSERT_TRUE(terminal.WaitForText("Press any key to Continue...")) << terminal.Screen();
    terminal.Type("x");
    ASSERT_TRUE(terminal.WaitForText("S Store it as it is")) << terminal.Screen();
    // No return follows; the single key stores the day.
    terminal.Type("S");
    ASSERT_TRUE(terminal.WaitForText("1. Add Another Day's Fishin'")) << terminal.Screen();
    Keys(terminal, "5\r");
    ASSERT_EQ(terminal.WaitForExit(), 0);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / kDraftFileName));

  // The same keys with the unfinished species left out, the day ended with END.
  TempDir typed;
  {
    TmuxSession terminal(In(typed.path()));
    ToTheMenu(terminal);
    TypeTheDay(terminal);
    // Nine returns for the nine fields after the area, the same number the first line fills from
    // bluegill to 10.
    Keys(terminal, "\r\r\r\r\r\r\r\r\r");  // the third line's other fields, empty
    ASSERT_TRUE(terminal.WaitForText("Time: _.:..")) << terminal.Screen();
    // Escape leaves the fourth catch line before anything is typed in it, so it adds no record.
    terminal.Press("Escape");
    ASSERT_TRUE(terminal.WaitForText("1.  _....")) << terminal.Screen();
    Keys(terminal, "END\r");
    ASSERT_TRUE(terminal.WaitForText("MORE Y/N?")) << terminal.Screen();
    Keys(terminal, "N\r");
    ASSERT_TRUE(terminal.WaitForText("1. Add Another Day's Fishin'")) << terminal.Screen();
    Keys(terminal, "5\r");
    ASSERT_EQ(terminal.WaitForExit(), 0);
  }
  for (const char* name : {kDayFileName, kDetailFileName, kRemarksFileName, kIndexFileName}) {
    EXPECT_EQ(FileBytes(dir.path() / name), FileBytes(typed.path() / name)) << name;
  }
  // Three records show that the equal files are not both empty, and that the unfinished line was
  // kept.
  EXPECT_EQ(FileBytes(dir.path() / kDetailFileName).size(), 3 * kDetailRecordLength);
  EXPECT_EQ(CheckToolProblems(dir.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace lunker
