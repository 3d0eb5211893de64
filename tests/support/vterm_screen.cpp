/*
 * Feeds terminal output through libvterm and answers questions about the resulting screen. Feed
 * changes the emulator's state; At, RowText and the cursor methods read it back, converting
 * between libvterm's positions from 0 and the callers' from 1. Cursor visibility and shape come by
 * callback instead and are stored as they change.
 */
#include "support/vterm_screen.h"

namespace lunker {

VtermScreen::VtermScreen(int rows, int columns) : vt_(vterm_new(rows, columns)) {
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  callbacks_.settermprop = &VtermScreen::SetTermProp;
  // Set before the reset below, so that properties the reset sets already reach SetTermProp.
  // libvterm keeps the addresses of callbacks_ and of this object, which must therefore stay where
  // it is.
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() { vterm_free(vt_); }

void VtermScreen::Feed(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

void VtermScreen::Resize(int rows, int columns) { vterm_set_size(vt_, rows, columns); }

int VtermScreen::SetTermProp(VTermProp prop, VTermValue* value, void* user) {
  auto* self = static_cast<VtermScreen*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean;
  if (prop == VTERM_PROP_CURSORSHAPE) self->cursorShape_ = value->number;
  return 1;
}

namespace {

VtermScreen::Colour ColourOf(const VTermColor& c) {
  VtermScreen::Colour colour;
  // The default flag comes on top of an RGB or palette form, so isDefault can be set together with
  // rgb or index.
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) colour.isDefault = true;
  if (VTERM_COLOR_IS_RGB(&c)) {
    colour.rgb = true;
    // Red 0x12, green 0x34 and blue 0x56 give 0x123456.
    colour.value = (std::uint32_t{c.rgb.red} << 16) | (std::uint32_t{c.rgb.green} << 8) |
                   std::uint32_t{c.rgb.blue};
  } else {
    colour.index = c.indexed.idx;
  }
  return colour;
}

}  // namespace

VtermScreen::CellView VtermScreen::At(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  CellView view;
  view.ch = cell.chars[0];
  view.fg = ColourOf(cell.fg);
  view.bg = ColourOf(cell.bg);
  view.blink = cell.attrs.blink;
  return view;
}

std::string VtermScreen::RowText(int row) const {
  int rows = 0, columns = 0;
  vterm_get_size(vt_, &rows, &columns);
  std::string text;
  for (int column = 1; column <= columns; ++column) {
    char32_t ch = At(row, column).ch;
    // A cell never written becomes a blank, so later columns keep their place in the text.
    if (ch == 0) ch = ' ';
    if (ch < 0x80) {
      text += static_cast<char>(ch);
    } else if (ch < 0x800) {
      // U+00E9 becomes the bytes C3 A9.
      text += static_cast<char>(0xC0 | (ch >> 6));
      text += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
      // U+2500 becomes the bytes E2 94 80.
      text += static_cast<char>(0xE0 | (ch >> 12));
      text += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (ch & 0x3F));
    }
  }
  return text;
}

int VtermScreen::CursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int VtermScreen::CursorColumn() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

}  // namespace lunker
