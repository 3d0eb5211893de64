#pragma once
// Every field of a day's general section and of a catch line, said once: the
// name other programs know it by (the export's column), its kind, its stored
// width and its record member. The export, the statistics and the import walk
// this table instead of naming the fields again.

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
};

// The general section's fields and a catch line's, each in the export's column order.
std::span<const DayField> GeneralFields();
std::span<const DayField> LineFields();

// The field of that name (exact, as the export writes it), or none.
const DayField* FindField(std::string_view name);

// Whether the field is kept as text in its record (Text, Date, SolunarTime, Tendency).
bool StoredAsText(const DayField& field);

// A field's stored value: text-backed fields as stored (full width, blanks
// included; a tendency as its one character), numbers as stored. A line field
// reads line, a day field day.
std::string StoredText(const DayField& field, const DayRecord& day, const DetailRecord& line);
std::int16_t StoredNumber(const DayField& field, const DayRecord& day, const DetailRecord& line);

// Puts a value into the field's member: text fitted to the field's width (a
// tendency takes the first character, a blank when empty), a number as given.
void SetStoredText(const DayField& field, DayRecord& day, DetailRecord& line,
                   std::string_view text);
void SetStoredNumber(const DayField& field, DayRecord& day, DetailRecord& line,
                     std::int16_t number);

}  // namespace lunker
