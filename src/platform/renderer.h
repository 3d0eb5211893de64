#pragma once
// Turns frames of the console model into terminal bytes. It remembers the last
// frame sent and the terminal's cursor and attributes, so each frame costs only
// the cells that changed. Pure: it never touches a file descriptor.

#include <string>

#include "console/device.h"

namespace lunker {

struct RendererOptions {
  // Exact PC palette through 24-bit colour instead of the 16 ANSI colours.
  bool trueColour = false;
  // Cursor shapes through DECSCUSR (not on the Linux console, which reads it otherwise).
  bool cursorShapes = true;
};

class Renderer {
 public:
  explicit Renderer(RendererOptions options = {}) : options_(options) {}

  // The bytes that bring the terminal from the last frame to this one.
  std::string Render(const ScreenBuffer& cells, const CursorState& cursor);
  // Forgets what the terminal shows, so the next Render repaints everything
  // (at start, after a resize, after the program was continued).
  void Invalidate() { valid_ = false; }
  // The one-line notice shown while the terminal is smaller than the screen.
  std::string TooSmallNotice(int rows, int columns);

  // The SGR colour codes for a PC palette colour, without CSI and 'm'.
  std::string ForegroundCode(int colour) const;
  std::string BackgroundCode(int colour) const;

 private:
  enum class Shape { kUnknown, kBlock, kUnderline };

  void MoveTo(std::string& out, int row, int column);
  // Bytes a move would take, without sending it.
  std::string MoveBytes(int row, int column) const;
  void SetAttributes(std::string& out, const Cell& cell);
  void PutCell(std::string& out, int row, int column, const Cell& cell);
  void RenderCursor(std::string& out, const CursorState& cursor);

  RendererOptions options_;
  ScreenBuffer last_;
  bool valid_ = false;
  // The terminal's state after the bytes sent so far; row 0 means unknown
  // (also after the last column, where terminals differ on the pending wrap).
  int row_ = 0, column_ = 0;
  bool attributesKnown_ = false;
  Cell attributes_;
  int cursorShown_ = -1;  // -1 unknown
  Shape shape_ = Shape::kUnknown;
};

}  // namespace lunker
