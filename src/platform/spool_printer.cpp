#include "platform/spool_printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

extern char** environ;

namespace lunker {

namespace {

using Clock = std::chrono::steady_clock;

// The most of a child's output that is kept: enough for lpstat's answer and
// for the first line of lp's complaint.
constexpr std::size_t kKeptOutput = 4096;

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Fd() { Close(); }
  int get() const { return fd_; }
  bool open() const { return fd_ >= 0; }
  // Returns close's own result, which for a file may carry a late write error.
  int Close() {
    const int result = fd_ >= 0 ? ::close(fd_) : 0;
    fd_ = -1;
    return result;
  }

 private:
  int fd_ = -1;
};

// A pipe whose two ends close on exec; the child gets copies through dup2.
bool MakePipe(Fd& readEnd, Fd& writeEnd) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  readEnd = Fd(ends[0]);
  writeEnd = Fd(ends[1]);
  return true;
}

// Writing to a pipe whose reader has gone must give EPIPE, not end the
// program; the previous handling is put back afterwards.
class IgnoreSigpipe {
 public:
  IgnoreSigpipe() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &previous_);
  }
  ~IgnoreSigpipe() { ::sigaction(SIGPIPE, &previous_, nullptr); }
  IgnoreSigpipe(const IgnoreSigpipe&) = delete;
  IgnoreSigpipe& operator=(const IgnoreSigpipe&) = delete;

 private:
  struct sigaction previous_ {};
};

struct ChildRun {
  enum class Outcome { Exited, Signalled, NotFound, NotStarted, TimedOut };
  Outcome outcome = Outcome::NotStarted;
  int code = 0;             // exit status, signal number or errno
  bool inputTaken = false;  // every byte of the input reached the child
  std::string output;       // its standard output or its standard error
};

enum class Capture { StandardOutput, StandardError };

