/*
 * Runs the terminal device against a pseudo-terminal and checks both directions: typed bytes go in
 * at the master side and come back as keys, while the device's output is collected by a reader
 * thread and searched or replayed into an emulator. Signals, resizes and hang-ups are produced by
 * the tests themselves, and several checks depend on measured time. The Pty must outlive the
 * device built on its slave side. Tests that change environment variables put them back at the
 * end, since the process shares them.
 */
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "base/system_error.h"
#include "platform/terminal_device.h"
#include "support/scripted_device.h"
#include "support/vterm_screen.h"

namespace lunker {
namespace {

using namespace std::chrono_literals;

// A pseudo-terminal whose far side is read by a thread, as a terminal would.
class Pty {
 public:
  // Opens the pair at 25 rows by 80 columns and saves the settings before a device can alter them,
  // so tests can compare against the original. The thread starts last, once the master descriptor
  // is valid.
  Pty() {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("pty");
    tcgetattr(slave_, &original);
    reader_ = std::thread([this] {
      char buffer[4096];
      for (;;) {
        pollfd fd{master_, POLLIN, 0};
        // The 20 ms timeout lets the thread notice stop_ even when nothing is written. stop_ is
        // looked at only after a poll without data, so output still waiting is drained first.
        if (poll(&fd, 1, 20) > 0) {
          ssize_t n = read(master_, buffer, sizeof buffer);
          if (n <= 0) return;
          std::lock_guard lock(mutex_);
          output_.append(buffer, static_cast<std::size_t>(n));
        } else if (stop_) {
          return;
        }
      }
    });
  }
  // The reader is joined before the master is closed, so it never polls a closed or reused
  // descriptor. After HangUp the thread is no longer joinable and master_ is -1, so both steps are
  // skipped.
  ~Pty() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (master_ >= 0) close(master_);
    close(slave_);
  }
  int slave() const { return slave_; }
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void Resize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &size);
    raise(SIGWINCH);  // we are not the pty's foreground group, so send it ourselves
  }
  void HangUp() {
    stop_ = true;
    reader_.join();
    close(master_);
    master_ = -1;
  }
  // Everything written so far, once the writer has been quiet for a moment.
  std::string Output() {
    // The wait spans several of the reader's 20 ms polls. The result is a copy of the whole output
    // since the start; nothing is consumed, so a second call returns the earlier bytes again.
    std::this_thread::sleep_for(60ms);
    std::lock_guard lock(mutex_);
    return output_;
  }
  termios Settings() const {
    termios now{};
    tcgetattr(slave_, &now);
    return now;
  }
  termios original{};

 private:
  int master_ = -1, slave_ = -1;
  // Declared before the members its thread uses, which works because the thread is started in the
  // constructor body, after all of them are built.
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string output_;
};

TEST(TerminalDevice, RefusesWhatIsNotATerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  try {
    TerminalDevice device(fds[0], fds[1]);
    ADD_FAILURE() << "no error";
  } catch (const SystemError& error) {
    EXPECT_EQ(error.file(), "terminal");
    EXPECT_NE(std::string(error.what()).find("not a terminal"), std::string::npos);
  }
  close(fds[0]);
  close(fds[1]);
}

TEST(TerminalDevice, RawWhileOpenAndExactlyRestoredAfter) {
  Pty pty;
  {
    TerminalDevice device(pty.slave(), pty.slave());
    const termios raw = pty.Settings();
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
    EXPECT_EQ(raw.c_oflag & OPOST, 0u);
    EXPECT_NE(raw.c_lflag & ISIG, 0u);  // Ctrl-C still ends the program
    // With the destructor at the end of this block, the device is asked to restore three times;
    // the output must still contain a single switch back.
    device.Restore();
    device.Restore();
  }
  const termios after = pty.Settings();
  EXPECT_EQ(after.c_lflag, pty.original.c_lflag);
  EXPECT_EQ(after.c_iflag, pty.original.c_iflag);
  EXPECT_EQ(after.c_oflag, pty.original.c_oflag);
  EXPECT_EQ(after.c_cflag, pty.original.c_cflag);
  // Built with an explicit length because control characters may be zero, which would otherwise
  // end the string early.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(after.c_cc), NCCS),
            std::string(reinterpret_cast<const char*>(pty.original.c_cc), NCCS));
  const std::string out = pty.Output();
  EXPECT_EQ(out.find("\x1b[?1049h"), 0u);
  // Restored once, though asked twice, and the main screen comes back last.
  const auto restore = out.find("\x1b[?1049l");
  ASSERT_NE(restore, std::string::npos);
  EXPECT_EQ(out.find("\x1b[?1049l", restore + 1), std::string::npos);
  EXPECT_NE(out.find("\x1b[?25h"), std::string::npos);
  // The last CAN byte marks where the restore output begins, so this looks for the attribute reset
  // after it and not for one sent while drawing.
  EXPECT_NE(out.find("\x1b[0m", out.rfind("\x18")), std::string::npos);
}

