#include "platform/terminal_device.h"

#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "base/system_error.h"

namespace lunker {

namespace {

// What the signal handlers need, prepared before they are installed, so that
// they only call async-signal-safe functions on plain data.
volatile sig_atomic_t gActive = 0;
volatile sig_atomic_t gShown = 0;          // raw mode and the alternate screen are on
volatile sig_atomic_t gWaiting = 0;        // blocked for input: safe to end at once
volatile sig_atomic_t gInterruptible = 0;  // work that keeps nothing: safe to end at once
volatile sig_atomic_t gPendingEnd = 0;
volatile sig_atomic_t gPendingStop = 0;
volatile sig_atomic_t gResized = 0;
volatile sig_atomic_t gContinued = 0;
int gIn = -1, gOut = -1;
int gWakeRead = -1, gWakeWrite = -1;
termios gOriginal{}, gRaw{};
char gRestore[96];
std::size_t gRestoreLength = 0;
char gEnter[32];
std::size_t gEnterLength = 0;

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
constexpr int kAllSignals[] = {SIGTERM, SIGHUP, SIGINT,  SIGSEGV, SIGABRT,
                               SIGBUS,  SIGFPE, SIGTSTP, SIGCONT, SIGWINCH};
struct sigaction gPrevious[NSIG];
std::terminate_handler gPreviousTerminate = nullptr;

void WriteRaw(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

// At the end TCSAFLUSH, so that keys typed ahead do not spill into the shell;
// before a stop TCSADRAIN, so that they are still there when the program is back.
void RestoreNow(int when = TCSAFLUSH) {
  if (!gActive || !gShown) return;
  gShown = 0;
  WriteRaw(gOut, gRestore, gRestoreLength);
  tcsetattr(gIn, when, &gOriginal);
}

void EnterNow() {
  tcsetattr(gIn, TCSADRAIN, &gRaw);
  WriteRaw(gOut, gEnter, gEnterLength);
  gShown = 1;
}

// Not our controlling terminal at all (-1): nobody else draws on it.
bool ForegroundNow() {
  const pid_t group = tcgetpgrp(gIn);
  return group < 0 || group == getpgrp();
}

// Ends by the signal itself, with its default action, so that the parent (a
// shell loop, a script) sees that the user asked to stop, not a plain exit.
[[noreturn]] void EndNow(int signal) {
  RestoreNow();
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  // A handler runs with every signal held; the raised one must get through.
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  _exit(128 + signal);
}

void Wake() {
  const int saved = errno;
  const char byte = 0;
  [[maybe_unused]] ssize_t ignored = write(gWakeWrite, &byte, 1);
  errno = saved;
}

void OnEnd(int signal) {
  if (gWaiting || gInterruptible || gPendingEnd) EndNow(signal);
  gPendingEnd = signal;
  Wake();
}

// The terminal first, so that whatever reports the crash is seen on the shell's screen.
void OnCrash(int signal) {
  RestoreNow();
  gActive = 0;
  // The previous action (the default, or a sanitizer's report) takes over when
  // the handler returns.
  sigaction(signal, &gPrevious[signal], nullptr);
  raise(signal);
}

[[noreturn]] void OnTerminate() {
  RestoreNow();
  // The default handler names the exception, on the main screen now, and aborts.
  if (gPreviousTerminate != nullptr) gPreviousTerminate();
  std::abort();
}

void StopNow() {
  RestoreNow(TCSADRAIN);
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &stop, &ours);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, SIGTSTP);
  sigset_t before;
  sigprocmask(SIG_UNBLOCK, &unblock, &before);
  raise(SIGTSTP);  // stops here until continued
  sigprocmask(SIG_SETMASK, &before, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
  // Running again: continued, or never stopped because no job-control shell is
  // there to continue us (the kernel drops the stop). Either way the terminal is
  // ours again, unless bg sent us on behind the shell.
  if (gActive && !gShown && ForegroundNow()) EnterNow();
  gContinued = 1;
  Wake();
}

void OnStop(int) {
  if (!gWaiting) {
    gPendingStop = 1;
    Wake();
    return;
  }
  StopNow();
}

void OnContinue(int) {
  const int saved = errno;
  if (gActive && !gShown && ForegroundNow()) EnterNow();
  gContinued = 1;
  Wake();
  errno = saved;
}

void OnResize(int) {
  gResized = 1;
  Wake();
}

void RestoreAtExit() { RestoreNow(); }

void Install(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigfillset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, &gPrevious[signal]);
}

void Append(char* buffer, std::size_t capacity, std::size_t& length, std::string_view text) {
  const std::size_t n = std::min(text.size(), capacity - length);
  std::memcpy(buffer + length, text.data(), n);
  length += n;
}

bool EnvironmentIs(const char* name, std::initializer_list<std::string_view> values) {
  const char* value = std::getenv(name);
  if (value == nullptr) return false;
  return std::find(values.begin(), values.end(), std::string_view(value)) != values.end();
}

// Whether "utf-8" or "utf8", in any case, is anywhere in text.
bool NameSaysUtf8(std::string_view text) {
  for (std::size_t k = 0; k < text.size(); ++k) {
    const std::string_view rest = text.substr(k);
    for (const std::string_view form : {std::string_view("utf-8"), std::string_view("utf8")}) {
      if (rest.size() >= form.size() && strncasecmp(rest.data(), form.data(), form.size()) == 0)
        return true;
    }
  }
  return false;
}

// Whether the terminal sends UTF-8, as the user's locale says (LC_ALL, LC_CTYPE,
// LANG), without changing the program's own locale. A locale named but not
// installed is judged by its name, as terminal multiplexers do.
bool LocaleSendsUtf8() {
  const char* name = nullptr;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      name = value;
      break;
    }
  }
  // Most names settle it without reading the locale's files.
  if (const std::optional<bool> settled = LocaleNameSaysUtf8(name ? name : "")) return *settled;
  if (locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0))) {
    const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
    freelocale(locale);
    return utf8;
  }
  return name != nullptr && NameSaysUtf8(name);
}

}  // namespace

