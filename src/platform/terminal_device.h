#pragma once
// The real device: the terminal the program runs in. It keeps the terminal in
// raw mode on the alternate screen for the whole run and gives it back exactly
// as it found it on every way out, signals, crashes and uncaught exceptions
// included, before anything reports them.

#include <termios.h>

#include <chrono>
#include <optional>
#include <string_view>

#include "console/device.h"
#include "platform/key_decoder.h"
#include "platform/renderer.h"

namespace lunker {

// Whether a locale of this name (the first set of LC_ALL, LC_CTYPE and LANG;
// empty for none) has UTF-8 for its characters, when the name alone settles
// it: the C locale, or a codeset named after the dot. None when only loading
// the locale can tell (no codeset, a path).
std::optional<bool> LocaleNameSaysUtf8(std::string_view name);

class TerminalDevice : public Device {
 public:
  // Throws SystemError when either side is not a terminal or cannot be set up.
  // Only one may exist at a time: the signal handling is process-wide.
  explicit TerminalDevice(int inputFd = 0, int outputFd = 1);
  // The same checks of both sides, without touching the terminal: so that
  // main can refuse before anything else is done, and write nothing to it.
  static void RequireTerminal(int inputFd = 0, int outputFd = 1);
  ~TerminalDevice() override;
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  void Present(const ScreenBuffer& cells, const CursorState& cursor) override;
  std::optional<KeyPress> NextKey() override;
  std::optional<KeyPress> PollKey() override;
  void Beep() override;
  void Tone(int hertz, int milliseconds) override;
  void Pause(std::chrono::milliseconds length) override;
  bool ColourDisplay() override;
  void BeginInterruptible() override;
  void EndInterruptible() override;

  // Main screen back, cursor shown, attributes reset, the original terminal
  // settings; the signal handlers are removed. Safe to call more than once.
  void Restore();

  // How long a lone ESC waits for the rest of a sequence.
  static constexpr std::chrono::milliseconds kEscTimeout{25};

 private:
  // Acts on what the signal handlers noted: a resize, a continue, a deferred
  // stop or end. Both wait for a key read or a pause (an end also acts inside
  // an interruptible stretch), so that no write to the log is cut in half.
  void ServiceSignals(bool mayEnd);
  void UpdateSize();
  void Redraw();
  // False while a job-control shell has put the program in the background.
  bool Foreground() const;
  void Write(std::string_view bytes);
  // Waits up to timeout (-1: for ever) for input or a signal; reads what came.
  void Wait(int timeoutMs);
  void ReadInput();
  void ExpireEscape();

  int in_, out_;
  termios original_{};
  bool restored_ = false;
  bool linuxConsole_ = false;
  Renderer renderer_;
  KeyDecoder decoder_;
  ScreenBuffer frame_;
  CursorState cursor_;
  bool haveFrame_ = false;
  bool tooSmall_ = false;
  bool inputClosed_ = false;
  bool outputLost_ = false;
  std::chrono::steady_clock::time_point lastByte_{};
};

}  // namespace lunker
