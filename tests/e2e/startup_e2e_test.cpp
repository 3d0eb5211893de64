// The built program in a real terminal (tmux), started as a new user would.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "store/log_files.h"
#include "store/records.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace lunker {
namespace {

using namespace std::chrono_literals;

const char* const kLogFiles[] = {kDayFileName, kDetailFileName, kRemarksFileName, kIndexFileName};

// Polls the pane until it shows until; true when unwanted was on it on the way.
bool ShownBefore(TmuxSession& terminal, const std::string& unwanted, const std::string& until) {
  bool seen = false;
  const auto deadline = std::chrono::steady_clock::now() + TmuxSession::kWait;
  for (;;) {
    const std::string screen = terminal.Screen();
    seen = seen || screen.find(unwanted) != std::string::npos;
    if (screen.find(until) != std::string::npos) return seen;
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "never shown: " << until << "\n" << screen;
      return seen;
    }
    std::this_thread::sleep_for(20ms);
  }
}

// What the program left on the shell's screen between the shell's two lines.
std::vector<std::string> LinesLeftBehind(TmuxSession& terminal) {
  EXPECT_TRUE(terminal.WaitForText(TmuxSession::kShellAfter)) << terminal.Screen();
  std::vector<std::string> between;
  bool inside = false;
  for (const std::string& line : terminal.Lines()) {
    if (line == TmuxSession::kShellAfter) break;
    if (inside && !line.empty()) between.push_back(line);
    if (line == TmuxSession::kShellBefore) inside = true;
  }
  return between;
}

// The shell's screen, the terminal modes and the cursor are as they were.
void ExpectTerminalGivenBack(TmuxSession& terminal) {
  const std::string before = terminal.SttyBeforeStart();
  EXPECT_FALSE(before.empty());
  EXPECT_EQ(terminal.SttyAfterExit(), before);
  EXPECT_TRUE(terminal.WaitForText(TmuxSession::kShellAfter)) << terminal.Screen();
  EXPECT_EQ(terminal.PaneFormat("#{alternate_on} #{cursor_flag}"), "0 1");
  EXPECT_NE(terminal.Screen().find(TmuxSession::kShellBefore), std::string::npos);
}

template <class Image>
void WriteRecords(const std::filesystem::path& path, const std::vector<Image>& images) {
  std::ofstream out(path, std::ios::binary);
  for (const Image& image : images)
    out.write(reinterpret_cast<const char*>(image.data()), image.size());
}

TEST(StartUpEndToEnd, NewUserGetsEmptyLogWelcomeTitleThenMenuAndLeavesWith5) {
  TempDir dir;
  TmuxSession terminal(In(dir.path()));

  ASSERT_TRUE(terminal.WaitForText("W  E  L  C  O  M  E")) << terminal.Screen();
  EXPECT_NE(terminal.Screen().find("System Initializing....."), std::string::npos);
  ASSERT_TRUE(terminal.WaitForText("Press any key to Continue...")) << terminal.Screen();
  for (const char* name : kLogFiles) {
    ASSERT_TRUE(std::filesystem::exists(dir.path() / name)) << name;
    EXPECT_EQ(std::filesystem::file_size(dir.path() / name), 0u) << name;
  }
  terminal.Type("x");
  ASSERT_TRUE(terminal.WaitForText("1. Add Another Day's Fishin'")) << terminal.Screen();
  EXPECT_NE(terminal.Screen().find("   LUNKERLEDGER    "), std::string::npos);

  terminal.Type("5");
  terminal.Press("Enter");
  EXPECT_EQ(terminal.WaitForExit(), 0);
  EXPECT_EQ(LinesLeftBehind(terminal), std::vector<std::string>{});
  ExpectTerminalGivenBack(terminal);
  for (const char* name : kLogFiles) EXPECT_EQ(std::filesystem::file_size(dir.path() / name), 0u);
}

// A first start in a small terminal: the welcome's pause waits for the resize
// that lets it be seen.
TEST(StartUpEndToEnd, WelcomeIsShownForItsPauseOnceTheTerminalIsLargeEnough) {
  TempDir dir;
  TmuxSession::Options options = In(dir.path());
  options.columns = 70;
  options.rows = 20;
  TmuxSession terminal(options);
  ASSERT_TRUE(terminal.WaitForText("at least 80 x 25")) << terminal.Screen();
  std::this_thread::sleep_for(2000ms);  // longer than the welcome's pause
  terminal.Resize(80, 25);

  ASSERT_TRUE(terminal.WaitForText("W  E  L  C  O  M  E")) << terminal.Screen();
  const auto shown = std::chrono::steady_clock::now();
  ASSERT_TRUE(terminal.WaitForText("Press any key to Continue...")) << terminal.Screen();
  EXPECT_GE(std::chrono::steady_clock::now() - shown, 1000ms);
  terminal.Type("x");
  ASSERT_TRUE(terminal.WaitForText("1. Add Another Day's Fishin'")) << terminal.Screen();
  terminal.Type("5");
  terminal.Press("Enter");
  EXPECT_EQ(terminal.WaitForExit(), 0);
}

