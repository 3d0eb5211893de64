#pragma once
// A terminal emulator (libvterm) to read back the bytes the program writes, so
// tests can compare what a real terminal would show with the console model.

#include <vterm.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace lunker {

class VtermScreen {
 public:
  VtermScreen(int rows, int columns);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void Feed(std::string_view bytes);
  void Resize(int rows, int columns);

  struct Colour {
    bool isDefault = false;
    bool rgb = false;
    int index = 0;            // for palette colours
    std::uint32_t value = 0;  // 0xRRGGBB for 24-bit colours
  };
  struct CellView {
    char32_t ch = 0;  // 0 for a cell never written
    Colour fg, bg;
    bool blink = false;
  };
  // Rows and columns count from 1.
  CellView At(int row, int column) const;
  std::string RowText(int row) const;  // UTF-8
  bool CursorVisible() const { return cursorVisible_; }
  int CursorShape() const { return cursorShape_; }  // libvterm's VTERM_PROP_CURSORSHAPE_*
  int CursorRow() const;
  int CursorColumn() const;

 private:
  static int SetTermProp(VTermProp prop, VTermValue* value, void* user);

  VTermScreenCallbacks callbacks_{};

  VTerm* vt_;
  VTermScreen* screen_;
  bool cursorVisible_ = true;
  int cursorShape_ = 1;
};

}  // namespace lunker