std::optional<bool> LocaleNameSaysUtf8(std::string_view name) {
  // The C locale (also what no name at all means) has ASCII for its characters.
  if (name.empty() || name == "C" || name == "POSIX") return false;
  // language[_territory].codeset[@modifier]; other forms (a path, no codeset)
  // only the locale itself can answer.
  if (name.find('/') != std::string_view::npos) return std::nullopt;
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  const std::string_view codeset = name.substr(dot + 1, name.find('@', dot) - (dot + 1));
  // Compared as the C library compares codesets: letters and digits, any case.
  std::string normal;
  for (const char c : codeset) {
    if (std::isalnum(static_cast<unsigned char>(c)))
      normal += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (normal.empty()) return std::nullopt;
  if (normal == "utf8") return true;
  // Another codeset, unless the rest of the name says UTF-8 too: a locale
  // that is not installed is judged by its whole name.
  if (NameSaysUtf8(name)) return std::nullopt;
  return false;
}

void TerminalDevice::RequireTerminal(int inputFd, int outputFd) {
  if (!isatty(inputFd)) throw SystemError("terminal", "standard input is not a terminal");
  if (!isatty(outputFd)) throw SystemError("terminal", "standard output is not a terminal");
}

TerminalDevice::TerminalDevice(int inputFd, int outputFd) : in_(inputFd), out_(outputFd) {
  RequireTerminal(in_, out_);
  if (gActive) throw SystemError("terminal", "already in use by this program");
  if (tcgetattr(in_, &original_) != 0) throw SystemError("terminal", errno, "read its settings");

  linuxConsole_ = EnvironmentIs("TERM", {"linux"});
  decoder_ = KeyDecoder(LocaleSendsUtf8());
  renderer_ = Renderer({EnvironmentIs("COLORTERM", {"truecolor", "24bit"}), !linuxConsole_});

  termios raw = original_;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // ISIG stays: Ctrl-C ends the program and Ctrl-Z suspends it, both through
  // the handlers below. Ctrl-\ would dump core without restoring, so it is off.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;

  int wake[2];
  if (pipe(wake) != 0) throw SystemError("terminal", errno, "create its signal pipe");
  for (int fd : wake) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }

  // CAN first: it cuts off any sequence a signal interrupted.
  gRestoreLength = 0;
  Append(gRestore, sizeof gRestore, gRestoreLength, "\x18\x1b[0m\x1b[?25h");
  if (!linuxConsole_) Append(gRestore, sizeof gRestore, gRestoreLength, "\x1b[0 q");
  Append(gRestore, sizeof gRestore, gRestoreLength, "\x1b[?1049l");
  // The Linux console has no alternate screen: leave it blank instead.
  if (linuxConsole_) Append(gRestore, sizeof gRestore, gRestoreLength, "\x1b[H\x1b[2J");
  gEnterLength = 0;
  Append(gEnter, sizeof gEnter, gEnterLength, "\x1b[?1049h\x1b[?25l");

  gIn = in_;
  gOut = out_;
  gOriginal = original_;
  gRaw = raw;
  gWakeRead = wake[0];
  gWakeWrite = wake[1];
  gWaiting = 0;
  gInterruptible = 0;
  gPendingEnd = 0;
  gPendingStop = 0;
  gResized = 0;
  gContinued = 0;

  if (tcsetattr(in_, TCSAFLUSH, &raw) != 0) {
    const int error = errno;
    close(wake[0]);
    close(wake[1]);
    throw SystemError("terminal", error, "switch to raw mode");
  }
  gActive = 1;
  gShown = 1;
  static bool atExitRegistered = false;
  if (!atExitRegistered) {
    std::atexit(RestoreAtExit);
    atExitRegistered = true;
  }
  for (int signal : kEndSignals) Install(signal, OnEnd);
  for (int signal : kCrashSignals) Install(signal, OnCrash);
  Install(SIGTSTP, OnStop);
  Install(SIGCONT, OnContinue);
  Install(SIGWINCH, OnResize);
  gPreviousTerminate = std::set_terminate(OnTerminate);

  Write(std::string_view(gEnter, gEnterLength));
  UpdateSize();
}

