// A stored day corrected, extended and printed from the day view of the built
// program in a real terminal, found again after a restart, and the log then
// checked by the check tool.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "store/file_io.h"
#include "store/log.h"
#include "support/day_typing.h"
#include "support/temp_dir.h"
#include "support/test_year.h"
#include "support/tmux_session.h"

namespace lunker {
namespace {

namespace fs = std::filesystem;

#define WAIT_FOR(terminal, text) ASSERT_TRUE((terminal).WaitForText(text)) << (terminal).Screen()

// The program in dir with no print queue: the lpstat found first on PATH says
// there is no default destination, so a report goes to the print file.
TmuxSession::Options NoPrintQueue(const TempDir& dir, const TempDir& bin) {
  const fs::path lpstat = bin.path() / "lpstat";
  std::ofstream(lpstat) << "#!/bin/sh\necho 'no system default destination'\n";
  fs::permissions(lpstat, fs::perms::owner_all);
  TmuxSession::Options options;
  options.directory = dir.path();
  options.environment = {"-LPDEST", "-PRINTER", "PATH=" + bin.str() + ":/usr/bin:/bin"};
  return options;
}

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(DayViewHandoffEndToEnd, ADayCorrectedExtendedAndPrintedStaysSound) {
  TempDir dir, bin;
  {
    PosixFileSystem files(dir.str());
    Log log(files, kTestYear);
    StoreSampleDay(log, "LAKE X", "061589", {SampleDetail(930, "bass", 2)}, {"first remark"});
    StoreSampleDay(log, "POND", "071689", {}, {"pond remark"});
  }
  {
    TmuxSession terminal(NoPrintQueue(dir, bin));
    ToTheMenu(terminal);
    Keys(terminal, "2\rlake\r");
    WAIT_FOR(terminal, "Select From List");
    Keys(terminal, "\r1\r");
    WAIT_FOR(terminal, "<F1>=Corrections");

    // The location, typed in lower case: the list is built again from number 1.
    terminal.Press("F1");
    WAIT_FOR(terminal, "<F1>=Corrections Off");
    terminal.Press("F3");
    WAIT_FOR(terminal, "1.  ../15/89");
    Keys(terminal, "\r\r\rbig lake\r\r");
    Keys(terminal, std::string(15, '\r'));
    WAIT_FOR(terminal, "Select From List");
    auto lines = terminal.Lines();
    EXPECT_EQ(lines[7], "1.  06/15/89  BIG LAKE                           good day");
    EXPECT_EQ(lines[24], "");

    // A remarks line added after the last one shown.
    Keys(terminal, "\r1\r \r");
    WAIT_FOR(terminal, "1.  first remark");
    terminal.Press("F2");
    WAIT_FOR(terminal, "<F2>=Additions Off");
    terminal.Press("F5");
    WAIT_FOR(terminal, "2.  _....");
    Keys(terminal, "Moved to the dam at noon.\rEND\r");
    WAIT_FOR(terminal, "2.  Moved to the dam at noon.");

    // A catch line added after the only one: it is the next shown.
    Keys(terminal, "     \r");
    WAIT_FOR(terminal, "Area: north cove");
    terminal.Press("F4");
    WAIT_FOR(terminal, "Time: _.:..");
    Keys(terminal, "4\r15x\rdam riprap\rcrappie\r6\r1lb\rjig\r15\rspinning\rminnow\r");
    Keys(terminal, "silver\r1/16\r");
    WAIT_FOR(terminal, "Time: _.:..");
    terminal.Press("Escape");
    WAIT_FOR(terminal, "Area: dam riprap");
    WAIT_FOR(terminal, "Time:  4:15 PM");
    WAIT_FOR(terminal, "< End  >");

    // Printed, with nothing shown while it prints; then back to the menu.
    Keys(terminal, "     ");
    WAIT_FOR(terminal, ">>>>> Print <<<<<");
    Keys(terminal, "\r");
    WAIT_FOR(terminal, ">>>>> Print <<<<<");
    Keys(terminal, "     \r");
    WAIT_FOR(terminal, "1. Add Another Day's Fishin'");
    Keys(terminal, "5\r");
    EXPECT_EQ(terminal.WaitForExit(), 0);
  }

  const std::string report = Slurp(dir.path() / "LUNKLDG.PRN");
  EXPECT_NE(report.find("06/15/89 BIG LAKE"), std::string::npos) << report;
  EXPECT_NE(report.find("Total:    2 BASS      \r\n   6 CRAPPIE   \r\n"), std::string::npos)
      << report;
  EXPECT_NE(report.find(" 4:15 PM           dam riprap"), std::string::npos) << report;
  EXPECT_NE(report.find("first remark" + std::string(63, ' ') + "\r\nMoved to the dam at noon."),
            std::string::npos)
      << report;
  EXPECT_EQ(report.substr(report.size() - 3), "\f\r\n");

  // After a restart the day is found under its new location, and only there.
  {
    TmuxSession terminal(NoPrintQueue(dir, bin));
    ToTheMenu(terminal);
    Keys(terminal, "2\rbig\r");
    WAIT_FOR(terminal, "Select From List");
    EXPECT_EQ(terminal.Lines()[7], "1.  06/15/89  BIG LAKE                           good day");
    EXPECT_EQ(terminal.Lines()[8], "");
    Keys(terminal, "\r1\r\r");
    WAIT_FOR(terminal, "< More >");
    Keys(terminal, "   \rlake x\r");
    WAIT_FOR(terminal, "No Information Available");
    Keys(terminal, " \r");
    WAIT_FOR(terminal, "1. Add Another Day's Fishin'");
    Keys(terminal, "5\r");
    EXPECT_EQ(terminal.WaitForExit(), 0);
  }

  const ProcessResult check = RunProcess({LUNKER_CHECK_BINARY, dir.str()});
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_EQ(check.output, "sound: 2 days, 2 detail records, 3 remarks records, 2 index entries\n");
}

}  // namespace
}  // namespace lunker
