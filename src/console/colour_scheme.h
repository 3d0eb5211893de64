#pragma once
// The colour pairs every screen uses, chosen once at start-up.

namespace lunker {

struct ColourPair {
  int fg = 7;  // 0-15, or 16-31 for a blinking foreground
  int bg = 0;  // 0-7
  friend bool operator==(const ColourPair&, const ColourPair&) = default;
};

struct ColourScheme {
  ColourPair normal, status, highlight, cursor, pointer;
  int section = 15;    // a foreground, shown on the highlight background
  int cursorLine = 7;  // bottom scan line of a character cell

  ColourPair SectionColours() const { return {section, highlight.bg}; }

  static ColourScheme Colour() { return {{7, 1}, {0, 3}, {15, 1}, {31, 1}, {28, 3}, 12, 7}; }
  static ColourScheme Monochrome() { return {{7, 0}, {0, 7}, {15, 0}, {31, 0}, {16, 7}, 15, 13}; }
};

}  // namespace lunker