TEST(TerminalDevice, PresentsTheFrameThroughTheTerminal) {
  Pty pty;
  TerminalDevice device(pty.slave(), pty.slave());
  ScreenBuffer screen;
  const std::string text = "\xc9\xcd\xbb Lake \x18\x19";
  for (std::size_t i = 0; i < text.size(); ++i) {
    Cell& cell = screen.at(4, 10 + static_cast<int>(i));
    cell = {static_cast<std::uint8_t>(text[i]), 15, 1, i == 0};
  }
  device.Present(screen, {});
  device.Restore();
  // Replay the output without its restore, to see the alternate screen.
  VtermScreen alternate(25, 80);
  std::string out = pty.Output();
  // The text's own 0x18 does not disturb this search: it is sent as the UTF-8 arrow, not as a raw
  // control byte.
  alternate.Feed(out.substr(0, out.rfind('\x18')));
  // Column 10 is offset 9, after nine blanks. The length counts UTF-8 bytes: three box characters
  // take 9, " Lake " takes 6 and two arrows take 6, together 21.
  EXPECT_EQ(alternate.RowText(4).substr(9, 21), "╔═╗ Lake ↑↓");
  EXPECT_TRUE(alternate.At(4, 10).blink);
  EXPECT_EQ(alternate.At(4, 10).fg.index, 15);
  EXPECT_EQ(alternate.At(4, 10).bg.index, 4);  // PC blue is ANSI 4
}

TEST(TerminalDevice, KeysSplitAcrossReadsAndALoneEsc) {
  Pty pty;
  TerminalDevice device(pty.slave(), pty.slave());
  EXPECT_FALSE(device.PollKey());
  pty.Type("\x1b[");
  std::thread later([&pty] {
    std::this_thread::sleep_for(10ms);
    pty.Type("B");
  });
  // The final byte comes about 10 ms after the first two, within the time the device waits for a
  // sequence to go on, so the three bytes make one key.
  EXPECT_EQ(device.NextKey(), keys::kDown);
  later.join();

  pty.Type("\x1b");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(device.NextKey(), keys::kEsc);
  const auto waited = std::chrono::steady_clock::now() - start;
  // A lone ESC looks like the start of a sequence, so it can be reported only after a wait. The
  // lower bound shows that the wait took place, the upper one that it stays short.
  EXPECT_GE(waited, 20ms);
  EXPECT_LT(waited, 500ms);
}

TEST(TerminalDevice, PauseKeepsKeysQueued) {
  Pty pty;
  TerminalDevice device(pty.slave(), pty.slave());
  pty.Type("ab");
  const auto start = std::chrono::steady_clock::now();
  device.Pause(80ms);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 80ms);
  EXPECT_EQ(device.PollKey(), keys::Char('a'));
  EXPECT_EQ(device.NextKey(), keys::Char('b'));
}

