#pragma once
// A day's stored values in the forms other programs read: ISO dates, clock
// times on the 24-hour clock. The export writes them and the statistics
// compare them, so both read them here, beside the table of the fields.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lunker {

struct DayField;

// Whether a whole number's stored value was entered: the program stores a
// field left empty as 0, which the day view leaves blank, so 0 is no value;
// any other number is one, below zero too. A catch's quantity is a count, and
// 0 fish is one.
bool WholeEntered(const DayField& field, std::int16_t stored);

// A text cell of a CSV file as a spreadsheet may open it without running it:
// a text that begins with = + - @, a tab or a CR is a formula to a
// spreadsheet, so it gets an apostrophe before it, as spreadsheet-safe
// exporters write it; so does a text that begins with an apostrophe, so that
// taking the mark off again gives back every text as it was.
bool NeedsSpreadsheetMark(std::string_view text);
inline constexpr char kSpreadsheetMark = '\'';
// A CSV text cell without the mark that NeedsSpreadsheetMark put before it.
std::string_view WithoutSpreadsheetMark(std::string_view cell);
// text appended as one CSV field (RFC 4180): quoted, its quotes doubled, when
// it holds a comma, a quote or a line end.
void AppendCsvField(std::string& out, std::string_view text);

// Two stored characters as a number, a leading blank read as a leading zero;
// with blankIsZero two blanks are 0. None when they are no number.
std::optional<int> TwoDigits(std::string_view part, bool blankIsZero = false);

// Whether the stored text holds nothing but blanks.
bool Blank(std::string_view text);

// MMDDYY (a part may have a leading blank) as YYYY-MM-DD, the year in the
// century window of currentYear (FullYear); none when it is no date.
std::optional<std::string> IsoDate(std::string_view stored, int currentYear);
// A solunar time (hour, then minutes; blank minutes are :00) as HH:MM on the
// 24-hour clock, the hour after midnight as 00; none when blank or no time.
std::optional<std::string> SolunarTime(std::string_view stored);
// A detail line's hour * 100 + minutes the same way; none for 0 or no time.
std::optional<std::string> DetailTime(std::int16_t stored);

}  // namespace lunker
