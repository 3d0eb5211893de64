/*
 * Builds the whole log in memory as one ordered JSON array, then prints that array as JSON text or
 * flattens it into CSV rows, so both forms carry the same values. Days follows each day's detail
 * and remarks chains and has DayObject and LineObject turn the records into objects. The date and
 * time converters return nothing for input they cannot read, which becomes null with a line in
 * skipped. The order in which keys are inserted is also the order of the CSV columns.
 */
#include "tools/export.h"

#include <cctype>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "store/records.h"
#include "tools/text.h"

namespace lunker {

namespace {

using Json = nlohmann::ordered_json;

// Two characters as a number, a leading blank read as a leading zero.
std::optional<int> TwoDigits(std::string_view part, bool blankIsZero = false) {
  if (part.size() != 2) return std::nullopt;
  // Without blankIsZero two blanks fail the digit test below, as a blank second character always
  // does: " 7" is 7, "7 " is none.
  if (blankIsZero && part == "  ") return 0;
  const char tens = part[0] == ' ' ? '0' : part[0];
  // The casts matter: isdigit is undefined for a negative char, which a stored byte above 127 can
  // be.
  if (!std::isdigit(static_cast<unsigned char>(tens)) ||
      !std::isdigit(static_cast<unsigned char>(part[1]))) {
    return std::nullopt;
  }
  return (tens - '0') * 10 + (part[1] - '0');
}

std::optional<std::string> ClockTime(int hour, int minutes) {
  // Hour 24 is let through and wraps below, so 24 and 30 give "00:30", while hour 25 is refused.
  if (hour < 0 || hour > 24 || minutes < 0 || minutes > 59) return std::nullopt;
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d", hour % 24, minutes);
  return std::string(text);
}

// A text with nothing left after trimming becomes null, so JSON shows null and the CSV an empty
// field.
Json TextOrNull(std::string_view stored) {
  std::string text = TrimmedUtf8(stored);
  return text.empty() ? Json(nullptr) : Json(std::move(text));
}

Json ValueOrNull(const std::optional<std::string>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// Turns a stored value through convert; one that is given but unreadable is
// left empty and named in skipped.
template <class Stored, class Convert>
Json Converted(const Stored& stored, bool given, Convert convert, const std::string& what,
               std::vector<std::string>& skipped) {
  // A value that was never given becomes null without a message; given tells the two cases apart,
  // since convert returns nothing for both.
  auto value = convert(stored);
  if (!value && given) skipped.push_back(what + " is not readable; left empty");
  return ValueOrNull(value);
}

// An empty view counts as blank too.
bool Blank(std::string_view text) { return text.find_first_not_of(' ') == std::string::npos; }

Json SolunarField(std::string_view stored, const std::string& where, const char* name,
                  std::vector<std::string>& skipped) {
  return Converted(stored, !Blank(stored), SolunarTime,
                   where + name + " \"" + TrimmedUtf8(stored) + "\"", skipped);
}

// Inserting a key here also adds a CSV column at the same place, because WriteCsv takes its header
// from this object.
Json DayObject(std::int32_t d, const DayRecord& day, std::vector<std::string>& skipped) {
  const std::string where = "day " + std::to_string(d) + ": ";
  Json object;
  object["day"] = d;
  object["date"] = Converted(std::string_view(day.date), !Blank(day.date), IsoDate,
                             where + "date \"" + TrimmedUtf8(day.date) + "\"", skipped);
  object["location"] = TextOrNull(day.location);
  object["airTemp"] = day.airTemp;
  object["sky"] = TextOrNull(day.sky);
  // Kept in hundredths of an inch; 0 means none was given.
  object["barometer"] = day.barometer == 0 ? Json(nullptr) : Json(day.barometer / 100.0);
  // The single character is made a string so that a blank one becomes null like any other text.
  object["baroTrend"] = TextOrNull(std::string(1, day.baroTrend));
  object["windDirection"] = TextOrNull(day.windDirection);
  object["windVelocity"] = TextOrNull(day.windVelocity);
  object["waterTemp"] = TextOrNull(day.waterTemp);
  object["waterLevel"] = day.waterLevel;
  object["levelTrend"] = TextOrNull(std::string(1, day.levelTrend));
  object["waterColor"] = TextOrNull(day.waterColor);
  object["majorHi"] = SolunarField(day.majorHi, where, "majorHi", skipped);
  object["majorLo"] = SolunarField(day.majorLo, where, "majorLo", skipped);
  object["minorHi"] = SolunarField(day.minorHi, where, "minorHi", skipped);
  object["minorLo"] = SolunarField(day.minorLo, where, "minorLo", skipped);
  object["moon"] = TextOrNull(day.moon);
  object["comment"] = TextOrNull(day.comment);
  return object;
}

Json LineObject(std::int32_t n, const DetailRecord& line, std::vector<std::string>& skipped) {
  Json object;
  // A time of 0 means none was entered and stays silent; 1275 has 75 minutes, so it becomes null
  // and is named in skipped.
  object["time"] = Converted(
      line.time, line.time != 0, DetailTime,
      "detail record " + std::to_string(n) + ": time " + std::to_string(line.time), skipped);
  object["area"] = TextOrNull(line.area);
  object["species"] = TextOrNull(line.species);
  object["quantity"] = line.quantity;
  object["fishSize"] = TextOrNull(line.fishSize);
  object["method"] = TextOrNull(line.method);
  object["depth"] = line.depth;
  object["tackle"] = TextOrNull(line.tackle);
  object["lure"] = TextOrNull(line.lure);
  object["lureColor"] = TextOrNull(line.lureColor);
  object["lureSize"] = TextOrNull(line.lureSize);
  return object;
}

// Last is the ordinary end and adds nothing. Otherwise the line names the bad link and its source,
// such as "day 12: detail chain stopped at link 900 from record 40, outside its file"; a badFrom
// of 0 means the day record itself held the link.
void NoteChainEnd(const ChainWalk& walk, std::int32_t d, const char* what,
                  std::vector<std::string>& skipped) {
  if (walk.end == ChainEnd::Last) return;
  std::string line = "day " + std::to_string(d) + ": " + what + " chain stopped at link " +
                     std::to_string(walk.badLink);
  line += walk.badFrom == 0 ? " from the day" : " from record " + std::to_string(walk.badFrom);
  line += walk.end == ChainEnd::Outside ? ", outside its file" : ", back into the chain";
  skipped.push_back(line);
}

Json Days(LogFiles& log, std::vector<std::string>& skipped) {
  for (LogPart part : kLogParts) {
    if (log.TrailingBytes(part) == 0 || part == LogPart::Index) continue;
    // The partial record is numbered one past the whole ones: 10 whole records and 7 bytes over
    // give "partial record 11 (7 bytes) left out". Widening first keeps the + 1 from overflowing.
    skipped.push_back(std::string(FileNameOf(part)) + ": partial record " +
                      std::to_string(static_cast<std::int64_t>(log.Count(part)) + 1) + " (" +
                      std::to_string(log.TrailingBytes(part)) + " bytes) left out");
  }
  Json days = Json::array();
  for (std::int32_t d = 1; d <= log.Count(LogPart::Day); ++d) {
    const DayRecord day = *log.ReadDay(d);
    Json object = DayObject(d, day, skipped);
    Json lines = Json::array();
    // The records the walk gathered are exported even when it ended early; NoteChainEnd then tells
    // where it stopped, after the messages of the lines themselves.
    const ChainWalk lineWalk = log.Walk(LogPart::Detail, day.firstDetail);
    for (std::int32_t n : lineWalk.records)
      lines.push_back(LineObject(n, *log.ReadDetail(n), skipped));
    NoteChainEnd(lineWalk, d, "detail", skipped);
    Json remarksLines = Json::array();
    const ChainWalk remarkWalk = log.Walk(LogPart::Remarks, day.firstRemark);
    // A blank remark stays in the array as an empty string, not null, so WriteCsv can read each
    // element as a string and blank lines between remarks survive.
    for (std::int32_t n : remarkWalk.records)
      remarksLines.push_back(TrimmedUtf8(log.ReadRemark(n)->text));
    NoteChainEnd(remarkWalk, d, "remarks", skipped);
    object["lines"] = std::move(lines);
    object["remarks"] = std::move(remarksLines);
    days.push_back(std::move(object));
  }
  return days;
}

// Quotes a field holding a comma, quote, CR or LF and doubles the quotes inside: 5" bass becomes
// "5"" bass".
void CsvField(std::ostream& out, const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) {
    out << text;
    return;
  }
  out << '"';
  for (char c : text) {
    if (c == '"') out << '"';
    out << c;
  }
  out << '"';
}

// Strings are taken out as they are, because dump would add JSON quotes and escapes; numbers use
// dump and so read the same in both forms.
std::string CsvText(const Json& value) {
  if (value.is_null()) return "";
  if (value.is_string()) return value.get<std::string>();
  return value.dump();
}

void CsvRow(std::ostream& out, const std::vector<std::string>& fields) {
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (k > 0) out << ',';
    CsvField(out, fields[k]);
  }
  out << "\r\n";
}

void WriteCsv(const Json& days, std::ostream& out) {
  // The columns are the JSON document's keys, so both forms name fields alike.
  std::vector<std::string> ignored;
  // Empty records supply the column names even when the log has no days. Messages they cause go to
  // ignored, since they concern no real record.
  const Json noDay = DayObject(0, DayRecord{}, ignored);
  const Json noLine = LineObject(0, DetailRecord{}, ignored);
  std::vector<std::string> header;
  for (const auto& [key, value] : noDay.items()) header.push_back(key);
  header.push_back("remarks");
  header.push_back("line");
  for (const auto& [key, value] : noLine.items()) header.push_back(key);
  CsvRow(out, header);

  for (const Json& day : days) {
    std::vector<std::string> dayFields;
    // These keys come in the header's order because DayObject made both objects. The two arrays
    // Days added are left out here: remarks become one field below, lines become rows.
    for (const auto& [key, value] : day.items()) {
      if (key != "lines" && key != "remarks") dayFields.push_back(CsvText(value));
    }
    std::string remarks;
    for (std::size_t k = 0; k < day["remarks"].size(); ++k) {
      if (k > 0) remarks += '\n';
      remarks += day["remarks"][k].get<std::string>();
    }
    dayFields.push_back(remarks);
    const Json& lines = day["lines"];
    // A day without lines still has its row, with the line fields empty.
    const std::size_t rows = std::max<std::size_t>(lines.size(), 1);
    for (std::size_t k = 0; k < rows; ++k) {
      // The day's fields repeat on each of its rows, so a day with three lines gives three rows
      // that differ from the line number on.
      std::vector<std::string> row = dayFields;
      row.push_back(lines.empty() ? "" : std::to_string(k + 1));
      // Going by noLine's keys keeps the cells under the header and gives the right number of
      // empty ones for a day without lines.
      for (const auto& [key, value] : noLine.items()) {
        row.push_back(lines.empty() ? "" : CsvText(lines[k][key]));
      }
      CsvRow(out, row);
    }
  }
}

}  // namespace

