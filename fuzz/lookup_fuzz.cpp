// The look-up on a log from arbitrary bytes, driven by keys the fuzzer picks:
// the scan, the paging, picking a day, the day view with its detail lines,
// remarks and legends, printing, and the hand-offs to the corrections and the
// additions. Nothing may crash or hang, and the write position stays on the
// screen after every key. A log that was sound is still sound afterwards,
// whatever the corrections and additions wrote to it.
//
// Input: one byte for the mode (2, 3 or 4) and the colour scheme, two bytes
// (little-endian) for the number of key bytes, the key bytes, and the rest as
// a log in the form of LogFromBytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "console/colour_scheme.h"
#include "console/console.h"
#include "fuzz_support.h"
#include "review/look_up.h"
#include "session/session.h"
#include "store/log.h"
#include "store/log_files.h"
#include "support/recording_printer.h"
#include "support/scripted_device.h"
#include "support/test_year.h"
#include "tools/check/check.h"

using namespace lunker;

namespace {

// Enough for a few trips through the list and a day; more only slows the run.
constexpr std::size_t kMaxKeys = 600;

// The keys a user of the look-up presses; a byte below 0x80 picks one of
// them, so that the fuzzer reaches the screens quickly. A byte from 0x80 up
// is the character (byte - 0x80) on its own, control characters included.
KeyPress KeyFromByte(std::uint8_t byte) {
  static const KeyPress kKeys[] = {
      keys::kEnter,      keys::kEnter,      keys::kEnter,    keys::kEnter,    keys::Char(' '),
      keys::Char(' '),   keys::Char('1'),   keys::Char('2'), keys::Char('3'), keys::Char('4'),
      keys::Char('5'),   keys::Char('6'),   keys::Char('7'), keys::Char('8'), keys::Char('9'),
      keys::Char('0'),   keys::Char('A'),   keys::Char('e'), keys::Char('L'), keys::Char('x'),
      keys::Char('-'),   keys::Char('.'),   keys::Char('~'), keys::kEsc,      keys::kBackspace,
      keys::kTab,        keys::kShiftTab,   keys::kCtrlT,    keys::F(1),      keys::F(2),
      keys::F(3),        keys::F(4),        keys::F(5),      keys::F(10),     keys::kUp,
      keys::kDown,       keys::kLeft,       keys::kRight,    keys::kKeypadUp, keys::kKeypadDown,
      keys::kKeypadLeft, keys::kKeypadRight};
  constexpr std::size_t kCount = sizeof kKeys / sizeof kKeys[0];
  if (byte >= 0x80) return keys::Char(static_cast<std::uint8_t>(byte - 0x80));
  return kKeys[byte % kCount];
}

// Checks the write position after every key the screen reads.
class CheckedDevice : public ScriptedDevice {
 public:
  std::optional<KeyPress> NextKey() override {
    CheckPosition();
    return ScriptedDevice::NextKey();
  }
  std::optional<KeyPress> PollKey() override {
    CheckPosition();
    return ScriptedDevice::PollKey();
  }

  const Console* console = nullptr;

 private:
  void CheckPosition() const {
    if (console == nullptr) return;
    FUZZ_CHECK(console->Row() >= 1 && console->Row() <= kScreenRows);
    // One past the last column: a write that ended at column 80.
    FUZZ_CHECK(console->Column() >= 1 && console->Column() <= kScreenColumns + 1);
    FUZZ_CHECK(console->WindowTop() >= 1 && console->WindowTop() <= console->WindowBottom() &&
               console->WindowBottom() <= kScreenRows);
  }
};

// With tell, what the check found goes to standard error.
bool Sound(FaultyFileSystem& fs, bool tell) {
  LogFiles reader = LogFiles::OpenExisting(fs, LogAccess::ReadOnly);
  const CheckResult result = CheckLog(reader);
  if (tell)
    for (const std::string& problem : result.problems)
      std::fprintf(stderr, "%s\n", problem.c_str());
  return result.sound();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const int mode = 2 + (data[0] & 0x7F) % 3;
  const bool colour = (data[0] & 0x80) == 0;
  std::size_t keyBytes = static_cast<std::size_t>(data[1] | data[2] << 8);
  keyBytes = std::min({keyBytes, size - 3, kMaxKeys});
  const std::uint8_t* keyData = data + 3;

  FuzzLog bytes = LogFromBytes(keyData + keyBytes, size - 3 - keyBytes);
  const bool soundBefore = Sound(bytes.fs, false);
  CheckedDevice device;
  device.colour = colour;
  for (std::size_t k = 0; k < keyBytes; ++k) device.Add(KeyFromByte(keyData[k]));
  Console console(device);
  device.console = &console;
  RecordingPrinter printer;
  std::optional<Log> log;
  log.emplace(bytes.fs, kTestYear);
  log->SortIndex();
  Session session{console, colour ? ColourScheme::Colour() : ColourScheme::Monochrome(), *log,
                  printer};
  try {
    LookUp(session, mode);
  } catch (const ScriptExhausted&) {
  }
  // To see where an input led: LOOKUP_FUZZ_SHOW=1 build/.../lookup_fuzz input
  if (std::getenv("LOOKUP_FUZZ_SHOW") != nullptr) {
    for (int row = 1; row <= kScreenRows; ++row) {
      std::fprintf(stderr, "%s\n", console.TextAt(row, 1, kScreenColumns).c_str());
    }
    std::fprintf(stderr, "%zu reports printed, %zu keys left\n", printer.reports.size(),
                 device.KeysLeft());
  }
  for (const std::string& report : printer.reports) {
    FUZZ_CHECK(report.size() >= 3 && report.compare(report.size() - 3, 3, "\f\r\n") == 0);
  }
  log.reset();
  if (soundBefore) FUZZ_CHECK(Sound(bytes.fs, true));
  return 0;
}
