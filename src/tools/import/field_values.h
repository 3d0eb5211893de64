#pragma once
// The way back from the export's text to a stored field: each kind of field
// has one rule that checks a value as the export writes it and gives its
// stored form, so that exporting what was imported gives the same text.

#include <optional>
#include <string>
#include <string_view>

#include "layout/day_fields.h"

namespace lunker {

// UTF-8 text as code page 437 bytes; none (with why) when it is not UTF-8 or
// holds a character code page 437 does not have.
std::optional<std::string> Cp437Text(std::string_view utf8, std::string* why = nullptr);

// Checks text against field and puts its stored form into day or line (a day
// field into day, a line field into line). Returns why it cannot be stored, or
// none. An empty text is a value not given. Dates take a four-digit year whose
// last two digits the century rule turns back into it, around currentYear; a
// day 1 to 31 that the month does not have is stored, with a word in note.
std::optional<std::string> PutFieldValue(const DayField& field, std::string_view text,
                                         int currentYear, DayRecord& day, DetailRecord& line,
                                         std::string* note = nullptr);

// A remarks line: text of at most the remarks record's width.
std::optional<std::string> RemarksLineText(std::string_view utf8, std::string& stored);

}  // namespace lunker
