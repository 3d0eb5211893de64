#include "shell/startup.h"

#include <chrono>
#include <exception>
#include <string_view>
#include <utility>

#include "console/device.h"
#include "form/read_only.h"

namespace lunker {

namespace {

constexpr auto kWelcomePause = std::chrono::milliseconds(1500);

// The display test is the one failure start-up catches: a display that cannot
// say it shows colour is taken as monochrome.
bool DisplayShowsColour(Device& device) {
  try {
    return device.ColourDisplay();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

void WelcomeScreen(Console& console) {
  console.SetPrintWindow();
  console.SetColours(15, 0);
  console.ClearWindow();
  console.MoveTo(7, 33);
  console.Write("W  E  L  C  O  M  E");
  console.MoveTo(9, 40);
  console.Write("T  O");
  console.MoveTo(11, 36);
  console.Write("LUNKERLEDGER");
  console.SetColours(7, 0);
  console.MoveTo(20, 30);
  console.Write("System Initializing");
  console.SetColours(23, 0);
  console.WriteLine(".....");
  console.Pause(kWelcomePause);
}

void TitleScreen(Console& console, const ColourScheme& scheme, bool readOnly) {
  console.SetPrintWindow();
  console.SetColours(scheme.normal);
  console.ClearWindow();
  console.SetColours(scheme.SectionColours());
  console.MoveTo(7, 30);
  console.Write("  LUNKERLEDGER");
  console.MoveTo(9, 34);
  console.Write("Ver. ");
  console.Write(kProductVersion);
  console.SetColours(scheme.normal);
  console.MoveTo(25, 1);
  console.SetCursor(false, scheme.cursorLine, scheme.cursorLine);
  console.Write("Press any key to Continue...");
  if (readOnly) {
    console.MoveTo(25, 80 - static_cast<int>(std::string_view(kReadOnlyNotice).size()));
    console.Write(kReadOnlyNotice);
  }
  // No trap is on yet, so every key, the arrows too, ends the wait.
  console.WaitForKey();
}

void HeadingBox(Console& console, const ColourScheme& scheme) {
  console.SetPrintWindow(1, 23);
  console.SetColours(scheme.normal);
  DrawBox(console, 1, 30, 3, 50);
  console.SetColours(scheme.SectionColours());
  console.MoveTo(2, 31);
  console.Write("   LUNKERLEDGER    ");
  console.SetColours(scheme.normal);
}

ColourScheme StartUp(Console& console, FileSystem& fs, std::optional<Log>& log, int currentYear) {
  // The index and the counts start empty with the log.
  log.emplace(fs, currentYear);
  return StartUp(console, *log);
}

ColourScheme StartUp(Console& console, Log& log) {
  console.SetPrintWindow();
  if (log.openedEmpty()) WelcomeScreen(console);

  const bool colourDisplay = DisplayShowsColour(console.device());
  const ColourScheme scheme = colourDisplay ? ColourScheme::Colour() : ColourScheme::Monochrome();

  // Sorted at every start, as the index file keeps the order in which days were
  // stored; but neither the menu nor leaving needs the order, so the sort is
  // owed and runs when a screen first needs it (SettleIndex): the menu follows
  // the title's key at once, even a key typed ahead.
  log.SortIndexLater();
  TitleScreen(console, scheme, log.readOnly());

  console.SetPrintWindow();
  console.SetColours(scheme.normal);
  console.ClearWindow();
  console.SetCursor(false, scheme.cursorLine, scheme.cursorLine);
  HeadingBox(console, scheme);
  return scheme;
}

}  // namespace lunker
