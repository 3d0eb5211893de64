/*
 * Backs screen tests with a log in a temporary directory, and reads back console cells and raw
 * file bytes.
 */
#include "support/screen_fixture.h"

#include <fstream>
#include <iterator>

#include "support/test_year.h"

namespace lunker {

ScreenFixture::ScreenFixture(bool colour)
    : scheme(colour ? ColourScheme::Colour() : ColourScheme::Monochrome()), fs(dir.str()) {
  device.colour = colour;
  log.emplace(fs, kTestYear);
}

ColourPair ScreenFixture::ColoursAt(int row, int column) const {
  const Cell& cell = console.CellAt(row, column);
  // A blinking cell with fg 14 gives 30.
  return {cell.fg + (cell.blink ? 16 : 0), cell.bg};
}

std::vector<std::uint8_t> ScreenFixture::FileBytes(const std::string& name) const {
  std::ifstream in(dir.path() / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void ScreenFixture::ReopenLog() {
  // The session was built from *log, so it goes first; the next session() call builds another on
  // the new log.
  session_.reset();
  log.reset();
  log.emplace(fs, kTestYear);
  log->SortIndex();
}

}  // namespace lunker
