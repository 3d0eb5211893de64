/*
 * Announces a refused change, then restores the caller's colours and write position.
 */
#include "form/read_only.h"

#include <string>

namespace lunker {

void RefuseChange(Console& console, const ColourScheme& scheme) {
  const int row = console.Row(), column = console.Column();
  const ColourPair colours = console.Colours();
  console.Beep();
  // Blanks the full row first, so no earlier text remains beside the notice.
  WriteAt(console, 24, 1, std::string(kScreenColumns, ' '), scheme.normal);
  WriteAt(console, 24, 1, kReadOnlyNotice, scheme.status);
  console.SetColours(colours);
  console.MoveTo(row, column);
}

}  // namespace lunker
