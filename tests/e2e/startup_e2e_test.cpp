// The built program in a real terminal (tmux), started as a new user would.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "store/log_files.h"
#include "store/records.h"
#include "support/temp_dir.h"

namespace lunker {
namespace {

using namespace std::chrono_literals;

const char* const kLogFiles[] = {kDayFileName, kDetailFileName, kRemarksFileName, kIndexFileName};

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string Run(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    output.append(buffer.data(), n);
  ::pclose(pipe);
  return output;
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One tmux server of its own per test, so that the tests can run in parallel.
class Terminal {
 public:
  Terminal()
      : socket_("lunker-startup-" + std::to_string(::getpid()) + "-" + std::to_string(next_++)) {}
  ~Terminal() { Tmux("kill-server 2>/dev/null"); }

  // Starts the program in dir inside an 80 x 25 window. The shell around it
  // notes the terminal modes before and after, and the exit status.
  void Start(const std::filesystem::path& dir, const std::string& prefix = "",
             const std::string& window = "main") {
    const std::string note = (harness_.path() / window).string();
    const std::string script = "stty -g > " + Quote(note + ".before") + "; " + prefix + " " +
                               Quote(LUNKER_BINARY) + " 2> " + Quote(note + ".err") +
                               "; echo $? > " + Quote(note + ".status") + "; stty -g > " +
                               Quote(note + ".after") + "; sleep 600";
    const std::string where = " -c " + Quote(dir.string()) + " " + Quote(script);
    if (!started_) {
      Tmux("-f /dev/null new-session -d -x 80 -y 25 -s lunker -n " + window + where);
      started_ = true;
    } else {
      Tmux("new-window -t lunker -n " + window + where);
    }
  }

  std::string Screen(const std::string& window = "main") {
    return Tmux("capture-pane -p -t lunker:" + window);
  }
  // The pane's state: whether the alternate screen is on and the cursor shown.
  std::string Modes(const std::string& window = "main") {
    return Tmux("display-message -p -t lunker:" + window + " '#{alternate_on} #{cursor_flag}'");
  }
  void Keys(const std::string& keys, const std::string& window = "main") {
    Tmux("send-keys -t lunker:" + window + " " + keys);
  }

  // Polls the screen until it shows text; false after the timeout.
  bool WaitFor(const std::string& text, const std::string& window = "main",
               std::chrono::milliseconds timeout = 10s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      const std::string screen = Screen(window);
      seen_.push_back(screen);
      if (screen.find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(20ms);
    }
    ADD_FAILURE() << "never shown: " << text << "\n" << Screen(window);
    return false;
  }
  bool EverShown(const std::string& text) const {
    for (const std::string& screen : seen_)
      if (screen.find(text) != std::string::npos) return true;
    return false;
  }

  // The exit status of the program in window, waiting for it to end.
  int ExitStatus(const std::string& window = "main") {
    const auto path = harness_.path() / (window + ".status");
    for (int i = 0; i < 500 && ReadText(path).empty(); ++i) std::this_thread::sleep_for(20ms);
    const std::string status = ReadText(path);
    return status.empty() ? -1 : std::stoi(status);
  }
  std::string Note(const std::string& window, const std::string& kind) {
    return ReadText(harness_.path() / (window + "." + kind));
  }

 private:
  std::string Tmux(const std::string& args) { return Run("tmux -L " + socket_ + " " + args); }

  static inline int next_ = 0;
  std::string socket_;
  TempDir harness_;
  bool started_ = false;
  std::vector<std::string> seen_;
};

void ExpectTerminalGivenBack(Terminal& terminal, const std::string& window = "main") {
  EXPECT_FALSE(terminal.Note(window, "before").empty());
  EXPECT_EQ(terminal.Note(window, "after"), terminal.Note(window, "before"));
  EXPECT_EQ(terminal.Modes(window), "0 1\n");  // main screen back, cursor shown
}

template <class Image>
void WriteRecords(const std::filesystem::path& path, const std::vector<Image>& images) {
  std::ofstream out(path, std::ios::binary);
  for (const Image& image : images)
    out.write(reinterpret_cast<const char*>(image.data()), image.size());
}

TEST(StartUpEndToEnd, NewUserGetsEmptyLogWelcomeTitleThenMenuAndLeavesWith5) {
  TempDir dir;
  Terminal terminal;
  terminal.Start(dir.path());

  ASSERT_TRUE(terminal.WaitFor("W  E  L  C  O  M  E"));
  EXPECT_NE(terminal.Screen().find("System Initializing....."), std::string::npos);
  ASSERT_TRUE(terminal.WaitFor("Press any key to Continue..."));
  for (const char* name : kLogFiles) {
    ASSERT_TRUE(std::filesystem::exists(dir.path() / name)) << name;
    EXPECT_EQ(std::filesystem::file_size(dir.path() / name), 0u) << name;
  }
  terminal.Keys("x");
  ASSERT_TRUE(terminal.WaitFor("1. Add Another Day's Fishin'"));
  EXPECT_NE(terminal.Screen().find("LUNKERLEDGER"), std::string::npos);

  terminal.Keys("5 Enter");
  EXPECT_EQ(terminal.ExitStatus(), 0);
  EXPECT_EQ(terminal.Note("main", "err"), "");
  ExpectTerminalGivenBack(terminal);
  for (const char* name : kLogFiles) EXPECT_EQ(std::filesystem::file_size(dir.path() / name), 0u);
}

TEST(StartUpEndToEnd, StoredDaysShowNoWelcome) {
  TempDir dir;
  DayRecord day;
  day.location = "BIG RIVER";
  day.date = " 51223";
  WriteRecords(dir.path() / kDayFileName, std::vector<DayImage>{Encode(day)});
  WriteRecords(dir.path() / kIndexFileName,
               std::vector<IndexImage>{Encode(IndexEntry{"BIG RIVER", "23", " 5", 1})});
  Terminal terminal;
  terminal.Start(dir.path());

  ASSERT_TRUE(terminal.WaitFor("Press any key to Continue..."));
  EXPECT_FALSE(terminal.EverShown("W  E  L  C  O  M  E"));
  terminal.Keys("Up");  // an arrow ends the title's wait like any key
  ASSERT_TRUE(terminal.WaitFor("5. Exit (Return to DOS)"));
  // Down four times with the arrows, then Enter: the exit.
  terminal.Keys("Down Down Down Down Enter");
  EXPECT_EQ(terminal.ExitStatus(), 0);
  ExpectTerminalGivenBack(terminal);
}

TEST(StartUpEndToEnd, KeyTypedDuringTheWelcomeIsKeptForTheTitle) {
  TempDir dir;
  Terminal terminal;
  terminal.Start(dir.path());

  ASSERT_TRUE(terminal.WaitFor("W  E  L  C  O  M  E"));
  terminal.Keys("x");
  ASSERT_TRUE(terminal.WaitFor("1. Add Another Day's Fishin'"));
  terminal.Keys("5 Enter");
  EXPECT_EQ(terminal.ExitStatus(), 0);
}

TEST(StartUpEndToEnd, SecondInstanceInTheSameDirectoryStopsWithAClearMessage) {
  TempDir dir;
  Terminal terminal;
  terminal.Start(dir.path());
  ASSERT_TRUE(terminal.WaitFor("Press any key to Continue..."));

  terminal.Start(dir.path(), "", "second");
  EXPECT_EQ(terminal.ExitStatus("second"), 1);
  const std::string error = terminal.Note("second", "err");
  EXPECT_NE(error.find("LUNKLDG.HDR"), std::string::npos) << error;
  EXPECT_NE(error.find("in use"), std::string::npos) << error;
  EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
  ExpectTerminalGivenBack(terminal, "second");

  // The first one goes on undisturbed.
  terminal.Keys("x");
  ASSERT_TRUE(terminal.WaitFor("1. Add Another Day's Fishin'"));
  terminal.Keys("5 Enter");
  EXPECT_EQ(terminal.ExitStatus(), 0);
}

TEST(StartUpEndToEnd, UnwritableDirectoryNamesTheFile) {
  TempDir dir;
  const auto readOnly = dir.path() / "read-only";
  std::filesystem::create_directory(readOnly);
  ::chmod(dir.path().c_str(), 0755);
  ::chmod(readOnly.c_str(), 0555);
  // Permissions do not bind root: run the program as nobody there.
  const std::string prefix =
      ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
  Terminal terminal;
  terminal.Start(readOnly, prefix);

  EXPECT_EQ(terminal.ExitStatus(), 1);
  const std::string error = terminal.Note("main", "err");
  EXPECT_NE(error.find("LUNKLDG.HDR"), std::string::npos) << error;
  EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
  ExpectTerminalGivenBack(terminal);
  EXPECT_TRUE(std::filesystem::is_empty(readOnly));
}

}  // namespace
}  // namespace lunker
