/*
 * Replays the renderer's escape sequences into a terminal emulator and compares what the emulator
 * shows with the model screen. Seeded generators build a ScreenBuffer and change runs of it,
 * Render turns it into bytes, Feed applies them, and ExpectShows compares cell by cell. A later
 * frame carries only changes from the one before, so a renderer's outputs must reach the same
 * emulator in order with none left out. Further tests bound the size of small updates and cover
 * control bytes, resizing and the cursor.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/cp437.h"
#include "platform/renderer.h"
#include "support/vterm_screen.h"

namespace lunker {
namespace {

// PC colour numbers hold blue in bit 0 and red in bit 2, ANSI numbers the reverse, so the table
// swaps those two bits: PC 1 (blue) becomes 4 and PC 3 (cyan) becomes 6.
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// Indexed by PC colour number, not by ANSI number. Entry 6 is brown, 0xAA5500, and so breaks the
// regular pattern of the others.
constexpr std::uint32_t kPcRgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                      0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                      0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

Cell RandomCell(std::mt19937& rng) {
  Cell cell;
  cell.ch = static_cast<std::uint8_t>(rng() % 256);
  cell.fg = static_cast<std::uint8_t>(rng() % 16);
  cell.bg = static_cast<std::uint8_t>(rng() % 8);
  cell.blink = rng() % 4 == 0;
  return cell;
}

ScreenBuffer RandomScreen(std::mt19937& rng) {
  ScreenBuffer screen;
  for (Cell& cell : screen.cells) cell = RandomCell(rng);
  return screen;
}

// Changes a few runs of cells, the way screens do: a field, a bar, a line.
void RandomUpdate(std::mt19937& rng, ScreenBuffer& screen) {
  const int runs = 1 + static_cast<int>(rng() % 6);
  for (int i = 0; i < runs; ++i) {
    const int row = 1 + static_cast<int>(rng() % kScreenRows);
    const int column = 1 + static_cast<int>(rng() % kScreenColumns);
    const int length = 1 + static_cast<int>(rng() % 30);
    const Cell style = RandomCell(rng);
    // A run is cut at the right edge and does not wrap: on 80 columns, column 75 with length 30
    // changes only 75 to 80.
    for (int c = column; c < column + length && c <= kScreenColumns; ++c) {
      Cell& cell = screen.at(row, c);
      // About one cell in three breaks the run with colours of its own; the rest share one style,
      // giving stretches of equal attributes with differing characters.
      if (rng() % 3 == 0) {
        cell = RandomCell(rng);
      } else {
        cell = style;
        cell.ch = static_cast<std::uint8_t>(rng() % 256);
      }
    }
  }
}

// Every cell of the emulator shows the model's glyph and colours.
void ExpectShows(const VtermScreen& term, const ScreenBuffer& model, bool trueColour) {
  int mismatches = 0;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& want = model.at(row, column);
      const VtermScreen::CellView got = term.At(row, column);
      bool ok = got.ch == Cp437CodePoint(want.ch) && got.blink == want.blink;
      if (trueColour) {
        ok = ok && got.fg.rgb && got.fg.value == kPcRgb[want.fg] && got.bg.rgb &&
             got.bg.value == kPcRgb[want.bg];
      } else {
        // Bright colours keep their offset of 8 while the low part is translated: PC 9 gives 8 +
        // kAnsiOfPc[1] = 12.
        const int fg = want.fg < 8 ? kAnsiOfPc[want.fg] : 8 + kAnsiOfPc[want.fg - 8];
        ok = ok && !got.fg.rgb && !got.fg.isDefault && got.fg.index == fg && !got.bg.rgb &&
             !got.bg.isDefault && got.bg.index == kAnsiOfPc[want.bg];
      }
      // The counter rises for each bad cell, but only the first five are described, so a wholly
      // wrong screen does not flood the log.
      if (!ok && ++mismatches <= 5) {
        ADD_FAILURE() << "cell " << row << "," << column << ": byte " << int{want.ch} << " fg "
                      << int{want.fg} << " bg " << int{want.bg} << " blink " << want.blink
                      << " shows U+" << std::hex << static_cast<std::uint32_t>(got.ch) << " fg "
                      << std::dec << got.fg.index << " bg " << got.bg.index << " blink "
                      << got.blink;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

class RendererThroughEmulator : public testing::TestWithParam<bool> {};

TEST_P(RendererThroughEmulator, RandomScreensAndUpdatesShowExactly) {
  const bool trueColour = GetParam();
  std::mt19937 rng(trueColour ? 4711 : 1234);
  for (int run = 0; run < 4; ++run) {
    // Renderer and emulator start afresh together, because the renderer's idea of what is on
    // display must match the emulator's.
    Renderer renderer({trueColour, true});
    VtermScreen term(kScreenRows, kScreenColumns);
    ScreenBuffer screen = RandomScreen(rng);
    CursorState cursor;
    term.Feed(renderer.Render(screen, cursor));
    ExpectShows(term, screen, trueColour);
    for (int step = 0; step < 60; ++step) {
      RandomUpdate(rng, screen);
      cursor.visible = rng() % 2 == 0;
      cursor.row = 1 + static_cast<int>(rng() % kScreenRows);
      cursor.column = 1 + static_cast<int>(rng() % kScreenColumns);
      term.Feed(renderer.Render(screen, cursor));
      ExpectShows(term, screen, trueColour);
      EXPECT_EQ(term.CursorVisible(), cursor.visible);
      if (cursor.visible) {
        EXPECT_EQ(term.CursorRow(), cursor.row);
        EXPECT_EQ(term.CursorColumn(), cursor.column);
      }
      // Later frames build on this one, so after a mismatch they would largely repeat it.
      if (HasFailure()) return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Palette, RendererThroughEmulator, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "TrueColour" : "Ansi16";
                         });

TEST(Renderer, UnchangedFrameSendsNothingAndOneCellLittle) {
  std::mt19937 rng(99);
  Renderer renderer;
  ScreenBuffer screen = RandomScreen(rng);
  renderer.Render(screen, {});
  EXPECT_EQ(renderer.Render(screen, {}), "");
  screen.at(12, 40).ch = 'A';
  screen.at(12, 40).fg = 15;
  // A move such as ESC[12;40H takes 8 bytes, which leaves at most 15 for the colours and the
  // character; repainting a whole row would not fit.
  EXPECT_LT(renderer.Render(screen, {}).size(), 24u);
}

TEST(Renderer, ControlBytesNeverReachTheTerminal) {
  Renderer renderer;
  ScreenBuffer screen;
  for (int i = 0; i < 256; ++i) screen.cells[i].ch = static_cast<std::uint8_t>(i);
  const std::string out = renderer.Render(screen, {});
  // Only ESC (starting a sequence) and CR/LF/BS (cursor moves) may be controls.
  for (char c : out) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and count as below 0x20
    // without this cast.
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7f) {
      EXPECT_TRUE(b == 0x1b || b == '\r' || b == '\n' || b == '\b') << int{b};
    }
  }
  VtermScreen term(kScreenRows, kScreenColumns);
  term.Feed(out);
  ExpectShows(term, screen, false);
}

TEST(Renderer, RepaintAfterResizeFillsTheScreenAtTheTopLeft) {
  std::mt19937 rng(7);
  Renderer renderer;
  VtermScreen term(kScreenRows, kScreenColumns);
  ScreenBuffer screen = RandomScreen(rng);
  term.Feed(renderer.Render(screen, {}));

  // Too small: one line of notice, then the full screen again once it fits.
  term.Resize(20, 60);
  term.Feed(renderer.TooSmallNotice(20, 60));
  EXPECT_EQ(term.RowText(1).substr(0, 42), "Please make the terminal at least 80 x 25 ");
  EXPECT_EQ(term.RowText(1).size(), 60u);

  term.Resize(30, 100);
  RandomUpdate(rng, screen);
  term.Feed(renderer.Render(screen, {}));
  ExpectShows(term, screen, false);
  for (int row = 1; row <= 30; ++row) {
    for (int column = 1; column <= 100; ++column) {
      if (row <= kScreenRows && column <= kScreenColumns) continue;
      const auto cell = term.At(row, column);
      EXPECT_TRUE(cell.ch == 0 || cell.ch == ' ') << row << "," << column;
      EXPECT_TRUE(cell.bg.isDefault) << row << "," << column;
    }
  }

  // After an invalidation (the program was continued) everything is sent again.
  VtermScreen fresh(30, 100);
  // The new emulator is blank while the renderer still remembers a painted screen; without this
  // call the unchanged frame would send nothing.
  renderer.Invalidate();
  fresh.Feed(renderer.Render(screen, {}));
  ExpectShows(fresh, screen, false);
}

TEST(Renderer, CursorShapeFollowsTheScanLines) {
  Renderer renderer;
  VtermScreen term(kScreenRows, kScreenColumns);
  ScreenBuffer screen;
  // The last two values are the cursor's first and last scan lines: 7 to 7 shows as an underline,
  // 0 to 7 further down as a block.
  term.Feed(renderer.Render(screen, {true, 5, 10, 7, 7}));
  EXPECT_TRUE(term.CursorVisible());
  EXPECT_EQ(term.CursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  EXPECT_EQ(term.CursorRow(), 5);
  EXPECT_EQ(term.CursorColumn(), 10);
  term.Feed(renderer.Render(screen, {true, 25, 80, 0, 7}));
  EXPECT_EQ(term.CursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  EXPECT_EQ(term.CursorRow(), 25);
  EXPECT_EQ(term.CursorColumn(), 80);
  term.Feed(renderer.Render(screen, {false, 25, 80, 0, 7}));
  EXPECT_FALSE(term.CursorVisible());
}

}  // namespace
}  // namespace lunker
