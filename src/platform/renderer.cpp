/*
 * Turns a screen of cells into the terminal bytes that bring the display from the last rendered
 * screen to the new one. Render walks the cells, skips those equal to last_ and sends the rest
 * through PutCell, which moves the cursor, sets the colours and writes the glyph. The renderer
 * tracks the terminal's cursor position, attributes and cursor visibility to leave out bytes that
 * would change nothing. This holds only if the returned bytes all reach the terminal, in order,
 * with nothing else written between them.
 */
#include "platform/renderer.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "base/cp437.h"

namespace lunker {

namespace {

// Plain attributes, cursor hidden, and the whole terminal blank, also any part beyond 80 x 25.
constexpr std::string_view kResetAndClear = "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";

// The PC palette lists blue before red; ANSI the other way round.
constexpr std::array<int, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

struct Rgb {
  int r, g, b;
};
// Indexed by PC colour number, so the true-colour path needs no reordering through kAnsiOfPc.
constexpr std::array<Rgb, 16> kPcPalette = {{{0x00, 0x00, 0x00},
                                             {0x00, 0x00, 0xAA},
                                             {0x00, 0xAA, 0x00},
                                             {0x00, 0xAA, 0xAA},
                                             {0xAA, 0x00, 0x00},
                                             {0xAA, 0x00, 0xAA},
                                             {0xAA, 0x55, 0x00},
                                             {0xAA, 0xAA, 0xAA},
                                             {0x55, 0x55, 0x55},
                                             {0x55, 0x55, 0xFF},
                                             {0x55, 0xFF, 0x55},
                                             {0x55, 0xFF, 0xFF},
                                             {0xFF, 0x55, 0x55},
                                             {0xFF, 0x55, 0xFF},
                                             {0xFF, 0xFF, 0x55},
                                             {0xFF, 0xFF, 0xFF}}};

// The selector is 38 for the foreground and 48 for the background; colour 4 as foreground gives
// "38;2;170;0;0".
std::string RgbCode(int selector, int colour) {
  const Rgb& c = kPcPalette[colour & 15];
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%d;2;%d;%d;%d", selector, c.r, c.g, c.b);
  return buffer;
}

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

bool SameAttributes(const Cell& a, const Cell& b) {
  return a.fg == b.fg && a.bg == b.bg && a.blink == b.blink;
}

}  // namespace

std::string Renderer::ForegroundCode(int colour) const {
  colour &= 15;
  if (options_.trueColour) return RgbCode(38, colour);
  // The bright half starts at 90: colour 12 looks up entry 4, which is 1, and gives 91.
  return std::to_string(colour < 8 ? 30 + kAnsiOfPc[colour] : 90 + kAnsiOfPc[colour - 8]);
}

std::string Renderer::BackgroundCode(int colour) const {
  // Backgrounds have eight colours, so a higher bit is dropped; colour 4 gives 41 in the ANSI
  // form.
  colour &= 7;
  if (options_.trueColour) return RgbCode(48, colour);
  return std::to_string(40 + kAnsiOfPc[colour]);
}

// Builds the absolute move first, then tries relative moves and keeps the shortest. It leaves row_
// and column_ alone, so Render can also call it just to learn what a move would cost.
std::string Renderer::MoveBytes(int row, int column) const {
  std::string best = "\x1b[";
  // Parameters left out count as 1, so home is a bare "ESC [ H" and the start of row 5 is "ESC [ 5
  // H".
  if (row != 1 || column != 1) AppendNumber(best, row);
  if (column != 1) {
    best += ';';
    AppendNumber(best, column);
  }
  best += 'H';
  // Row 0 means the position is unknown, and a relative move would start from the wrong place.
  if (row_ == 0) return best;

  auto consider = [&best](std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
  };
  auto forward = [](int n) {
    return n == 1 ? std::string("\x1b[C") : "\x1b[" + std::to_string(n) + "C";
  };
  std::string prefix;
  if (row == row_) {
    // already on the row
  } else if (row == row_ + 1) {
    prefix = "\n";  // raw output: a line feed moves down and keeps the column
  } else {
    return best;
  }
  if (column == column_) {
    consider(prefix);
  } else if (column > column_) {
    consider(prefix + forward(column - column_));
  } else {
    consider(prefix + (column == 1 ? "\r" : "\r" + forward(column - 1)));
    const int back = column_ - column;
    // From column 10 to 8 on the same row, going back 2 takes 4 bytes, while a carriage return and
    // forward 7 takes 5.
    consider(prefix + (back == 1 ? std::string("\b") : "\x1b[" + std::to_string(back) + "D"));
  }
  return best;
}

void Renderer::MoveTo(std::string& out, int row, int column) {
  if (row == row_ && column == column_) return;
  out += MoveBytes(row, column);
  row_ = row;
  column_ = column;
}

void Renderer::SetAttributes(std::string& out, const Cell& cell) {
  if (attributesKnown_ && SameAttributes(cell, attributes_)) return;
  std::string codes;
  auto add = [&codes](const std::string& code) {
    if (!codes.empty()) codes += ';';
    codes += code;
  };
  // With the terminal's state unknown, code 0 clears whatever was set, and both colours are then
  // stated in full.
  if (!attributesKnown_) {
    add("0");
    if (cell.blink) add("5");
    add(ForegroundCode(cell.fg));
    add(BackgroundCode(cell.bg));
  } else {
    // Only what differs is sent. The early return above ensures at least one code here, since an
    // empty list would act as a full reset.
    if (cell.blink != attributes_.blink) add(cell.blink ? "5" : "25");
    if (cell.fg != attributes_.fg) add(ForegroundCode(cell.fg));
    if (cell.bg != attributes_.bg) add(BackgroundCode(cell.bg));
  }
  out += "\x1b[";
  out += codes;
  out += 'm';
  attributes_ = cell;
  attributesKnown_ = true;
}

void Renderer::PutCell(std::string& out, int row, int column, const Cell& cell) {
  MoveTo(out, row, column);
  SetAttributes(out, cell);
  out += Cp437Glyph(cell.ch);
  // Terminals differ on where the cursor stands after the last column is written, so the position
  // is marked unknown and the next move is absolute.
  if (column == kScreenColumns) {
    row_ = column_ = 0;
  } else {
    ++column_;
  }
}

std::string Renderer::Render(const ScreenBuffer& cells, const CursorState& cursor) {
  std::string out;
  const bool full = !valid_;
  if (full) {
    // From a blank terminal every cell is drawn.
    out += kResetAndClear;
    attributesKnown_ = false;
    cursorShown_ = 0;
    // The clearing sequence leaves the cursor at home, so the position is known from the start.
    row_ = column_ = 1;
  }
  for (int row = 1; row <= kScreenRows; ++row) {
    int column = 1;
    while (column <= kScreenColumns) {
      const Cell& cell = cells.at(row, column);
      if (!full && cell == last_.at(row, column)) {
        ++column;
        continue;
      }
      // Rewriting a few unchanged cells in the current colours can be cheaper
      // than moving over them.
      if (row == row_ && column > column_ && attributesKnown_) {
        std::string bridge;
        bool sameColours = true;
        // The cells passed over here were skipped as unchanged, so writing them again alters
        // nothing visible. The loop stops at the first one in other colours, as it would need an
        // attribute change.
        for (int c = column_; c < column && sameColours; ++c) {
          const Cell& between = cells.at(row, c);
          sameColours = SameAttributes(between, attributes_);
          bridge += Cp437Glyph(between.ch);
        }
        // Lengths are compared in bytes, since a glyph may take more than one. Passing over two
        // one-byte glyphs costs 2 bytes against 4 for "ESC [ 2 C".
        if (sameColours && bridge.size() <= MoveBytes(row, column).size()) {
          out += bridge;
          // With the position already at the target, the MoveTo inside PutCell adds nothing.
          column_ = column;
        }
      }
      PutCell(out, row, column, cell);
      ++column;
    }
  }
  // The cursor is placed last because drawing cells moves it.
  RenderCursor(out, cursor);
  last_ = cells;
  valid_ = true;
  return out;
}

void Renderer::RenderCursor(std::string& out, const CursorState& cursor) {
  if (!cursor.visible) {
    if (cursorShown_ != 0) out += "\x1b[?25l";
    cursorShown_ = 0;
    return;
  }
  if (options_.cursorShapes) {
    // A cursor of a single scan line is shown as an underline, a taller one as a block.
    const Shape shape = cursor.startLine == cursor.stopLine ? Shape::kUnderline : Shape::kBlock;
    if (shape != shape_) out += shape == Shape::kUnderline ? "\x1b[4 q" : "\x1b[2 q";
    shape_ = shape;
  }
  // A position off the screen goes to the last row or column, also when it is below 1.
  const int row = cursor.row >= 1 && cursor.row <= kScreenRows ? cursor.row : kScreenRows;
  const int column =
      cursor.column >= 1 && cursor.column <= kScreenColumns ? cursor.column : kScreenColumns;
  // The move comes before the cursor is shown, so it does not appear at its old place first.
  MoveTo(out, row, column);
  if (cursorShown_ != 1) out += "\x1b[?25h";
  cursorShown_ = 1;
}

std::string Renderer::TooSmallNotice(int rows, int columns) {
  std::string text = "Please make the terminal at least 80 x 25 (it is " + std::to_string(columns) +
                     " x " + std::to_string(rows) + ").";
  // Cut to the terminal's width so that the notice does not wrap; a width of 0 or less leaves it
  // whole.
  if (columns > 0 && text.size() > static_cast<std::size_t>(columns)) text.resize(columns);
  // The notice has replaced the screen, so the next Render must clear and draw every cell.
  valid_ = false;
  row_ = column_ = 0;
  attributesKnown_ = false;
  cursorShown_ = 0;
  return std::string(kResetAndClear) + text;
}

}  // namespace lunker