TEST(StartUpEndToEnd, StoredDaysShowNoWelcome) {
  TempDir dir;
  DayRecord day;
  day.location = "BIG RIVER";
  day.date = " 51223";
  WriteRecords(dir.path() / kDayFileName, std::vector<DayImage>{Encode(day)});
  WriteRecords(dir.path() / kIndexFileName,
               std::vector<IndexImage>{Encode(IndexEntry{"BIG RIVER", "23", " 5", 1})});
  TmuxSession terminal(In(dir.path()));

  EXPECT_FALSE(ShownBefore(terminal, "W  E  L  C  O  M  E", "Press any key to Continue..."));
  terminal.Press("Up");  // an arrow ends the title's wait like any key
  ASSERT_TRUE(terminal.WaitForText("5. Exit (Return to DOS)")) << terminal.Screen();
  // Down four times with the arrows, then Enter: the exit.
  for (int i = 0; i < 4; ++i) terminal.Press("Down");
  terminal.Press("Enter");
  EXPECT_EQ(terminal.WaitForExit(), 0);
  ExpectTerminalGivenBack(terminal);
}

TEST(StartUpEndToEnd, KeyTypedDuringTheWelcomeIsKeptForTheTitle) {
  TempDir dir;
  TmuxSession terminal(In(dir.path()));

  ASSERT_TRUE(terminal.WaitForText("W  E  L  C  O  M  E")) << terminal.Screen();
  terminal.Type("x");
  ASSERT_TRUE(terminal.WaitForText("1. Add Another Day's Fishin'")) << terminal.Screen();
  terminal.Type("5");
  terminal.Press("Enter");
  EXPECT_EQ(terminal.WaitForExit(), 0);
}

TEST(StartUpEndToEnd, SecondInstanceInTheSameDirectoryStopsWithAClearMessage) {
  TempDir dir;
  TmuxSession first(In(dir.path()));
  ASSERT_TRUE(first.WaitForText("Press any key to Continue...")) << first.Screen();

  TmuxSession second(In(dir.path()));
  EXPECT_EQ(second.WaitForExit(), 1);
  const std::vector<std::string> error = LinesLeftBehind(second);
  ASSERT_EQ(error.size(), 1u) << second.Screen();
  EXPECT_NE(error[0].find("LUNKLDG.HDR"), std::string::npos) << error[0];
  EXPECT_NE(error[0].find("in use"), std::string::npos) << error[0];
  ExpectTerminalGivenBack(second);

  // The first one goes on undisturbed.
  first.Type("x");
  ASSERT_TRUE(first.WaitForText("1. Add Another Day's Fishin'")) << first.Screen();
  first.Type("5");
  first.Press("Enter");
  EXPECT_EQ(first.WaitForExit(), 0);
}

TEST(StartUpEndToEnd, UnwritableDirectoryNamesTheFile) {
  TempDir dir;
  const auto readOnly = dir.path() / "read-only";
  std::filesystem::create_directory(readOnly);
  ::chmod(dir.path().c_str(), 0755);
  ::chmod(readOnly.c_str(), 0555);
  // Permissions do not bind root: run the program as nobody there.
  std::vector<std::string> command;
  if (::geteuid() == 0) command = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  command.push_back(LUNKER_BINARY);
  TmuxSession terminal(command, In(readOnly));

  EXPECT_EQ(terminal.WaitForExit(), 1);
  const std::vector<std::string> error = LinesLeftBehind(terminal);
  ASSERT_EQ(error.size(), 1u) << terminal.Screen();
  EXPECT_NE(error[0].find("LUNKLDG.HDR"), std::string::npos) << error[0];
  EXPECT_NE(error[0].find("Permission denied"), std::string::npos) << error[0];
  ExpectTerminalGivenBack(terminal);
  EXPECT_TRUE(std::filesystem::is_empty(readOnly));
}

