#pragma once
// The field editor through which text, numbers and times are typed: it draws its
// field in place, shows a blinking underscore at the input position, takes only
// the keys that fit, and says how editing ended.

#include <string>
#include <utility>
#include <vector>

#include "console/colour_scheme.h"
#include "console/console.h"

namespace lunker {

enum class EditOutcome { Accepted, BackTab, Escape };

struct TextFieldResult {
  EditOutcome outcome = EditOutcome::Accepted;
  std::string text;
};

struct TimeFieldResult {
  EditOutcome outcome = EditOutcome::Accepted;
  std::string hourText;    // two characters, 24-hour scale with 24 after midnight; or empty
  std::string minuteText;  // two digits, or empty
};

class FieldEditor {
 public:
  // leftTraps: the caller's traps whose keys, with the keypad Left, go to
  // LeftArrowHandler while a time is typed.
  FieldEditor(Console& console, const ColourScheme& scheme, std::vector<int> leftTraps = {})
      : console_(console), scheme_(scheme), leftTraps_(std::move(leftTraps)) {}

  // Accepted or BackTab, never Escape. The text holds 0..width characters 32-125.
  TextFieldResult EditTextField(int row, int column, int width);
  // Eight columns from column: hour, ":", minutes, a blank, "AM"/"PM".
  TimeFieldResult EditTimeField(int row, int column);

 private:
  Console& console_;
  const ColourScheme& scheme_;
  std::vector<int> leftTraps_;
};

// Trap handlers: with console.arrowEditing on, Left stores Backspace (8) and
// Right the code 7 in currentKey; with it off they store nothing.
void LeftArrowHandler(Console& console);
void RightArrowHandler(Console& console);

}  // namespace lunker
