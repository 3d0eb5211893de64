#pragma once
// A day in the export's columns, for the export and for the deletion, which
// sets the days it takes out beside the log in the export's CSV: each value in
// the form both of the export's forms write it, and the CSV rows made of them
// (one per catch line; RFC 4180, UTF-8, CR LF), so that the import reads
// either back.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/day_reader.h"

namespace lunker {

// One value as both forms write it: none (null in JSON, an empty CSV field),
// text (a JSON string), or a number already in its written form.
struct ExportValue {
  enum class Kind { None, Text, Number } kind = Kind::None;
  std::string text;
  bool freeText = false;  // typed text, which a spreadsheet could take for a formula

  void SetNone() {
    kind = Kind::None;
    freeText = false;
  }
  std::string& SetText() {
    kind = Kind::Text;
    freeText = false;
    text.clear();
    return text;
  }
  void SetNumber(long number);
};

// A day's values in the columns' order: the day number and the general
// fields; each catch line's fields (the first lineCount of lines hold them).
struct DayValues {
  std::vector<ExportValue> day;
  std::vector<std::vector<ExportValue>> lines;
  std::size_t lineCount = 0;
};

// The values of logged, its years in the century window of currentYear; a
// value given but unreadable is left empty and named in skipped.
void ValuesOf(const LoggedDay& logged, int currentYear, DayValues& values,
              std::vector<std::string>& skipped);

// A barometer's inches as both forms write them: the JSON library's form of
// the double hundredths / 100, worked out once per stored value.
std::string_view InchesText(std::int16_t hundredths);

// The CSV's header row, and a day's rows (a day without lines is one row with
// the line fields empty; its remarks lines one field, joined by line feeds).
// dayPart is scratch, kept from day to day.
void AppendCsvHeader(std::string& out);
void AppendCsvDay(std::string& out, const DayValues& values, const LoggedDay& logged,
                  std::string& dayPart);

}  // namespace lunker
