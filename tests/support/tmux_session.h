#pragma once
// A program running in a real terminal: its own tmux server (a private
// socket, so tests run in parallel), an 80 x 25 window, a given directory and
// environment. Tests type into it, read its screen, signal it, and after it
// has ended read its exit status and the terminal modes it left behind.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.h"

namespace lunker {

// Runs a program (no shell) and returns its exit status and standard output.
struct ProcessResult {
  int status = -1;
  std::string output;
};
ProcessResult RunProcess(const std::vector<std::string>& argv);

// A tmux socket name used once: a killed server goes on answering on its
// socket for a while, and a new server asked for by the same name in that
// time dies with it ("server exited unexpectedly").
std::string UniqueTmuxSocket(std::string_view prefix);
// Kills the server on the socket and waits until it has gone, so that no
// server outlives its test, then removes the socket file it leaves behind.
void KillTmuxServer(const std::string& socket);

class TmuxSession {
 public:
  struct Options {
    std::filesystem::path directory;  // where the program runs; the current one if empty
    // "NAME=value" sets a variable for the program, "-NAME" removes it.
    std::vector<std::string> environment;
    int columns = 80;
    int rows = 25;
  };

  // Starts command (a program and its arguments) in the pane. Before it, the
  // pane's shell prints kShellBefore; after it, kShellAfter.
  TmuxSession(std::vector<std::string> command, Options options);
  // Starts the built program with no arguments.
  explicit TmuxSession(Options options);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  static constexpr std::string_view kShellBefore = "lunker-shell-before";
  static constexpr std::string_view kShellAfter = "lunker-shell-after";

  // Literal text, each character as typed.
  void Type(std::string_view text);
  // One key by its tmux name: Enter, Escape, BSpace, Tab, BTab, Up, Down, Left,
  // Right, F1..F10, C-t, C-c, ...
  void Press(std::string_view key);

  // The pane's text, one string per row (trailing blanks removed).
  std::vector<std::string> Lines();
  // The pane as text, rows joined by '\n'; with escapes, its colours as SGR codes.
  std::string Screen(bool escapes = false);
  // Waits until the pane shows text; false after timeout.
  bool WaitForText(std::string_view text, std::chrono::milliseconds timeout = kWait);
  void Resize(int columns, int rows);

  // The program's process id (waits until it has started).
  pid_t ProgramPid();
  void Signal(int signal);
  // The program's exit status as the shell reports it (128 + n for signal n),
  // or nullopt while it still runs after timeout.
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout = kWait);
  // `stty -a` run in the pane once the program has ended.
  std::string SttyAfterExit(std::chrono::milliseconds timeout = kWait);
  // `stty -a` run in the pane just before the program started.
  std::string SttyBeforeStart(std::chrono::milliseconds timeout = kWait);
  // A tmux format expanded for the pane, such as "#{alternate_on}".
  std::string PaneFormat(std::string_view format);

  const std::string& socket() const { return socket_; }

  static constexpr std::chrono::milliseconds kWait{10000};

 private:
  std::vector<std::string> Tmux(std::vector<std::string> arguments) const;
  ProcessResult RunTmux(std::vector<std::string> arguments) const;
  std::optional<std::string> ReadControl(const std::string& name) const;
  std::optional<std::string> WaitForControl(const std::string& name,
                                            std::chrono::milliseconds timeout) const;

  std::string socket_;
  TempDir control_;  // pid, exit status and stty output of the pane's shell
};

// Options for the program run in dir.
TmuxSession::Options In(const std::filesystem::path& dir);

// Types text, with each '\r' sent as the Enter key.
void Keys(TmuxSession& terminal, const std::string& text);

// From a fresh start past the welcome and title screens into the menu.
void ToTheMenu(TmuxSession& terminal);

}  // namespace lunker