std::optional<std::string> IsoDate(std::string_view stored) {
  if (stored.size() != 6) return std::nullopt;
  auto month = TwoDigits(stored.substr(0, 2));
  auto day = TwoDigits(stored.substr(2, 2));
  auto year = TwoDigits(stored.substr(4, 2));
  if (!month || !day || !year || *month < 1 || *month > 12 || *day < 1 || *day > 31) {
    return std::nullopt;
  }
  char text[40];
  // Years 00 to 29 fall in the 2000s and 30 to 99 in the 1900s: " 70495" gives "1995-07-04" and
  // "070429" gives "2029-07-04".
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", (*year < 30 ? 2000 : 1900) + *year, *month,
                *day);
  return std::string(text);
}

std::optional<std::string> SolunarTime(std::string_view stored) {
  if (stored.size() != 4 || Blank(stored)) return std::nullopt;
  // The hour may not be blank: " 7  " gives "07:00", but "  30" gives none.
  auto hour = TwoDigits(stored.substr(0, 2));
  // Only the hour was entered: the minutes were left blank.
  auto minutes = TwoDigits(stored.substr(2, 2), true);
  if (!hour || !minutes) return std::nullopt;
  return ClockTime(*hour, *minutes);
}

std::optional<std::string> DetailTime(std::int16_t stored) {
  // Zero and negatives are refused before the split into hour and minutes; 1345 then gives
  // "13:45", 30 gives "00:30" and 2400 gives "00:00".
  if (stored <= 0) return std::nullopt;
  return ClockTime(stored / 100, stored % 100);
}

void ExportLog(LogFiles& log, ExportFormat format, std::ostream& out,
               std::vector<std::string>& skipped) {
  // All reading is done before the first byte goes to out, so skipped gets the same lines in
  // either format.
  const Json days = Days(log, skipped);
  if (format == ExportFormat::Json) {
    // The library's dump throws on a string that is not valid UTF-8, so a new text field must go
    // through TrimmedUtf8 as the others do.
    out << days.dump(2) << '\n';
  } else {
    WriteCsv(days, out);
  }
}

}  // namespace lunker
