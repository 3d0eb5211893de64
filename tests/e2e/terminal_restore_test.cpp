// The terminal is given back intact however the program ends. The program
// here is this test binary itself in a probe mode: it opens the terminal
// device, draws a screen and waits for keys, as every screen does.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/terminal_device.h"
#include "console/console.h"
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
                {dir.path(), {std::string(kProbeVariable) + "=1", "TERM=screen"}}) {}
  TempDir dir;
  TmuxSession session;
};

class EndedBySignal : public testing::TestWithParam<int> {};

TEST_P(EndedBySignal, RestoresTheTerminalAndExitsWith128PlusSignal) {
  Probe probe;
  ASSERT_TRUE(probe.session.WaitForText("PROBE READY"));
  EXPECT_EQ(probe.session.Screen().find(TmuxSession::kShellBefore), std::string::npos);
  probe.session.Signal(GetParam());
  EXPECT_EQ(probe.session.WaitForExit(), 128 + GetParam());
  ExpectTerminalGivenBack(probe.session);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndedBySignal, testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

TEST(TerminalRestore, CtrlCFromTheKeyboard) {
  Probe probe;
  ASSERT_TRUE(probe.session.WaitForText("PROBE READY"));
  probe.session.Press("C-c");
  EXPECT_EQ(probe.session.WaitForExit(), 128 + SIGINT);
  ExpectTerminalGivenBack(probe.session);
}

TEST(TerminalRestore, NormalEnd) {
  Probe probe;
  ASSERT_TRUE(probe.session.WaitForText("PROBE READY"));
  probe.session.Type("q");
  EXPECT_EQ(probe.session.WaitForExit(), 0);
  ExpectTerminalGivenBack(probe.session);
}

TEST(TerminalRestore, Crash) {
  Probe probe;
  ASSERT_TRUE(probe.session.WaitForText("PROBE READY"));
  probe.session.Type("!");
  EXPECT_NE(probe.session.WaitForExit(), 0);
  ExpectTerminalGivenBack(probe.session);
}

TEST(TerminalRestore, StopGivesTheShellItsScreenAndContinueRepaints) {
  Probe probe;
  ASSERT_TRUE(probe.session.WaitForText("PROBE READY"));
  probe.session.Signal(SIGTSTP);
  EXPECT_TRUE(probe.session.WaitForText(TmuxSession::kShellBefore));
  probe.session.Signal(SIGCONT);
  EXPECT_TRUE(probe.session.WaitForText("PROBE READY"));
  // Raw mode is back: a single key without Enter ends it.
  probe.session.Type("q");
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

// Ctrl-Z then bg in a job-control shell: the program must not draw over the
// shell's screen while it runs behind it, and repaints once brought back.
TEST(TerminalRestore, ContinuedInTheBackgroundLeavesTheShellScreenAlone) {
  TempDir dir;
  const std::string socket = "lunker-bg-" + std::to_string(getpid());
  auto tmux = [&socket](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"tmux", "-L", socket});
    return RunProcess(arguments).output;
  };
  auto waitFor = [&tmux](const std::string& text, bool present) {
    for (int i = 0; i < 200; ++i) {
      const std::string screen = tmux({"capture-pane", "-p", "-t", "bg"});
      if ((screen.find(text) != std::string::npos) == present) return true;
      usleep(25000);
    }
    return false;
  };
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  tmux({"-f", "/dev/null", "new-session", "-d", "-s", "bg", "-x", "80", "-y", "25", "-c", dir.str(),
        "env", "PS1=ready$ ", "TERM=screen", "bash", "--norc", "--noprofile", "-i"});
  ASSERT_TRUE(waitFor("ready$", true));
  tmux({"send-keys", "-t", "bg", "-l", std::string(kProbeVariable) + "=1 " + self});
  tmux({"send-keys", "-t", "bg", "Enter"});
  ASSERT_TRUE(waitFor("PROBE READY", true));
  tmux({"send-keys", "-t", "bg", "C-z"});
  ASSERT_TRUE(waitFor("Stopped", true));
  tmux({"send-keys", "-t", "bg", "-l", "bg"});
  tmux({"send-keys", "-t", "bg", "Enter"});
  usleep(500000);
  const std::string behind = tmux({"capture-pane", "-p", "-t", "bg"});
  EXPECT_EQ(behind.find("PROBE READY"), std::string::npos) << behind;
  EXPECT_NE(behind.find("Stopped"), std::string::npos) << behind;
  tmux({"send-keys", "-t", "bg", "-l", "fg"});
  tmux({"send-keys", "-t", "bg", "Enter"});
  EXPECT_TRUE(waitFor("PROBE READY", true));
  tmux({"send-keys", "-t", "bg", "q"});
  EXPECT_TRUE(waitFor("PROBE READY", false));
  tmux({"kill-server"});
}

// The built program, ended while it waits at its title screen.
TEST_P(EndedBySignal, TheProgramItselfGivesTheTerminalBack) {
  TempDir dir;
  TmuxSession session({dir.path(), {"TERM=screen"}});
  ASSERT_TRUE(session.WaitForText("Press any key"));
  session.Signal(GetParam());
  EXPECT_EQ(session.WaitForExit(), 128 + GetParam());
  const auto modes = Words(session.SttyAfterExit());
  EXPECT_TRUE(modes.count("icanon") && modes.count("echo")) << session.SttyAfterExit();
  EXPECT_TRUE(session.WaitForText(TmuxSession::kShellAfter));
  EXPECT_NE(session.Screen().find(TmuxSession::kShellBefore), std::string::npos);
  EXPECT_EQ(session.Screen().find("Press any key"), std::string::npos);
}

}  // namespace
}  // namespace lunker