// Whether any PATH directory holds an entry of this name. posix_spawnp answers
// EACCES when one directory on PATH may not be searched, even if the program is
// in none of them; as for a shell, that is "not found".
bool OnPath(const std::string& name) {
  const char* variable = std::getenv("PATH");
  std::string_view rest = variable != nullptr ? variable : "/bin:/usr/bin";
  for (;;) {
    const std::size_t colon = rest.find(':');
    const std::string_view directory = rest.substr(0, colon);
    const std::string candidate =
        (directory.empty() ? std::string(".") : std::string(directory)) + "/" + name;
    if (::access(candidate.c_str(), F_OK) == 0) return true;
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

// Runs a program found on PATH with fixed arguments and no shell: input on its
// standard input, one of its output streams kept, the other sent to
// /dev/null, so nothing reaches the terminal. It runs in a process group of
// its own, which is killed whole when it does not finish within bound.
// How the child starts: the pipe ends on its standard input and on the kept
// output stream, the other stream on /dev/null, nothing else of ours open, no
// signal blocked or ignored, a process group of its own.
class SpawnSettings {
 public:
  SpawnSettings(int input, int output, Capture capture) {
    posix_spawn_file_actions_init(&actions_);
    posix_spawn_file_actions_adddup2(&actions_, input, STDIN_FILENO);
    const int kept = capture == Capture::StandardOutput ? STDOUT_FILENO : STDERR_FILENO;
    const int dropped = capture == Capture::StandardOutput ? STDERR_FILENO : STDOUT_FILENO;
    posix_spawn_file_actions_adddup2(&actions_, output, kept);
    posix_spawn_file_actions_addopen(&actions_, dropped, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // The log's files and the terminal stay ours alone.
    posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
#endif
    posix_spawnattr_init(&attributes_);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes_, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGPIPE, SIGINT, SIGQUIT, SIGHUP, SIGTERM}) sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes_, &defaults);
    posix_spawnattr_setpgroup(&attributes_, 0);
    posix_spawnattr_setflags(
        &attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  }
  ~SpawnSettings() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attributes() const { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

// Ours, with each of extra (NAME=value) in place of the variable it names.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> environment(extra);
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    bool replaced = false;
    for (const std::string& variable : extra) {
      const std::string_view name = std::string_view(variable).substr(0, variable.find('=') + 1);
      if (text.substr(0, name.size()) == name) replaced = true;
    }
    if (!replaced) environment.emplace_back(text);
  }
  return environment;
}

// The pointers exec wants, to strings that outlive them.
std::vector<char*> NullEnded(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

int Remaining(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<long long>(0, left.count()));
}

// Feeds input to the child and keeps what it says, until both pipes close or
// the deadline passes; false when it passed.
bool Exchange(Fd& inWrite, Fd& outRead, std::string_view input, Clock::time_point deadline,
              ChildRun& run) {
  ::fcntl(inWrite.get(), F_SETFL, O_NONBLOCK);
  ::fcntl(outRead.get(), F_SETFL, O_NONBLOCK);
  std::size_t written = 0;
  if (input.empty()) inWrite.Close();
  bool inTime = true;
  while (inWrite.open() || outRead.open()) {
    const int wait = Remaining(deadline);
    if (wait == 0) {
      inTime = false;
      break;
    }
    pollfd fds[2] = {{inWrite.get(), POLLOUT, 0}, {outRead.get(), POLLIN, 0}};
    if (::poll(fds, 2, wait) < 0) {
      if (errno == EINTR) continue;
      inTime = false;
      break;
    }
    if (inWrite.open() && fds[0].revents != 0) {
      const ssize_t n = ::write(inWrite.get(), input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      // A reader that has gone (EPIPE) is told by its exit status.
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) {
        inWrite.Close();
      }
    }
    if (outRead.open() && fds[1].revents != 0) {
      char buffer[4096];
      const ssize_t n = ::read(outRead.get(), buffer, sizeof buffer);
      if (n > 0) {
        const std::size_t room = kKeptOutput - std::min(kKeptOutput, run.output.size());
        run.output.append(buffer, std::min(room, static_cast<std::size_t>(n)));
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        outRead.Close();
      }
    }
  }
  run.inputTaken = written == input.size();
  return inTime;
}

// Waits for the child's end until the deadline; past it (or when the exchange
// ran out of time) its whole process group is killed.
void Reap(pid_t pid, bool inTime, Clock::time_point deadline, ChildRun& run) {
  int status = 0;
  for (;;) {
    const pid_t done = inTime ? ::waitpid(pid, &status, WNOHANG) : 0;
    if (done == pid) break;
    if (done < 0 && errno == EINTR) continue;
    if (!inTime || done < 0 || Remaining(deadline) == 0) {
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      run.outcome = ChildRun::Outcome::TimedOut;
      return;
    }
    ::poll(nullptr, 0, std::min(Remaining(deadline), 10));
  }
  if (WIFEXITED(status)) {
    run.outcome = ChildRun::Outcome::Exited;
    run.code = WEXITSTATUS(status);
  } else {
    run.outcome = ChildRun::Outcome::Signalled;
    run.code = WTERMSIG(status);
  }
}

ChildRun RunChild(const std::vector<std::string>& args, std::string_view input, Capture capture,
                  const std::vector<std::string>& extraEnvironment,
                  std::chrono::milliseconds bound) {
  ChildRun run;
  IgnoreSigpipe sigpipe;

  Fd inRead, inWrite, outRead, outWrite;
  if (!MakePipe(inRead, inWrite) || !MakePipe(outRead, outWrite)) {
    run.code = errno;
    return run;
  }
  std::vector<std::string> environment = ChildEnvironment(extraEnvironment);
  std::vector<std::string> argStore(args);
  const std::vector<char*> envp = NullEnded(environment);
  const std::vector<char*> argv = NullEnded(argStore);

  pid_t pid = 0;
  int spawned = 0;
  {
    const SpawnSettings settings(inRead.get(), outWrite.get(), capture);
    spawned = posix_spawnp(&pid, argv[0], settings.actions(), settings.attributes(), argv.data(),
                           envp.data());
  }
  inRead.Close();
  outWrite.Close();
  if (spawned != 0) {
    const bool notFound = spawned == ENOENT || (spawned == EACCES && !OnPath(args[0]));
    run.outcome = notFound ? ChildRun::Outcome::NotFound : ChildRun::Outcome::NotStarted;
    run.code = spawned;
    return run;
  }

  const Clock::time_point deadline = Clock::now() + bound;
  const bool inTime = Exchange(inWrite, outRead, input, deadline, run);
  Reap(pid, inTime, deadline, run);
  return run;
}

std::string BoundText(std::chrono::milliseconds bound) {
  if (bound.count() % 1000 == 0) return std::to_string(bound.count() / 1000) + " s";
  return std::to_string(bound.count()) + " ms";
}

// The first non-empty line of a program's complaint, in characters the
// screen shows as they are.
std::string FirstLine(std::string_view text) {
  std::string line;
  for (char c : text) {
    if (c == '\n' || c == '\r') {
      if (!line.empty()) break;
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    line += byte >= 32 && byte <= 125 ? c : '?';
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

std::string_view Variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

struct Destination {
  bool exists = false;
  std::optional<std::string> failure;
};

// Asked of the print system itself: lp's own variables first, then its
// default. No lpstat on the machine means no print system to send to.
Destination DefaultDestination(std::chrono::milliseconds bound) {
  if (!Variable("LPDEST").empty() || !Variable("PRINTER").empty()) return {true, std::nullopt};
  // lpstat's answer is read in its untranslated form.
  const ChildRun run = RunChild({"lpstat", "-d"}, {}, Capture::StandardOutput, {"LC_ALL=C"}, bound);
  switch (run.outcome) {
    case ChildRun::Outcome::NotFound:
      return {};
    case ChildRun::Outcome::TimedOut:
      return {false, "lpstat did not answer within " + BoundText(bound)};
    case ChildRun::Outcome::NotStarted:
      return {false, std::string("could not start lpstat: ") + std::strerror(run.code)};
    default:
      break;
  }
  constexpr std::string_view kDefault = "system default destination: ";
  std::string_view rest(run.output);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.substr(0, kDefault.size()) == kDefault &&
        line.find_first_not_of(" \t\r", kDefault.size()) != std::string_view::npos) {
      return {true, std::nullopt};
    }
  }
  return {};
}

std::optional<std::string> SendToLp(std::string_view bytes, std::chrono::milliseconds bound) {
  // -s: lp's "request id" line has nowhere to go on a full screen.
  const ChildRun run = RunChild({"lp", "-s"}, bytes, Capture::StandardError, {}, bound);
  switch (run.outcome) {
    case ChildRun::Outcome::NotFound:
      return "the print command lp was not found";
    case ChildRun::Outcome::NotStarted:
      return std::string("could not start lp: ") + std::strerror(run.code);
    case ChildRun::Outcome::TimedOut:
      return "lp did not answer within " + BoundText(bound);
    case ChildRun::Outcome::Signalled:
      return "lp was ended by signal " + std::to_string(run.code);
    case ChildRun::Outcome::Exited:
      break;
  }
  if (run.code != 0) {
    const std::string complaint = FirstLine(run.output);
    if (!complaint.empty()) return complaint;
    return "lp ended with exit status " + std::to_string(run.code);
  }
  if (!run.inputTaken) return "lp stopped before reading the whole report";
  return std::nullopt;
}

}  // namespace

SpoolPrinter::SpoolPrinter(std::string printFile, std::chrono::milliseconds bound)
    : bound_(bound), printFile_(std::move(printFile)) {}

std::optional<std::string> SpoolPrinter::Print(std::string_view bytes) {
  const Destination destination = DefaultDestination(bound_);
  if (destination.failure) return destination.failure;
  if (destination.exists) return SendToLp(bytes, bound_);
  return AppendToPrintFile(bytes);
}

std::optional<std::string> SpoolPrinter::AppendToPrintFile(std::string_view bytes) const {
  const auto failed = [this](int error) { return printFile_ + ": " + std::strerror(error); };
  // Non-blocking so that a FIFO in its place cannot hang the program.
  Fd fd(::open(printFile_.c_str(),
               O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644));
  if (!fd.open()) {
    const int error = errno;
    // ELOOP is how O_NOFOLLOW refuses a link: say that, not "too many levels".
    struct stat link {};
    if (error == ELOOP && ::lstat(printFile_.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      return printFile_ + " is a symbolic link and is not followed";
    }
    return failed(error);
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return failed(errno);
  if (!S_ISREG(info.st_mode)) return printFile_ + ": not a regular file";
  ::fcntl(fd.get(), F_SETFL, O_APPEND);

  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd.get(), bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : ENOSPC;
      // A half report would run into the next one: take it back.
      [[maybe_unused]] const int ignored = ::ftruncate(fd.get(), info.st_size);
      return failed(error);
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd.get()) != 0 || fd.Close() != 0) return failed(errno);
  return std::nullopt;
}

}  // namespace lunker
