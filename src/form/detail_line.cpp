/*
 * Walks the fields of one catch line in table order: a taken field moves the position on,
 * Shift-Tab moves it back and a refused number leaves it. The time has its own branch, since it is
 * edited as hour and minute and its Esc ends the line early. Each accepted value goes into line at
 * once, and fieldTaken then sees the line as it stands.
 */
#include "form/detail_line.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "form/day_layout.h"
#include "form/formatting.h"
#include "form/numeric.h"
#include "layout/day_fields.h"

namespace lunker {

bool TypeDetailLine(Console& console, const ColourScheme& scheme, FieldEditor& editor, int top,
                    DetailRecord& line, LineTyping how, const FieldTaken& fieldTaken) {
  const std::span<const DayField> fields = LineFields();
  const bool correcting = how == LineTyping::Correction;
  DayRecord noDay;  // a catch line's fields touch no day record
  const DayField& time = fields[0];
  const int timeRow = top + time.screen.typedAt.row, timeColumn = time.screen.typedAt.column;
  if (correcting) WriteAt(console, timeRow, timeColumn, "..:..", scheme.normal);
  for (std::size_t at = 0; at < fields.size();) {
    const DayField& field = fields[at];
    WriteCaption(console, top, field, scheme.highlight);
    if (field.kind == FieldKind::LineTime) {
      const TimeFieldResult typed = editor.EditTimeField(timeRow, timeColumn);
      WriteCaption(console, top, field, scheme.normal);
      // Staying on the time keeps the step back below from running under 0, which holds while the
      // time is the table's first field.
      if (typed.outcome == EditOutcome::BackTab) continue;
      if (typed.outcome == EditOutcome::Escape) {
        if (correcting) ShowTime(console, scheme, timeRow, timeColumn, line.time);
        if (fieldTaken) fieldTaken(nullptr);
        return false;
      }
      // Hour "05" and minute "45" join to "0545" and give 545.
      const std::int16_t value =
          RoundToInt16(NumericValue(typed.hourText + typed.minuteText)).value;
      // A correction left without a time keeps the stored one.
      if (!correcting || value != 0) {
        line.time = value;
      } else {
        ShowTime(console, scheme, timeRow, timeColumn, line.time);
      }
      if (fieldTaken) fieldTaken(&line);
      ++at;
      continue;
    }
    const Spot place = correcting ? field.screen.valueAt : field.screen.typedAt;
    const int row = top + place.row;
    const TextFieldResult typed = editor.EditTextField(
        row, place.column, correcting ? field.screen.corrected : field.screen.typed);
    WriteCaption(console, top, field, scheme.normal);
    const bool back = typed.outcome == EditOutcome::BackTab;
    const bool take = !back && (!correcting || !typed.text.empty());
    // A refused number leaves line unchanged, so the same field is typed again.
    if (take && !TakeTyped(field, noDay, line, typed.text)) {
      console.Beep();
      continue;
    }
    // Drawn even when nothing was taken, so that the stored value replaces what the editor left on
    // the screen.
    if (correcting) WriteShown(console, scheme, top, field, field.screen.kept, noDay, line);
    if (take && fieldTaken) fieldTaken(&line);
    at = back ? at - 1 : at + 1;
  }
  return true;
}

}  // namespace lunker
