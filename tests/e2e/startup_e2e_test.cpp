// The built program in a real terminal (tmux), started as a new user would.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "base/system_error.h"
#include "store/file_io.h"
#include "store/log_files.h"
#include "store/records.h"
#include "support/temp_dir.h"
#include "support/test_year.h"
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

std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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
  for (const char* name : {kDetailFileName, kRemarksFileName}) {
    std::ofstream(dir.path() / name).close();
  }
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

// A backup half copied (the day file alone, or three of the four): the start
// refuses it in one line naming what is missing, before the terminal is
// touched, and nothing is created beside it.
TEST(StartUpEndToEnd, PartOfALogStopsTheStartNamingTheMissingFiles) {
  struct Case {
    std::vector<const char*> copied;
    const char* line;
  };
  const Case cases[] = {
      {{kDayFileName},
       "lunkerledger: LUNKLDG.DTL, LUNKLDG.REM, LUNKLDG.IDX: no such files (not a complete log "
       "here)"},
      {{kDayFileName, kDetailFileName, kRemarksFileName},
       "lunkerledger: LUNKLDG.IDX: no such file (not a complete log here)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    for (const char* name : c.copied) {
      std::filesystem::copy_file(std::filesystem::path(LUNKER_FIXTURES) / "foreign-log" / name,
                                 dir.path() / name);
    }
    const std::vector<std::uint8_t> days = FileBytes(dir.path() / kDayFileName);
    TmuxSession terminal(In(dir.path()));
    EXPECT_EQ(terminal.WaitForExit(), 1);
    // The one line may wrap on the 80 columns of the screen.
    std::string left;
    for (const std::string& line : LinesLeftBehind(terminal)) left += line;
    EXPECT_EQ(left, c.line) << terminal.Screen();
    ExpectTerminalGivenBack(terminal);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              static_cast<std::ptrdiff_t>(c.copied.size()));
    EXPECT_EQ(FileBytes(dir.path() / kDayFileName), days);
  }
}

// Every byte a second copy writes to its terminal: in use, it must leave the
// user's screen, colours and cursor shape alone and write only its line.
TEST(StartUpEndToEnd, SecondInstanceWritesNothingToTheTerminalButItsLine) {
  TempDir dir;
  dir.CopyFrom(std::filesystem::path(LUNKER_FIXTURES) / "foreign-log");
  PosixFileSystem files(dir.str());
  LogFiles holder = LogFiles::OpenExisting(files, LogAccess::ReadOnly);  // the log in use

  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::chdir(dir.str().c_str()) != 0) ::_exit(126);
    ::execl(LUNKER_BINARY, LUNKER_BINARY, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::string written;
  char buffer[256];
  for (;;) {
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n > 0) {
      written.append(buffer, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EIO once the program and its terminal are gone
    }
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ::close(master);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(written, "lunkerledger: LUNKLDG.HDR: the log is in use by another LUNKERLEDGER\r\n");
}

// A log the user may read but not write (a backup, read-only media): it is
// read, every change is refused, and not a byte of the folder changes.
TEST(StartUpEndToEnd, LogThatCannotBeWrittenIsReadAndLeftAsItWas) {
  TempDir dir;
  const auto backup = dir.path() / "backup";
  std::filesystem::create_directory(backup);
  for (const char* name : kLogFiles)
    std::filesystem::copy_file(std::filesystem::path(LUNKER_FIXTURES) / "foreign-log" / name,
                               backup / name);
  ::chmod(dir.path().c_str(), 0755);
  for (const char* name : kLogFiles) ::chmod((backup / name).c_str(), 0444);
  ::chmod(backup.c_str(), 0555);
  // Permissions do not bind root: run the program as nobody there.
  std::vector<std::string> command;
  if (::geteuid() == 0) command = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  command.push_back(LUNKER_BINARY);
  TmuxSession terminal(command, In(backup));

  ASSERT_TRUE(terminal.WaitForText("Press any key to Continue...")) << terminal.Screen();
  EXPECT_TRUE(terminal.WaitForText("This log can only be read")) << terminal.Screen();
  ToTheMenu(terminal);
  {
    // Read or not, the log is locked: a writer stays out meanwhile.
    PosixFileSystem files(backup.string());
    LocationIndex index(kTestYear);
    EXPECT_THROW(LogFiles::Open(files, index), SystemError);
  }
  Keys(terminal, "1\r");
  ASSERT_TRUE(terminal.WaitForText("This log can only be read")) << terminal.Screen();
  EXPECT_EQ(terminal.Lines()[23], "This log can only be read");

  Keys(terminal, "2\rtoledo\r");
  ASSERT_TRUE(terminal.WaitForText("TOLEDO BEND")) << terminal.Screen();
  Keys(terminal, "\r1\r");
  ASSERT_TRUE(terminal.WaitForText("<F1>")) << terminal.Screen();
  terminal.Press("F2");
  ASSERT_TRUE(terminal.WaitForText("This log can only be read")) << terminal.Screen();
  for (int k = 0; k < 8 && terminal.Screen().find(" ***** Quit *****") == std::string::npos; ++k) {
    terminal.Type(" ");
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(terminal.WaitForText(" ***** Quit *****")) << terminal.Screen();
  Keys(terminal, "\r");
  ASSERT_TRUE(terminal.WaitForText("1. Add Another Day's Fishin'")) << terminal.Screen();
  Keys(terminal, "5\r");
  EXPECT_EQ(terminal.WaitForExit(), 0);
  ExpectTerminalGivenBack(terminal);

  std::size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(backup)) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 4u);
  for (const char* name : kLogFiles) {
    EXPECT_EQ(FileBytes(backup / name),
              FileBytes(std::filesystem::path(LUNKER_FIXTURES) / "foreign-log" / name))
        << name;
  }
}

