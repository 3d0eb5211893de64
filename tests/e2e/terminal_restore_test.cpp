// The terminal is given back intact however the program ends. The program
// here is this test binary itself in a probe mode: it opens the terminal
// device, draws a screen and waits for keys, as every screen does.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/terminal_device.h"
#include "support/tmux_session.h"

namespace lunker {
namespace {

constexpr char kProbeVariable[] = "LUNKER_TERMINAL_PROBE";

int ProbeMain() {
  TerminalDevice device;
  ScreenBuffer screen;
  for (Cell& cell : screen.cells) cell = {' ', 7, 1, false};
  const std::string text = "PROBE READY";
  for (std::size_t i = 0; i < text.size(); ++i) {
    screen.at(12, 30 + static_cast<int>(i)).ch = static_cast<std::uint8_t>(text[i]);
  }
  device.Present(screen, {});
  for (;;) {
    auto key = device.NextKey();
    if (!key || key->ch == 'q') return 0;
    if (key->ch == '!') abort();
    if (key->ch == '?') throw std::runtime_error("the probe's uncaught exception");
  }
}

// Runs before the tests when the binary is started as the probe.
const bool kProbe = [] {
  if (std::getenv(kProbeVariable) != nullptr) std::exit(ProbeMain());
  return false;
}();

std::set<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::set<std::string> words;
  for (std::string word; in >> word;) words.insert(word);
  return words;
}

void ExpectTerminalGivenBack(TmuxSession& session) {
  const auto modes = Words(session.SttyAfterExit());
  EXPECT_TRUE(modes.count("icanon") && modes.count("echo") && modes.count("icrnl"))
      << session.SttyAfterExit();
  EXPECT_TRUE(session.WaitForText(TmuxSession::kShellAfter));
  const std::string screen = session.Screen();
  EXPECT_NE(screen.find(TmuxSession::kShellBefore), std::string::npos) << screen;
  EXPECT_EQ(screen.find("PROBE READY"), std::string::npos) << screen;
  // Attributes reset: the shell's line after the program has no colours.
  const std::string coloured = session.Screen(true);
  const auto after = coloured.find(TmuxSession::kShellAfter);
  ASSERT_NE(after, std::string::npos);
  EXPECT_EQ(coloured.rfind("\x1b[44m", after), std::string::npos) << coloured;
}

class Probe {
 public:
  Probe()
      : session({std::filesystem::read_symlink("/proc/self/exe").string()},
                {dir.path(), {std::string(kProbeVariable) + "=1", "TERM=screen"}, 80, kRows}) {}
  // Tall enough that a sanitizer's crash report leaves the shell's line above it in view.
  static constexpr int kRows = 50;
  TempDir dir;
  TmuxSession session;
};

// How a run ends: a signal sent to it, or a key typed.
struct Ending {
  const char* name;
  int signal = 0;                // sent with kill
  const char* key = nullptr;     // else a key by its tmux name
  int status;                    // as the shell reports it
  const char* report = nullptr;  // printed on the shell's screen after the restore
};

// g++ says so with a macro, clang with __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define LUNKER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUNKER_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef LUNKER_ADDRESS_SANITIZER
constexpr int kSegvStatus = 1;
constexpr char kSegvReport[] = "AddressSanitizer: SEGV";
#else
constexpr int kSegvStatus = 128 + SIGSEGV;
constexpr char kSegvReport[] = "Segmentation fault";
#endif

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class EndedBy : public testing::TestWithParam<Ending> {};

TEST_P(EndedBy, RestoresTheTerminalBeforeAnythingReportsIt) {
  const Ending& ending = GetParam();
  Probe probe;
  ASSERT_TRUE(probe.session.WaitForText("PROBE READY"));
  EXPECT_EQ(probe.session.Screen().find(TmuxSession::kShellBefore), std::string::npos);
  if (ending.key != nullptr) {
    probe.session.Press(ending.key);
  } else {
    probe.session.Signal(ending.signal);
  }
  EXPECT_EQ(probe.session.WaitForExit(), ending.status);
  ExpectTerminalGivenBack(probe.session);
  // Seen at all means written after the main screen came back: what is written
  // on the alternate screen goes with it.
  if (ending.report != nullptr) {
    EXPECT_NE(probe.session.Screen().find(ending.report), std::string::npos)
        << probe.session.Screen();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Endings, EndedBy,
    testing::Values(Ending{"Term", SIGTERM, nullptr, 128 + SIGTERM},
                    Ending{"Hup", SIGHUP, nullptr, 128 + SIGHUP},
                    Ending{"Int", SIGINT, nullptr, 128 + SIGINT},
                    Ending{"CtrlC", 0, "C-c", 128 + SIGINT}, Ending{"NormalEnd", 0, "q", 0},
                    Ending{"Abort", 0, "!", 128 + SIGABRT, "Aborted"},
                    Ending{"Segv", SIGSEGV, nullptr, kSegvStatus, kSegvReport},
                    Ending{"UncaughtException", 0, "?", 128 + SIGABRT,
                           "terminate called after throwing an instance of 'std::runtime_error'"}),
    [](const testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

// Started straight from the terminal (tmux new, ssh host cmd) no shell can
// continue a stopped program, and the kernel drops the stop: the program takes
// the terminal back at once, as after fg.
TEST(TerminalRestore, CtrlZWithNoJobControlShellTakesTheTerminalBack) {
  Probe probe;
  ASSERT_TRUE(probe.session.WaitForText("PROBE READY"));
  probe.session.Press("C-z");
  usleep(300000);
  EXPECT_NE(probe.session.Screen().find("PROBE READY"), std::string::npos)
      << probe.session.Screen();
  EXPECT_EQ(probe.session.PaneFormat("#{alternate_on}"), "1");
  // Raw mode is back: a single key without Enter ends it.
  probe.session.Type("q");
  EXPECT_EQ(probe.session.WaitForExit(), 0);
  ExpectTerminalGivenBack(probe.session);
}

// A paste holding Ctrl-Z: the keys after it are kept, not flushed with the stop.
TEST(TerminalRestore, KeysTypedAfterCtrlZAreStillRead) {
  Probe probe;
  ASSERT_TRUE(probe.session.WaitForText("PROBE READY"));
  probe.session.Type("\x1aq");
  EXPECT_EQ(probe.session.WaitForExit(), 0);
  ExpectTerminalGivenBack(probe.session);
}

TEST(TerminalRestore, SmallWindowShowsTheNeededSizeUntilResized) {
  Probe probe;
  ASSERT_TRUE(probe.session.WaitForText("PROBE READY"));
  probe.session.Resize(70, 20);
  EXPECT_TRUE(probe.session.WaitForText("at least 80 x 25 (it is 70 x 20)"));
  probe.session.Resize(90, 30);
  EXPECT_TRUE(probe.session.WaitForText("PROBE READY"));
  probe.session.Type("q");
  EXPECT_EQ(probe.session.WaitForExit(), 0);
}

// A tmux pane running one command straight, with no shell of ours around it.
class Pane {
 public:
  explicit Pane(const std::vector<std::string>& command)
      : socket_(UniqueTmuxSocket("lunker-pane")) {
    std::vector<std::string> arguments = {
        "tmux", "-L", socket_, "-f", "/dev/null", "new-session", "-d",  "-s",         "pane",
        "-x",   "80", "-y",    "25", "-c",        dir_.str(),    "env", "TERM=screen"};
    arguments.insert(arguments.end(), command.begin(), command.end());
    if (const ProcessResult started = RunProcess(arguments); started.status != 0) {
      throw std::runtime_error("tmux did not start: " + started.output);
    }
  }
  ~Pane() { KillTmuxServer(socket_); }
  Pane(const Pane&) = delete;
  Pane& operator=(const Pane&) = delete;

  bool WaitFor(const std::string& text, bool present = true) {
    const auto deadline = std::chrono::steady_clock::now() + TmuxSession::kWait;
    for (;;) {
      if ((Screen().find(text) != std::string::npos) == present) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      usleep(25000);
    }
  }
  std::string Screen() { return Tmux({"capture-pane", "-p", "-t", "pane"}); }
  std::string Format(const std::string& format) {
    std::string text = Tmux({"display-message", "-p", "-t", "pane", format});
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  void Type(const std::string& text) { Tmux({"send-keys", "-t", "pane", "-l", text}); }
  void Press(const std::string& key) { Tmux({"send-keys", "-t", "pane", key}); }
  void Command(const std::string& line) {
    Type(line);
    Press("Enter");
  }
  // The pane's command's one child (in an interactive shell, the job started).
  pid_t ChildPid() {
    const std::string shell = Format("#{pane_pid}");
    std::ifstream children("/proc/" + std::to_string(std::stoi(shell)) + "/task/" +
                           std::to_string(std::stoi(shell)) + "/children");
    pid_t pid = 0;
    children >> pid;
    return pid;
  }

 private:
  std::string Tmux(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"tmux", "-L", socket_});
    return RunProcess(arguments).output;
  }
  TempDir dir_;
  std::string socket_;
};

// The probe run from an interactive bash, which has job control: Ctrl-Z
// really stops it, and bg and fg send it on behind the shell or bring it back.
class JobControlShell : public Pane {
 public:
  JobControlShell() : Pane({"PS1=ready$ ", "bash", "--norc", "--noprofile", "-i"}) {}
};

void StartProbe(JobControlShell& shell) {
  ASSERT_TRUE(shell.WaitFor("ready$"));
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  shell.Command(std::string(kProbeVariable) + "=1 " + self);
  ASSERT_TRUE(shell.WaitFor("PROBE READY"));
}

// Ctrl-Z then bg: the program must not draw over the shell's screen while it
// runs behind it, and repaints once brought back.
TEST(TerminalRestore, ContinuedInTheBackgroundLeavesTheShellScreenAlone) {
  JobControlShell shell;
  StartProbe(shell);
  ASSERT_FALSE(HasFatalFailure());
  shell.Press("C-z");
  ASSERT_TRUE(shell.WaitFor("Stopped"));
  shell.Command("bg");
  usleep(500000);
  const std::string behind = shell.Screen();
  EXPECT_EQ(behind.find("PROBE READY"), std::string::npos) << behind;
  EXPECT_NE(behind.find("Stopped"), std::string::npos) << behind;
  shell.Command("fg");
  EXPECT_TRUE(shell.WaitFor("PROBE READY"));
  shell.Press("q");
  EXPECT_TRUE(shell.WaitFor("PROBE READY", false));
}

// A paste holding Ctrl-Z: the shell may read the keys after it while the
// program is stopped. Brought back with fg, the program must not sit in a read
// of keys that are gone: it repaints and acts on a signal at once.
TEST(TerminalRestore, BackFromAStopWithKeysTypedAheadRepaintsAndHearsSignals) {
  JobControlShell shell;
  StartProbe(shell);
  ASSERT_FALSE(HasFatalFailure());
  const pid_t probe = shell.ChildPid();
  ASSERT_GT(probe, 0);
  shell.Type("\x1ax");
  ASSERT_TRUE(shell.WaitFor("Stopped"));
  shell.Press("C-u");  // whatever of the paste the shell took
  shell.Command("fg");
  EXPECT_TRUE(shell.WaitFor("PROBE READY")) << shell.Screen();
  kill(probe, SIGTERM);
  EXPECT_TRUE(shell.WaitFor("PROBE READY", false)) << shell.Screen();
}

// The built program as the pane's only process, as `tmux new lunkerledger` starts it.
TEST(TerminalRestore, TheProgramStartedStraightFromTheTerminalCarriesOnAfterCtrlZ) {
  Pane pane({LUNKER_BINARY});
  ASSERT_TRUE(pane.WaitFor("Press any key to Continue...")) << pane.Screen();
  pane.Press("C-z");
  usleep(300000);
  EXPECT_NE(pane.Screen().find("Press any key to Continue..."), std::string::npos) << pane.Screen();
  EXPECT_EQ(pane.Format("#{alternate_on}"), "1");
  pane.Type("x");  // read at once: raw mode is back
  EXPECT_TRUE(pane.WaitFor("1. Add Another Day's Fishin'")) << pane.Screen();
}

// The built program, ended while it waits at its title screen.
class ProgramEndedBy : public testing::TestWithParam<Ending> {};

TEST_P(ProgramEndedBy, GivesTheTerminalBack) {
  const Ending& ending = GetParam();
  TempDir dir;
  TmuxSession session({dir.path(), {"TERM=screen"}, 80, Probe::kRows});
  ASSERT_TRUE(session.WaitForText("Press any key"));
  session.Signal(ending.signal);
  EXPECT_EQ(session.WaitForExit(), ending.status);
  const auto modes = Words(session.SttyAfterExit());
  EXPECT_TRUE(modes.count("icanon") && modes.count("echo")) << session.SttyAfterExit();
  EXPECT_TRUE(session.WaitForText(TmuxSession::kShellAfter));
  EXPECT_EQ(session.PaneFormat("#{alternate_on}"), "0");
  const std::string screen = session.Screen();
  EXPECT_NE(screen.find(TmuxSession::kShellBefore), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Press any key"), std::string::npos) << screen;
  if (ending.report != nullptr) {
    EXPECT_NE(screen.find(ending.report), std::string::npos) << screen;
  }
}

// A shell loop that runs the program stops at Ctrl-C only when the program
// ends by SIGINT itself: bash goes on after a plain exit status, even 130.
TEST(TerminalRestore, CtrlCStopsTheShellLoopThatRunsTheProgram) {
  TempDir dir;
  TmuxSession session(
      {"bash", "-c", "for run in 1 2; do \"$0\"; echo ran $?; done; echo loop went on",
       LUNKER_BINARY},
      {dir.path(), {"TERM=screen"}, 80, 25});
  ASSERT_TRUE(session.WaitForText("Press any key"));
  session.Press("C-c");
  EXPECT_EQ(session.WaitForExit(), 128 + SIGINT);
  ASSERT_TRUE(session.WaitForText(TmuxSession::kShellAfter));
  const std::string screen = session.Screen();
  EXPECT_EQ(screen.find("ran "), std::string::npos) << screen;
  EXPECT_EQ(screen.find("loop went on"), std::string::npos) << screen;
}

INSTANTIATE_TEST_SUITE_P(
    Signals, ProgramEndedBy,
    testing::Values(Ending{"Term", SIGTERM, nullptr, 128 + SIGTERM},
                    Ending{"Hup", SIGHUP, nullptr, 128 + SIGHUP},
                    Ending{"Int", SIGINT, nullptr, 128 + SIGINT},
                    Ending{"Segv", SIGSEGV, nullptr, kSegvStatus, kSegvReport}),
    [](const testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lunker