TEST(TerminalDevice, PauseDoesNotRunOutUnderTheSizeNotice) {
  Pty pty;
  TerminalDevice device(pty.slave(), pty.slave());
  device.Present(ScreenBuffer{}, {});
  pty.Resize(20, 70);
  // The second resize also raises SIGWINCH, and raise signals the calling thread: here that is
  // this helper, not the thread inside Pause.
  std::thread later([&pty] {
    std::this_thread::sleep_for(300ms);
    pty.Resize(25, 80);
  });
  const auto start = std::chrono::steady_clock::now();
  device.Pause(200ms);
  const auto waited = std::chrono::steady_clock::now() - start;
  later.join();
  // 300 ms under the notice, then the whole pause in view.
  EXPECT_GE(waited, 480ms);
  EXPECT_LT(waited, 2000ms);
}

// Work marked interruptible is cut off by an ending signal at once, and one that
// came before it is acted on as it begins; either way the program ends by that
// signal, as its parent sees. The death tests run in a child.
TEST(TerminalDeviceDeathTest, AnEndingSignalCutsInterruptibleWorkShort) {
  // The exit with status 0 is reached only if the signal failed to end the process, and then
  // KilledBySignal does not match.
  EXPECT_EXIT(
      {
        Pty pty;
        TerminalDevice device(pty.slave(), pty.slave());
        InterruptibleWork work(device);
        raise(SIGTERM);
        std::_Exit(0);
      },
      testing::KilledBySignal(SIGTERM), "");
  // The text "held" on standard error proves that the process survived the raise, so it was the
  // start of the interruptible work that ended it.
  EXPECT_EXIT(
      {
        Pty pty;
        TerminalDevice device(pty.slave(), pty.slave());
        raise(SIGHUP);  // outside such work: held for the next key read
        std::fprintf(stderr, "held\n");
        InterruptibleWork work(device);
        std::_Exit(0);
      },
      testing::KilledBySignal(SIGHUP), "held");
  // Ctrl-C ends it by SIGINT itself too, so that a shell loop running it stops.
  EXPECT_EXIT(
      {
        Pty pty;
        TerminalDevice device(pty.slave(), pty.slave());
        InterruptibleWork work(device);
        raise(SIGINT);
        std::_Exit(0);
      },
      testing::KilledBySignal(SIGINT), "");
}

TEST(TerminalDevice, SmallTerminalShowsANoticeAndHoldsKeys) {
  Pty pty;
  TerminalDevice device(pty.slave(), pty.slave());
  ScreenBuffer screen;
  screen.at(1, 1).ch = 'Q';
  device.Present(screen, {});
  pty.Resize(20, 70);
  pty.Type("x");
  std::this_thread::sleep_for(20ms);
  // The byte has had time to arrive, yet no key is reported while the terminal is too small. It is
  // kept, and NextKey returns it after the terminal has grown again.
  EXPECT_FALSE(device.PollKey());
  EXPECT_NE(pty.Output().find("at least 80 x 25 (it is 70 x 20)"), std::string::npos);

  pty.Resize(25, 80);
  EXPECT_EQ(device.NextKey(), keys::Char('x'));
  device.Restore();
  const std::string out = pty.Output();
  VtermScreen term(25, 80);
  term.Feed(out.substr(0, out.rfind('\x18')));
  // There is no second Present after the notice, so the "Q " at the top left shows that the device
  // painted its last frame again by itself.
  EXPECT_EQ(term.RowText(1).substr(0, 2), "Q ");
}

TEST(TerminalDevice, HangUpEndsTheKeyboard) {
  Pty pty;
  TerminalDevice device(pty.slave(), pty.slave());
  pty.HangUp();
  // An empty result tells the caller that no more keys will come, where an open terminal would
  // keep it waiting.
  EXPECT_EQ(device.NextKey(), std::nullopt);
  device.Present(ScreenBuffer{}, {});  // writing to a closed terminal is no error
}

