#include "tools/import/field_values.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "base/century.h"
#include "base/cp437.h"
#include "base/text.h"
#include "base/utf8.h"

namespace lunker {

namespace {

bool Digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A number of at most a few digits; the callers check its size.
int Number(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

bool PrintableAscii(std::string_view text) {
  for (char c : text) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

std::optional<std::string> FitsText(std::string_view utf8, std::size_t width, std::string& stored) {
  // Printable ASCII is its own code page 437 text: nothing to convert.
  if (utf8.size() <= width && PrintableAscii(utf8)) {
    stored.assign(utf8);
    return std::nullopt;
  }
  std::string why;
  std::optional<std::string> text = Cp437Text(utf8, &why);
  if (!text) return why;
  if (text->size() > width) return "longer than " + std::to_string(width) + " characters";
  stored = std::move(*text);
  return std::nullopt;
}

std::optional<std::string> WholeNumber(std::string_view text, std::int16_t& number) {
  if (text.empty()) {
    number = 0;
    return std::nullopt;
  }
  const bool negative = text.front() == '-';
  std::string_view digits = negative ? text.substr(1) : text;
  // A spreadsheet may write a whole number with a decimal part of zeros: 72.0.
  if (const std::size_t point = digits.find('.');
      point != std::string_view::npos && point > 0 && point + 1 < digits.size() &&
      digits.find_first_not_of('0', point + 1) == std::string_view::npos) {
    digits = digits.substr(0, point);
  }
  if (!Digits(digits)) return "not a whole number";
  const std::size_t first = std::min(digits.find_first_not_of('0'), digits.size());
  const long value = digits.size() - first > 5 ? 100000 : Number(digits.substr(first));
  const long signedValue = negative ? -value : value;
  if (signedValue < INT16_MIN || signedValue > INT16_MAX) return "outside -32768 to 32767";
  number = static_cast<std::int16_t>(signedValue);
  return std::nullopt;
}

std::optional<std::string> HundredthsNumber(std::string_view text, std::int16_t& number) {
  if (text.empty()) {
    number = 0;
    return std::nullopt;
  }
  const std::size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  std::string fraction(point == std::string_view::npos ? "" : text.substr(point + 1));
  const bool negative = !whole.empty() && whole.front() == '-';
  if (negative) whole.remove_prefix(1);
  if (!Digits(whole) || (point != std::string_view::npos && !Digits(fraction)) ||
      fraction.size() > 2) {
    return "not a number with at most two decimals";
  }
  fraction.resize(2, '0');
  const std::size_t first = std::min(whole.find_first_not_of('0'), whole.size());
  const long hundredths =
      whole.size() - first > 3 ? 100000 : Number(whole.substr(first)) * 100L + Number(fraction);
  const long signedValue = negative ? -hundredths : hundredths;
  if (signedValue < INT16_MIN || signedValue > INT16_MAX) return "outside -327.68 to 327.67";
  number = static_cast<std::int16_t>(signedValue);
  return std::nullopt;
}

// Two digits, as typing every digit of a date's part or a time's hour stores
// them: the export writes both stored forms of one value alike (06 and a blank
// and 6 are both June), so the import gives the one that is typed in full.
std::string TwoPlaces(int value) {
  if (value >= 0 && value <= 99) {
    return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
  }
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

std::optional<std::string> StoredDate(std::string_view text, int currentYear, std::string& stored,
                                      std::string* note) {
  if (text.empty()) {
    stored.assign(kDateWidth, ' ');
    return std::nullopt;
  }
  if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !Digits(text.substr(0, 4)) ||
      !Digits(text.substr(5, 2)) || !Digits(text.substr(8, 2))) {
    // 6/14/2024 or 14.06.2024 is a spreadsheet's own form, which cannot be read for sure.
    return "not a date; dates are YYYY-MM-DD, such as 2024-06-14";
  }
  const int year = Number(text.substr(0, 4)), month = Number(text.substr(5, 2)),
            day = Number(text.substr(8, 2));
  if (month < 1 || month > 12 || day < 1 || day > 31) return "no such date";
  // The log's date field takes days 1 to 31 in any month, and a log may hold
  // such a day: the export writes it as stored, so it comes back as stored.
  if (day > DaysInMonth(year, month) && note) {
    *note = std::string(text) + " is no calendar date; stored as given, as the log may hold it";
  }
  // The log keeps two digits; only a year they give back is kept.
  if (FullYear(year % 100, currentYear) != year) {
    const int last = currentYear + kCenturyLookAhead;
    return "the year must be " + std::to_string(last - 99) + " to " + std::to_string(last);
  }
  stored = TwoPlaces(month) + TwoPlaces(day) + TwoPlaces(year % 100);
  return std::nullopt;
}

// HH:MM (or H:MM, as a spreadsheet writes it) on the 24-hour clock as hour
// and minutes, the hour after midnight as 24.
std::optional<std::string> ClockTime(std::string_view text, int& hour, int& minutes) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon < 1 || colon > 2 || text.size() != colon + 3 ||
      !Digits(text.substr(0, colon)) || !Digits(text.substr(colon + 1))) {
    return "not a time HH:MM";
  }
  hour = Number(text.substr(0, colon));
  minutes = Number(text.substr(colon + 1));
  if (hour > 23 || minutes > 59) return "no such time";
  if (hour == 0) hour = 24;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> Cp437Text(std::string_view utf8, std::string* why) {
  std::string text;
  text.reserve(utf8.size());
  for (std::size_t k = 0; k < utf8.size();) {
    // Printable ASCII is its own byte in code page 437: the common case, taken whole.
    const std::size_t plain = k;
    while (k < utf8.size() && utf8[k] >= 0x20 && utf8[k] <= 0x7E) ++k;
    text.append(utf8.data() + plain, k - plain);
    if (k == utf8.size()) break;
    const std::optional<char32_t> cp = DecodeUtf8(utf8, k);
    if (!cp) {
      if (why) *why = "not UTF-8";
      return std::nullopt;
    }
    const std::optional<std::uint8_t> byte = Cp437Byte(*cp);
    if (!byte) {
      if (why) {
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(*cp));
        *why = std::string("the character ") + name + " is not in code page 437";
      }
      return std::nullopt;
    }
    text += static_cast<char>(*byte);
  }
  return text;
}

std::optional<std::string> PutFieldValue(const DayField& field, std::string_view text,
                                         int currentYear, DayRecord& day, DetailRecord& line,
                                         std::string* note) {
  // Blanks around a number, a date, a time or a tendency carry nothing (a
  // spreadsheet pads numbers); a text keeps its own.
  if (field.kind != FieldKind::Text) {
    const std::size_t first = text.find_first_not_of(' ');
    text = first == std::string_view::npos
               ? std::string_view()
               : text.substr(first, text.find_last_not_of(' ') - first + 1);
  }
  // Kept from call to call, so that a value in the import's millions allocates nothing.
  thread_local std::string stored;
  stored.clear();
  std::int16_t number = 0;
  std::optional<std::string> why;
  switch (field.kind) {
    case FieldKind::Text:
      why = FitsText(text, field.width, stored);
      // The program keeps locations in capitals and finds them by their
      // capitals: one in small letters could never be looked up.
      if (field.dayText == &DayRecord::location) stored = UpperCase(std::move(stored));
      break;
    case FieldKind::Tendency:
      if (text != "" && text != "+" && text != "-") return "not + (rising), - (falling) or empty";
      stored = text.empty() ? " " : std::string(text);
      break;
    case FieldKind::Date:
      why = StoredDate(text, currentYear, stored, note);
      break;
    case FieldKind::SolunarTime: {
      int hour = 0, minutes = 0;
      if (text.empty()) {
        stored.assign(kSolunarTimeWidth, ' ');
      } else if (!(why = ClockTime(text, hour, minutes))) {
        stored = TwoPlaces(hour) + TwoPlaces(minutes);
      }
      break;
    }
    case FieldKind::Whole:
      why = WholeNumber(text, number);
      break;
    case FieldKind::Hundredths:
      why = HundredthsNumber(text, number);
      break;
    case FieldKind::LineTime: {
      int hour = 0, minutes = 0;
      if (!text.empty() && !(why = ClockTime(text, hour, minutes))) {
        number = static_cast<std::int16_t>(hour * 100 + minutes);
      }
      break;
    }
  }
  if (why) return why;
  if (StoredAsText(field)) {
    SetStoredText(field, day, line, stored);
  } else {
    SetStoredNumber(field, day, line, number);
  }
  return std::nullopt;
}

std::optional<std::string> RemarksLineText(std::string_view utf8, std::string& stored) {
  return FitsText(utf8, kRemarksTextWidth, stored);
}

}  // namespace lunker
