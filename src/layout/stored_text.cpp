/*
 * Turns stored dates and times into fixed-width text and puts text into CSV form, where a cell may
 * carry a mark that keeps it from being read as a formula. Text-backed dates and times are split
 * into pairs of characters, read by TwoDigits, checked for range and written into a template
 * string. One part that fails gives nullopt for the whole value. No state is kept between calls.
 */
#include "layout/stored_text.h"

#include <cctype>
#include <cstdio>

#include "base/century.h"
#include "layout/day_fields.h"

namespace lunker {

namespace {

// Two digits of n (0 to 99) at out.
void PutTwoDigits(char* out, int n) {
  out[0] = static_cast<char>('0' + n / 10);
  out[1] = static_cast<char>('0' + n % 10);
}

// Hour 24 is let through and wraps to 00, so hour 24 with minutes 30 gives "00:30".
std::optional<std::string> ClockTime(int hour, int minutes) {
  if (hour < 0 || hour > 24 || minutes < 0 || minutes > 59) return std::nullopt;
  // Formatted by hand: the export writes one for nearly every line it writes.
  std::string text = "00:00";
  PutTwoDigits(text.data(), hour % 24);
  PutTwoDigits(text.data() + 3, minutes);
  return text;
}

}  // namespace

std::optional<int> TwoDigits(std::string_view part, bool blankIsZero) {
  if (part.size() != 2) return std::nullopt;
  if (blankIsZero && part == "  ") return 0;
  // Only the first place may be blank: " 7" gives 7, while "7 " is refused.
  const char tens = part[0] == ' ' ? '0' : part[0];
  if (!std::isdigit(static_cast<unsigned char>(tens)) ||
      !std::isdigit(static_cast<unsigned char>(part[1]))) {
    return std::nullopt;
  }
  return (tens - '0') * 10 + (part[1] - '0');
}

bool WholeEntered(const DayField& field, std::int16_t stored) {
  // The quantity is recognised by its member pointer, not by its name in the table.
  return stored != 0 || field.lineNumber == &DetailRecord::quantity;
}

namespace {
bool StartsFormula(std::string_view text) {
  return !text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@' ||
                           text[0] == '\t' || text[0] == '\r' || text[0] == kSpreadsheetMark);
}
}  // namespace

bool NeedsSpreadsheetMark(std::string_view text) { return StartsFormula(text); }

std::string_view WithoutSpreadsheetMark(std::string_view cell) {
  // The mark comes off only where the text after it would have needed one: "'=A1" becomes "=A1",
  // while "'abc" stays whole.
  if (cell.size() >= 2 && cell[0] == kSpreadsheetMark && StartsFormula(cell.substr(1)))
    cell.remove_prefix(1);
  return cell;
}

void AppendCsvField(std::string& out, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

bool Blank(std::string_view text) { return text.find_first_not_of(' ') == std::string::npos; }

std::optional<std::string> IsoDate(std::string_view stored, int currentYear) {
  if (stored.size() != 6) return std::nullopt;
  auto month = TwoDigits(stored.substr(0, 2));
  auto day = TwoDigits(stored.substr(2, 2));
  auto year = TwoDigits(stored.substr(4, 2));
  if (!month || !day || !year || *month < 1 || *month > 12 || *day < 1 || *day > 31) {
    return std::nullopt;
  }
  const int fullYear = FullYear(*year, currentYear);
  // PutTwoDigits holds two digits at most, so a year outside 0 to 9999 is left to snprintf.
  if (fullYear < 0 || fullYear > 9999) {
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", fullYear, *month, *day);
    return std::string(text);
  }
  std::string text = "0000-00-00";
  PutTwoDigits(text.data(), fullYear / 100);
  PutTwoDigits(text.data() + 2, fullYear % 100);
  PutTwoDigits(text.data() + 5, *month);
  PutTwoDigits(text.data() + 8, *day);
  return text;
}

std::optional<std::string> SolunarTime(std::string_view stored) {
  if (stored.size() != 4 || Blank(stored)) return std::nullopt;
  auto hour = TwoDigits(stored.substr(0, 2));
  // Only the hour was entered: the minutes were left blank.
  auto minutes = TwoDigits(stored.substr(2, 2), true);
  if (!hour || !minutes) return std::nullopt;
  return ClockTime(*hour, *minutes);
}

std::optional<std::string> DetailTime(std::int16_t stored) {
  // 2430 splits into 24 and 30 and gives "00:30"; 1275 has minutes 75 and gives nothing.
  if (stored <= 0) return std::nullopt;
  return ClockTime(stored / 100, stored % 100);
}

}  // namespace lunker
