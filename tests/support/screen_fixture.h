#pragma once
// A screen under test: a scripted device, the console on it, and an empty log in
// a fresh temporary directory. A test types what a user types, runs the screen
// until the script ends, then reads cells, colours, sounds and log bytes.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/colour_scheme.h"
#include "console/console.h"
#include "session/session.h"
#include "store/file_io.h"
#include "store/log.h"
#include "support/recording_printer.h"
#include "support/scripted_device.h"
#include "support/temp_dir.h"

namespace lunker {

class ScreenFixture {
 public:
  explicit ScreenFixture(bool colour = true);

  void Type(std::string_view text) { device.Type(text); }
  void Press(KeyPress press, int times = 1) {
    for (int i = 0; i < times; ++i) device.Add(press);
  }

  // Runs screen until it returns or the script ends. Returns true when it returned.
  template <class Screen>
  bool Run(Screen&& screen) {
    try {
      screen();
      return true;
    } catch (const ScriptExhausted&) {
      return false;
    }
  }

  // The screens' shared state, kept for the fixture's whole life.
  Session& session() {
    if (!session_) session_.emplace(Session{console, scheme, *log, printer});
    return *session_;
  }

  std::string TextAt(int row, int column, int length) const {
    return console.TextAt(row, column, length);
  }
  // The foreground (plus 16 when blinking) and background of a cell, so that it
  // compares directly with the pairs of the scheme.
  ColourPair ColoursAt(int row, int column) const;
  std::string RowText(int row) const { return TextAt(row, 1, kScreenColumns); }

  // The bytes of a log file in the fixture's directory.
  std::vector<std::uint8_t> FileBytes(const std::string& name) const;
  // Closes and opens the log again (after a test wrote files behind its back).
  void ReopenLog();

  TempDir dir;
  ScriptedDevice device;
  Console console{device};
  ColourScheme scheme;
  PosixFileSystem fs;
  RecordingPrinter printer;
  std::optional<Log> log;

 private:
  std::optional<Session> session_;
};

}  // namespace lunker
