#pragma once
// One catch line typed field by field over the field table: a new line in the
// day entry and the additions, or a stored one corrected in place.

#include <functional>

#include "console/colour_scheme.h"
#include "console/console.h"
#include "form/field_editor.h"
#include "store/records.h"

namespace lunker {

enum class LineTyping {
  NewLine,     // every field typed afresh in its typing places
  Correction,  // an empty entry keeps the stored value, shown again in its kept form
};

// Types the line whose first row is top, from its time to its last field;
// Shift-Tab leads to the field before, and from the time back to the time.
// False when Esc in the time ends it: a new line is then dropped, a corrected
// one left as stored. fieldTaken, when given, is told the line after each
// field taken into it, and told nothing (a null line) when Esc ends it.
using FieldTaken = std::function<void(const DetailRecord* line)>;
bool TypeDetailLine(Console& console, const ColourScheme& scheme, FieldEditor& editor, int top,
                    DetailRecord& line, LineTyping how, const FieldTaken& fieldTaken = {});

}  // namespace lunker
