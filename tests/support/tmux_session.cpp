/*
 * Drives a program inside a tmux pane by running one short tmux command per action through
 * RunProcess. The constructor builds a shell script that starts the program and leaves its pid,
 * exit status and terminal modes as files in control_. The waiting methods poll either the
 * captured pane or those files until a deadline, since nothing signals the test when they change.
 * The pane outlives the program, so its last screen can still be read, and the destructor ends the
 * server.
 */
#include "support/tmux_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace lunker {

namespace {

using namespace std::chrono_literals;

// Makes one shell word of any text. Nothing can be escaped inside single quotes, so each quote
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// Gone, or a zombie not yet reaped by whoever inherited the daemon.
bool ProcessGone(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  if (!status) return true;
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("State:")) return line.find("Z (zombie)") != std::string::npos;
  }
  // A status file without a State line counts as gone too, which covers a process that vanishes
  // between the open and the read.
  return true;
}

}  // namespace

std::string UniqueTmuxSocket(std::string_view prefix) {
  // The process id keeps tests in parallel processes apart, the counter those
  // run one after another in one process.
  static std::atomic<int> counter{0};
  // The clock digits make it unlikely that a later process given the same id repeats an earlier
  // name.
  return std::string(prefix) + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++) +
         "-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 100000);
}

void KillTmuxServer(const std::string& socket) {
  // Pid and socket path have to be asked for before the kill, while the server can still answer.
  // With no server the output holds no number, and pid stays 0.
  std::istringstream server(
      RunProcess({"tmux", "-L", socket, "display-message", "-p", "#{pid} #{socket_path}"}).output);
  pid_t pid = 0;
  std::string path;
  server >> pid >> path;
  RunProcess({"tmux", "-L", socket, "kill-server"});
  if (pid <= 0) return;  // it had already ended with its last pane
  // Generous: a loaded machine may take its time to end the panes' programs.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // kill-server can return before the server process has ended, so the process itself is watched.
  while (!ProcessGone(pid)) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the tmux server on " << socket << " did not end";
      return;
    }
    std::this_thread::sleep_for(10ms);
  }
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

