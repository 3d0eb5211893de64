#pragma once
// Every field of a day's general section and of a catch line, said once: the
// name other programs know it by (the export's column), its kind, its stored
// width, its record member, and where and how the screens and the report show
// it. The export, the statistics, the import, the day entry, the corrections,
// the day view and the report walk this table instead of naming the fields
// again, so moving or widening a field is one edit here.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "store/records.h"

namespace lunker {

enum class FieldKind {
  Text,         // blank-padded code page 437 text of width characters
  Whole,        // a 16-bit whole number
  Hundredths,   // a 16-bit number of hundredths (the barometer), 0 = not given
  Tendency,     // one character: '+' rising, '-' falling, ' ' not given
  Date,         // MMDDYY, a one-digit part with a leading blank
  SolunarTime,  // HHMM as text, the minutes blank when not typed, all blank = none
  LineTime,     // hour * 100 + minutes as a number, hour 24 after midnight, 0 = none
};

enum class FieldOf { Day, Line };

// A place on the screen: the row an offset from its block's top row (the
// general section's rule, a catch line's first row), the column as it is.
struct Spot {
  int row = 0;
  int column = 0;
};

// How a value is written in one place.
enum class ShowForm : std::uint8_t {
  None,         // not written there
  Text,         // the stored text in width places
  TrimmedText,  // the same without its trailing blanks
  Picture,      // the number through picture ("####": right-justified)
  ListNumber,   // a minus sign or a blank, the digits, one blank
  Barometer,    // hundredths as "##.##"
  Mark,         // a tendency's up or down arrow, else a blank
  Words,        // a tendency as "(Rising)" or "(Falling)", else steady
  Clock,        // a time as "hh:mm AM"
  Date,         // MMDDYY as "MM/DD/YY"
};

// What takes the place of a value that holds nothing.
enum class WhenEmpty : std::uint8_t {
  Written,  // the form is written whatever the value holds
  Left,     // written only above 0, above blanks, given or rising/falling; else
            // nothing, the unit neither
  Blanked,  // width blanks, for a number that is 0 (Written is taken for any other)
  Dotted,   // a time: "..:.." in the normal colours when it is 0
};

// A time is typed and shown in eight places: hour, ":", minutes, a blank, "AM"/"PM".
inline constexpr int kClockPlaces = 8;

struct Shown {
  ShowForm form = ShowForm::None;
  int width = 0;  // Text, TrimmedText: places; Blanked: the blanks for a 0
  WhenEmpty empty = WhenEmpty::Written;
  const char* picture = nullptr;  // Picture
  const char* unit = nullptr;     // after the value: at unitColumn, or right after it when 0
  int unitColumn = 0;
  const char* steady = "";  // Words: a tendency neither rising nor falling
};

// The headings lit with a general field's caption while it is typed.
enum class CaptionGroup : std::uint8_t { None, General, Weather, Wind, Water, Major, Minor };

// What a new value is taken as beyond its kind.
enum class Typing : std::uint8_t {
  AsTyped,
  Capitals,  // required, kept in capitals and cut to the stored width
};

struct FieldScreen {
  // The caption and where it stands; none for the date (shown within the
  // rule, at valueAt) and for a tendency, which is typed under the caption of the field before it.
  const char* caption = nullptr;
  Spot captionAt;
  CaptionGroup group = CaptionGroup::None;
  Spot valueAt;                      // where the day view and the corrections show it
  Shown viewed;                      // the day view
  Spot typedAt;                      // where the day entry types it (a new catch line's too)
  int typed = 0;                     // the places it takes there; a time always takes eight
  const char* typingUnit = nullptr;  // the day entry writes it beside the field first
  int typingUnitColumn = 0;
  int promptColumn = 0;  // a tendency: where the day entry's plus-minus prompt goes
  int corrected = 0;     // the places a correction takes, typed at valueAt
  Shown kept;            // what a correction leaves in the field once passed
  Typing typing = Typing::AsTyped;
  // The date, the location and the comment: the column of the day's line in
  // the look-up's list, where a correction also types them; 0 for the rest.
  int listColumn = 0;
};

struct DayField {
  const char* name;
  FieldOf of;
  FieldKind kind;
  std::size_t width;  // stored characters; 0 for the numbers
  // Exactly one member is set, the one the kind is stored in.
  std::string DayRecord::*dayText = nullptr;         // Text, Date, SolunarTime
  std::int16_t DayRecord::*dayNumber = nullptr;      // Whole, Hundredths
  char DayRecord::*dayTrend = nullptr;               // Tendency
  std::string DetailRecord::*lineText = nullptr;     // Text
  std::int16_t DetailRecord::*lineNumber = nullptr;  // Whole, LineTime
  FieldScreen screen{};
  Shown printed{};  // the printed report
};

// A heading of the general section: a caption of no field of its own, lit
// while a field of one of its groups is typed.
struct Heading {
  const char* caption;
  Spot at;
  unsigned groups;  // bit 1 << CaptionGroup
};

// The general section's fields and a catch line's, each in the export's column order.
std::span<const DayField> GeneralFields();
std::span<const DayField> LineFields();

// The general fields after the date in the order the day entry and the
// corrections type them.
std::span<const DayField* const> GeneralTypingOrder();

// The general section's headings; the last is the section's own name.
std::span<const Heading> GeneralHeadings();

// Whether the heading lights with the field.
bool HeadingLitWith(const Heading& heading, const DayField& field);

// The field whose caption is lit while field is typed: its own, or for a
// tendency the one before it in the table.
const DayField& CaptionField(const DayField& field);

// The field of that name (exact, as the export writes it), or none.
const DayField* FindField(std::string_view name);

// Whether the field is kept as text in its record (Text, Date, SolunarTime, Tendency).
bool StoredAsText(const DayField& field);

// A field's stored value: text-backed fields as stored (full width, blanks
// included; a tendency as its one character), numbers as stored. A line field
// reads line, a day field day.
std::string StoredText(const DayField& field, const DayRecord& day, const DetailRecord& line);
std::int16_t StoredNumber(const DayField& field, const DayRecord& day, const DetailRecord& line);

// Where a field's stored bytes lie in its record's image (the day's or a
// catch line's): text at its width, a number in its two bytes, a tendency in
// its one, for a reader that takes values straight from the bytes.
struct ImagePlace {
  std::size_t offset = 0, width = 0;
};
ImagePlace ImagePlaceOf(const DayField& field);

// Puts a value into the field's member: text fitted to the field's width (a
// tendency takes the first character, a blank when empty), a number as given.
void SetStoredText(const DayField& field, DayRecord& day, DetailRecord& line,
                   std::string_view text);
void SetStoredNumber(const DayField& field, DayRecord& day, DetailRecord& line,
                     std::int16_t number);

}  // namespace lunker