std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A write past the file-size limit is a failed write like any other. The
// fixture's day file holds four 128-byte days: exactly one 512-byte block, the
// unit of sh's ulimit -f, so a fifth day cannot take even one byte of it.
// A write past the file-size limit fails like a full disk instead of killing
// the program: the day is kept, the reason shown, and giving up leaves the log
// as it was.
TEST(StartUpEndToEnd, FileSizeLimitIsReportedAndTheLogLeftAsItWas) {
  TempDir dir;
  dir.CopyFrom(std::filesystem::path(LUNKER_FIXTURES) / "foreign-log");
  ASSERT_EQ(std::filesystem::file_size(dir.path() / kDayFileName), 4 * kDayRecordLength);
  TmuxSession terminal({"sh", "-c", "ulimit -f 1 && exec \"$0\"", LUNKER_BINARY}, In(dir.path()));
  ASSERT_TRUE(terminal.WaitForText("Press any key to Continue...")) << terminal.Screen();
  terminal.Type("x");
  ASSERT_TRUE(terminal.WaitForText("1. Add Another Day's Fishin'")) << terminal.Screen();
  terminal.Type("1");
  terminal.Press("Enter");
  ASSERT_TRUE(terminal.WaitForText("Esc = Quit")) << terminal.Screen();
  terminal.Type("070190pond");
  for (int i = 0; i < 17; ++i) terminal.Press("Enter");  // the other general fields left empty
  ASSERT_TRUE(terminal.WaitForText("Time: _.:..")) << terminal.Screen();
  terminal.Press("Escape");  // no catch lines
  ASSERT_TRUE(terminal.WaitForText("1.  _....")) << terminal.Screen();
  terminal.Type("END");  // no remarks: the day record is the first write
  terminal.Press("Enter");

  ASSERT_TRUE(terminal.WaitForText("Not stored: LUNKLDG.HDR")) << terminal.Screen();
  EXPECT_NE(terminal.Screen().find("File too large"), std::string::npos) << terminal.Screen();
  terminal.Press("Escape");  // give up
  ASSERT_TRUE(terminal.WaitForText("MORE Y/N?")) << terminal.Screen();
  terminal.Type("N");
  terminal.Press("Enter");
  ASSERT_TRUE(terminal.WaitForText("1. Add Another Day's Fishin'")) << terminal.Screen();
  terminal.Type("5");
  terminal.Press("Enter");
  EXPECT_EQ(terminal.WaitForExit(), 0);
  ExpectTerminalGivenBack(terminal);
  for (const char* name : kLogFiles) {
    EXPECT_EQ(FileBytes(dir.path() / name),
              FileBytes(std::filesystem::path(LUNKER_FIXTURES) / "foreign-log" / name))
        << name;
  }
}

// The command line without a terminal: standard input is /dev/null.
struct ArgumentCase {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  std::vector<std::string> shown;
};

class CommandLine : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(CommandLine, AnswersWithoutTouchingTheLog) {
  TempDir dir;
  std::vector<std::string> argv = {"sh", "-c", "cd \"$0\" && exec \"$@\" 2>&1", dir.str(),
                                   LUNKER_BINARY};
  for (const std::string& argument : GetParam().arguments) argv.push_back(argument);

  const ProcessResult result = RunProcess(argv);

  EXPECT_EQ(result.status, GetParam().status) << result.output;
  for (const std::string& text : GetParam().shown)
    EXPECT_NE(result.output.find(text), std::string::npos) << text << "\n" << result.output;
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

const std::vector<std::string> kHelpText = {
    "LUNKERLEDGER 1.5", "current directory", "LUNKLDG.HDR", "LUNKLDG.DTL",
    "LUNKLDG.REM",      "LUNKLDG.IDX",       "Enter",       "ten years after the current one"};
const std::vector<std::string> kRefusal = {"lunkerledger: takes no arguments"};

INSTANTIATE_TEST_SUITE_P(Arguments, CommandLine,
                         ::testing::Values(ArgumentCase{"Help", {"--help"}, 0, kHelpText},
                                           ArgumentCase{"Version", {"--version"}, 0, kHelpText},
                                           ArgumentCase{"Other", {"log.txt"}, 2, kRefusal},
                                           ArgumentCase{"ShortHelp", {"-h"}, 2, kRefusal},
                                           ArgumentCase{"Empty", {""}, 2, kRefusal},
                                           ArgumentCase{
                                               "HelpAndMore", {"--help", "x"}, 2, kRefusal}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLineOutput, HelpThatCannotBeWrittenIsNoSuccess) {
  const ProcessResult result =
      RunProcess({"sh", "-c", "exec \"$0\" --help 2>&1 >/dev/full", LUNKER_BINARY});

  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.output.find("standard output: No space left on device"), std::string::npos)
      << result.output;
}

}  // namespace
}  // namespace lunker