// Needs at least the program's name in argv, which is looked up on PATH. Standard error is not
// captured but goes wherever the test's own goes. Throws if the program cannot be started; a
// failing program is reported through status instead.
ProcessResult RunProcess(const std::vector<std::string>& argv) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child performs these in the order added: the write end must become standard output before
  // both pipe descriptors are closed.
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  // With an empty standard input the program cannot wait for, or swallow, the test runner's input.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<char*> args;
  // The pointers lead into argv's strings, which must stay unchanged until the spawn; the list has
  // to end in a null pointer.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent holds the write end open, the read loop below would never see end of file.
  close(pipeFds[1]);
  ProcessResult result;
  if (spawned != 0) {
    close(pipeFds[0]);
    throw std::runtime_error("cannot start " + argv[0]);
  }
  char buffer[4096];
  // Output is drained before waitpid, because a child that fills the pipe blocks until someone
  // reads and would never exit.
  for (;;) {
    ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipeFds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Follows the shell's convention: exit code 3 gives 3, death by signal 9 gives 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

TmuxSession::TmuxSession(Options options) : TmuxSession({LUNKER_BINARY}, std::move(options)) {}

TmuxSession::TmuxSession(std::vector<std::string> command, Options options)
    : socket_(UniqueTmuxSocket("lunker")) {
  const std::string ctl = control_.str();
  std::string program;
  for (const std::string& part : command) program += " " + Quote(part);
  std::string env = "env";
  for (const std::string& variable : options.environment) {
    // "-TERM" becomes -u 'TERM' and "TERM=xterm" stays an assignment. env takes its options before
    // its assignments, so removals belong first in the list.
    env += variable.starts_with("-") ? " -u " + Quote(variable.substr(1)) : " " + Quote(variable);
  }
  // The program is started through a shell that records its pid and then
  // execs it, so signals reach the program itself. The outer shell survives a
  // Ctrl-C (its trap is not inherited) to record the status and the modes.
  const std::string script =
      "trap true INT; stty -a > " + Quote(ctl + "/stty-before.tmp") + " 2>&1; mv " +
      Quote(ctl + "/stty-before.tmp") + " " + Quote(ctl + "/stty-before") + "; printf '%s\\n' " +
      std::string(kShellBefore) + "; " + env + " sh -c 'echo $$ > \"$0/pid\"; exec \"$@\"' " +
      Quote(ctl) + program + "; status=$?; stty -a > " + Quote(ctl + "/stty.tmp") + " 2>&1; mv " +
      Quote(ctl + "/stty.tmp") + " " + Quote(ctl + "/stty") + "; echo $status > " +
      Quote(ctl + "/exit.tmp") + "; mv " + Quote(ctl + "/exit.tmp") + " " + Quote(ctl + "/exit") +
      "; printf '%s\\n' " + std::string(kShellAfter) + "; exec sleep 86400";
  std::string directory = options.directory.empty() ? std::filesystem::current_path().string()
                                                    : options.directory.string();
  unsetenv("TMUX");  // a test run inside tmux must still get a server of its own
  ProcessResult started =
      RunTmux({"new-session", "-d", "-s", "lunker", "-x", std::to_string(options.columns), "-y",
               std::to_string(options.rows), "-c", directory, "sh", "-c", script});
  if (started.status != 0) throw std::runtime_error("tmux did not start: " + started.output);
  // The window keeps the size asked for, whatever clients attach.
  RunTmux({"set-option", "-t", "lunker", "window-size", "manual"});
}

// The body runs before control_ is destroyed, so the server is killed before the directory its
// shell writes to is removed.
TmuxSession::~TmuxSession() { KillTmuxServer(socket_); }

ProcessResult TmuxSession::RunTmux(std::vector<std::string> arguments) const {
  // Reading /dev/null as the configuration keeps the user's own tmux settings from changing a
  // test.
  std::vector<std::string> argv = {"tmux", "-L", socket_, "-f", "/dev/null"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return RunProcess(argv);
}

std::vector<std::string> TmuxSession::Tmux(std::vector<std::string> arguments) const {
  std::vector<std::string> lines;
  std::istringstream in(RunTmux(std::move(arguments)).output);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void TmuxSession::Type(std::string_view text) {
  // With -l the text "Enter" arrives as five letters rather than a key, and -- lets text begin
  // with a dash.
  RunTmux({"send-keys", "-t", "lunker", "-l", "--", std::string(text)});
}

void TmuxSession::Press(std::string_view key) {
  RunTmux({"send-keys", "-t", "lunker", std::string(key)});
}

std::vector<std::string> TmuxSession::Lines() {
  auto lines = Tmux({"capture-pane", "-p", "-t", "lunker"});
  for (std::string& line : lines) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
  }
  return lines;
}

std::string TmuxSession::Screen(bool escapes) {
  std::vector<std::string> arguments = {"capture-pane", "-p", "-t", "lunker"};
  if (escapes) arguments.push_back("-e");
  return RunTmux(arguments).output;
}

// Looks at least once, even with a zero timeout. Rows are joined by newlines, so text that runs
// over two rows is not found as one phrase.
bool TmuxSession::WaitForText(std::string_view text, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (Screen().find(text) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
}

void TmuxSession::Resize(int columns, int rows) {
  RunTmux(
      {"resize-window", "-t", "lunker", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

// A missing file gives nullopt, which the waiting methods take as not yet written; an empty file
// gives an empty string.
std::optional<std::string> TmuxSession::ReadControl(const std::string& name) const {
  std::ifstream in(control_.path() / name);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::optional<std::string> TmuxSession::WaitForControl(const std::string& name,
                                                       std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (auto text = ReadControl(name)) return text;
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(10ms);
  }
}

pid_t TmuxSession::ProgramPid() {
  // The pid file is written before exec, and may be seen half-written.
  const auto deadline = std::chrono::steady_clock::now() + kWait;
  for (;;) {
    // The newline marks the number as complete: "12" might be the start of "1234\n" and is not
    // accepted. stol then stops at the newline.
    if (auto text = ReadControl("pid"); text && text->find('\n') != std::string::npos) {
      return static_cast<pid_t>(std::stol(*text));
    }
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("no program pid");
    std::this_thread::sleep_for(10ms);
  }
}

void TmuxSession::Signal(int signal) { kill(ProgramPid(), signal); }

std::optional<int> TmuxSession::WaitForExit(std::chrono::milliseconds timeout) {
  auto text = WaitForControl("exit", timeout);
  if (!text) return std::nullopt;
  return std::stoi(*text);
}

// Gives an empty string if the file has not appeared by the timeout, as SttyBeforeStart does.
std::string TmuxSession::SttyAfterExit(std::chrono::milliseconds timeout) {
  return WaitForControl("stty", timeout).value_or("");
}

std::string TmuxSession::SttyBeforeStart(std::chrono::milliseconds timeout) {
  return WaitForControl("stty-before", timeout).value_or("");
}

std::string TmuxSession::PaneFormat(std::string_view format) {
  std::string text = RunTmux({"display-message", "-p", "-t", "lunker", std::string(format)}).output;
  // tmux ends its answer with a newline, which would spoil a direct comparison with the expected
  // value.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

TmuxSession::Options In(const std::filesystem::path& dir) {
  TmuxSession::Options options;
  options.directory = dir;
  return options;
}

// Collects the characters between returns so that each stretch costs one tmux command: "ab\rc"
// sends "ab", Enter, "c". Each command finishes before the next starts, which keeps the order.
void Keys(TmuxSession& terminal, const std::string& text) {
  std::string run;
  for (char c : text) {
    if (c != '\r') {
      run += c;
      continue;
    }
    if (!run.empty()) terminal.Type(run);
    run.clear();
    terminal.Press("Enter");
  }
  if (!run.empty()) terminal.Type(run);
}

// Waits for each screen before going on, so the key is not sent ahead of its prompt. A failed
// ASSERT_TRUE returns from this function only; the calling test continues unless it checks for the
// failure.
void ToTheMenu(TmuxSession& terminal) {
  ASSERT_TRUE(terminal.WaitForText("Press any key to Continue...")) << terminal.Screen();
  terminal.Type("x");
  ASSERT_TRUE(terminal.WaitForText("1. Add Another Day's Fishin'")) << terminal.Screen();
}

}  // namespace lunker