// --read-only on a log that could be written: even an interrupted store,
// which a start would complete, is left as it is.
TEST(StartUpEndToEnd, ReadOnlyAskedForWritesNothing) {
  TempDir dir;
  dir.CopyFrom(std::filesystem::path(LUNKER_FIXTURES) / "foreign-log");
  std::filesystem::resize_file(dir.path() / kIndexFileName, 3 * kIndexEntryLength);
  const std::vector<std::uint8_t> index = FileBytes(dir.path() / kIndexFileName);
  TmuxSession terminal({LUNKER_BINARY, "--read-only"}, In(dir.path()));
  ASSERT_TRUE(terminal.WaitForText("This log can only be read")) << terminal.Screen();
  ToTheMenu(terminal);
  Keys(terminal, "5\r");
  EXPECT_EQ(terminal.WaitForExit(), 0);
  EXPECT_EQ(FileBytes(dir.path() / kIndexFileName), index);
  for (const char* name : {kDayFileName, kDetailFileName, kRemarksFileName}) {
    EXPECT_EQ(FileBytes(dir.path() / name),
              FileBytes(std::filesystem::path(LUNKER_FIXTURES) / "foreign-log" / name))
        << name;
  }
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

const std::vector<std::string> kHelpText = {"LUNKERLEDGER 1.5",
                                            "current directory",
                                            "LUNKLDG.HDR",
                                            "LUNKLDG.DTL",
                                            "LUNKLDG.REM",
                                            "LUNKLDG.IDX",
                                            "LUNKLDG.DFT",
                                            "Enter",
                                            "ten years after the current one"};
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

// The help names every tool that comes with the program, in lines a terminal
// of 80 columns shows whole.
TEST(CommandLineOutput, HelpNamesEveryToolInLinesOfEightyColumns) {
  const ProcessResult result = RunProcess({LUNKER_BINARY, "--help"});
  EXPECT_EQ(result.status, 0);
  for (const char* tool : {"lunkerledger-check", "lunkerledger-export", "lunkerledger-import",
                           "lunkerledger-stats", "lunkerledger-delete"}) {
    EXPECT_NE(result.output.find(std::string("  ") + tool + " "), std::string::npos) << tool;
  }
  std::size_t start = 0;
  while (start < result.output.size()) {
    const std::size_t end = result.output.find('\n', start);
    const std::string line = result.output.substr(start, end - start);
    EXPECT_LE(line.size(), 80u) << line;
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

TEST(CommandLineOutput, HelpThatCannotBeWrittenIsNoSuccess) {
  const ProcessResult result =
      RunProcess({"sh", "-c", "exec \"$0\" --help 2>&1 >/dev/full", LUNKER_BINARY});

  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.output.find("standard output: No space left on device"), std::string::npos)
      << result.output;
}

}  // namespace
}  // namespace lunker