TerminalDevice::~TerminalDevice() { Restore(); }

void TerminalDevice::Restore() {
  if (restored_) return;
  restored_ = true;
  RestoreNow();
  gActive = 0;
  for (int signal : kAllSignals) sigaction(signal, &gPrevious[signal], nullptr);
  std::set_terminate(gPreviousTerminate);
  close(gWakeRead);
  close(gWakeWrite);
  gWakeRead = gWakeWrite = -1;
}

void TerminalDevice::Write(std::string_view bytes) {
  if (outputLost_ || restored_) return;
  while (!bytes.empty()) {
    ssize_t n = write(out_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd fd{out_, POLLOUT, 0};
      poll(&fd, 1, 100);
      continue;
    }
    if (n <= 0) {
      // The terminal is gone (hung up): the next key read reports it.
      outputLost_ = true;
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool TerminalDevice::Foreground() const { return ForegroundNow(); }

void TerminalDevice::UpdateSize() {
  // Continued with bg: the shell owns the screen; repaint in full once back in front.
  if (!Foreground()) {
    renderer_.Invalidate();
    return;
  }
  winsize size{};
  int rows = kScreenRows, columns = kScreenColumns;
  if (ioctl(out_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows = size.ws_row;
    columns = size.ws_col;
  }
  tooSmall_ = rows < kScreenRows || columns < kScreenColumns;
  if (tooSmall_) {
    Write(renderer_.TooSmallNotice(rows, columns));
  } else {
    renderer_.Invalidate();
    Redraw();
  }
}

void TerminalDevice::Redraw() {
  if (!haveFrame_ || tooSmall_) return;
  if (!Foreground()) {
    renderer_.Invalidate();
    return;
  }
  Write(renderer_.Render(frame_, cursor_));
}

void TerminalDevice::ServiceSignals(bool mayEnd) {
  char drain[64];
  while (read(gWakeRead, drain, sizeof drain) > 0) {
  }
  if (mayEnd && gPendingEnd) EndNow(gPendingEnd);
  if (mayEnd && gPendingStop) {
    gPendingStop = 0;
    StopNow();
  }
  if (gContinued) {
    gContinued = 0;
    UpdateSize();  // the size may have changed while stopped; repaints in full
  }
  if (gResized) {
    gResized = 0;
    UpdateSize();
  }
}

void TerminalDevice::Present(const ScreenBuffer& cells, const CursorState& cursor) {
  frame_ = cells;
  cursor_ = cursor;
  haveFrame_ = true;
  ServiceSignals(false);
  Redraw();
}

void TerminalDevice::ReadInput() {
  // What poll reported may be gone: a stop in between gave the terminal to the
  // shell, which may have read it. A blocking read would then wait for a key
  // before the repaint and any signal were seen to.
  pollfd fd{in_, POLLIN, 0};
  if (poll(&fd, 1, 0) <= 0 || !(fd.revents & POLLIN)) {
    if (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) inputClosed_ = true;
    return;
  }
  char buffer[512];
  ssize_t n = read(in_, buffer, sizeof buffer);
  if (n > 0) {
    decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    lastByte_ = std::chrono::steady_clock::now();
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    inputClosed_ = true;
  }
}

void TerminalDevice::Wait(int timeoutMs) {
  // Sent on with bg: stop at once, as terminal programs do, rather than stop later
  // inside a read that fg cannot wake. fg continues us, and SIGCONT repaints.
  if (!Foreground()) raise(SIGTTIN);
  pollfd fds[2] = {{gWakeRead, POLLIN, 0}, {in_, POLLIN, 0}};
  const nfds_t count = inputClosed_ ? 1 : 2;
  gWaiting = 1;
  // A signal noted just before we got here must not wait for the next one.
  if (gPendingEnd) ServiceSignals(true);
  const int ready = poll(fds, count, timeoutMs);
  gWaiting = 0;
  if (ready <= 0 || count < 2) return;
  if (fds[1].revents & POLLIN) {
    ReadInput();
  } else if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    inputClosed_ = true;
  }
}

void TerminalDevice::ExpireEscape() {
  if (!decoder_.Incomplete()) return;
  if (inputClosed_ || std::chrono::steady_clock::now() - lastByte_ >= kEscTimeout) {
    decoder_.Expire();
  }
}

std::optional<KeyPress> TerminalDevice::NextKey() {
  for (;;) {
    ServiceSignals(true);
    ExpireEscape();
    if (!tooSmall_) {
      if (auto key = decoder_.Next()) return key;
    }
    if (inputClosed_) return std::nullopt;
    int timeout = -1;
    if (decoder_.Incomplete()) {
      const auto left = kEscTimeout - (std::chrono::steady_clock::now() - lastByte_);
      timeout = static_cast<int>(
          std::max<long long>(1, std::chrono::ceil<std::chrono::milliseconds>(left).count()));
    }
    Wait(timeout);
  }
}

std::optional<KeyPress> TerminalDevice::PollKey() {
  ServiceSignals(true);
  if (tooSmall_) return std::nullopt;
  if (auto key = decoder_.Next()) return key;
  if (!inputClosed_) Wait(0);
  ExpireEscape();
  return decoder_.Next();
}

void TerminalDevice::Pause(std::chrono::milliseconds length) {
  // A pause is there to be seen: time under the size notice does not count
  // (unless the keyboard is gone, and with it anyone to make the window larger).
  std::chrono::steady_clock::duration left = length;
  for (;;) {
    ServiceSignals(true);
    if (tooSmall_ && !inputClosed_) {
      Wait(-1);  // until the resize that ends the notice
      continue;
    }
    if (left <= std::chrono::steady_clock::duration::zero()) return;
    const auto start = std::chrono::steady_clock::now();
    Wait(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
    left -= std::chrono::steady_clock::now() - start;
  }
}

void TerminalDevice::BeginInterruptible() {
  gInterruptible = 1;
  if (gPendingEnd) EndNow(gPendingEnd);
}

void TerminalDevice::EndInterruptible() { gInterruptible = 0; }

void TerminalDevice::Beep() { Write("\a"); }

void TerminalDevice::Tone(int hertz, int milliseconds) {
  if (!linuxConsole_) {
    Write("\a");
    return;
  }
  // The Linux console sets the bell's pitch and length, then is put back to its
  // defaults (the forms without a number) so that other programs' bells sound as before.
  const std::string tone = "\x1b[10;" + std::to_string(std::clamp(hertz, 21, 32767)) + "]\x1b[11;" +
                           std::to_string(std::clamp(milliseconds, 1, 1999)) +
                           "]\a\x1b[10]\x1b[11]";
  Write(tone);
}

bool TerminalDevice::ColourDisplay() {
  const char* noColour = std::getenv("NO_COLOR");
  if (noColour != nullptr && *noColour != '\0') return false;
  const char* term = std::getenv("TERM");
  if (term == nullptr) return false;
  const std::string_view name(term);
  if (name.empty() || name == "dumb") return false;
  if (name.ends_with("-m") || name.ends_with("-mono")) return false;
  return true;
}

}  // namespace lunker