TEST(TerminalDevice, ToneSetsTheLinuxConsoleBellAndPutsItsDefaultsBack) {
  const char* savedTerm = getenv("TERM");
  // Copied because setenv may invalidate the text getenv points to. Afterwards savedTerm serves
  // only to tell whether the variable was set at all.
  const std::string term = savedTerm ? savedTerm : "";
  for (const char* name : {"linux", "xterm-256color"}) {
    setenv("TERM", name, 1);
    Pty pty;
    {
      TerminalDevice device(pty.slave(), pty.slave());
      device.Beep();
      device.Tone(1830, 55);
    }
    const std::string out = pty.Output();
    const std::string sounds = out.substr(0, out.rfind('\x18'));
    if (std::string(name) == "linux") {
      // No number restores the console's own defaults, whatever they are.
      EXPECT_NE(sounds.find("\a\x1b[10;1830]\x1b[11;55]\a\x1b[10]\x1b[11]"), std::string::npos)
          << sounds;
    } else {
      EXPECT_NE(sounds.find("\a\a"), std::string::npos) << name;
      EXPECT_EQ(sounds.find("\x1b[10;"), std::string::npos) << name;
    }
  }
  savedTerm ? setenv("TERM", term.c_str(), 1) : unsetenv("TERM");
}

TEST(TerminalDevice, ColourDisplayFromTheEnvironment) {
  struct Case {
    const char* term;
    const char* noColour;
    bool colour;
  };
  // An empty NO_COLOR counts as unset, so "linux" keeps its colour, while "1" turns it off for
  // "xterm". One device serves all the cases, so ColourDisplay must follow the environment as it
  // is at each call.
  const Case cases[] = {
      {"xterm-256color", nullptr, true}, {"linux", "", true},      {"xterm", "1", false},
      {nullptr, nullptr, false},         {"dumb", nullptr, false}, {"vt100-mono", nullptr, false},
      {"xterm-m", nullptr, false}};
  const char* savedTerm = getenv("TERM");
  const std::string term = savedTerm ? savedTerm : "";
  const char* savedNoColour = getenv("NO_COLOR");
  const std::string noColour = savedNoColour ? savedNoColour : "";
  Pty pty;
  TerminalDevice device(pty.slave(), pty.slave());
  for (const Case& c : cases) {
    c.term ? setenv("TERM", c.term, 1) : unsetenv("TERM");
    c.noColour ? setenv("NO_COLOR", c.noColour, 1) : unsetenv("NO_COLOR");
    EXPECT_EQ(device.ColourDisplay(), c.colour) << (c.term ? c.term : "(unset)");
  }
  savedTerm ? setenv("TERM", term.c_str(), 1) : unsetenv("TERM");
  savedNoColour ? setenv("NO_COLOR", noColour.c_str(), 1) : unsetenv("NO_COLOR");
}

// The locale's name settles UTF-8 where it names the C locale or a codeset;
// where the C library has the locale, it agrees with the name.
TEST(TerminalDevice, Utf8FromTheLocalesName) {
  struct Case {
    const char* name;
    std::optional<bool> utf8;
  };
  // No value means that the name alone does not decide. That holds for a path, an empty codeset as
  // in "en_US.", a missing language as in ".UTF-8", and a modifier that merely reads "utf8".
  const Case cases[] = {
      {"", false},
      {"C", false},
      {"POSIX", false},
      {"C.UTF-8", true},
      {"C.utf8", true},
      {"en_US.UTF-8", true},
      {"de_DE.utf-8@euro", true},
      {"fr_FR.ISO-8859-1", false},
      {"ja_JP.eucJP", false},
      {"de_DE@euro", std::nullopt},
      {"en_US", std::nullopt},
      {"german", std::nullopt},
      {"/usr/lib/locale/C.utf8", std::nullopt},
      {"en_US.", std::nullopt},
      {".UTF-8", std::nullopt},
      {"xx_XX.ISO-8859-1@utf8", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LocaleNameSaysUtf8(c.name), c.utf8) << c.name;
    // Undecided names leave nothing to compare, and newlocale takes an empty name from the
    // environment, so its answer would vary with the machine.
    if (!c.utf8 || *c.name == '\0') continue;
    // newlocale returns null for a locale that is not installed; then the check of the name above
    // stands alone.
    if (locale_t locale = newlocale(LC_CTYPE_MASK, c.name, static_cast<locale_t>(0))) {
      EXPECT_EQ(std::string(nl_langinfo_l(CODESET, locale)) == "UTF-8", *c.utf8) << c.name;
      freelocale(locale);
    }
  }
}

}  // namespace
}  // namespace lunker
