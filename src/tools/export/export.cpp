#include "tools/export/export.h"

#include <cctype>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "base/text.h"
#include "layout/day_fields.h"
#include "layout/stored_text.h"
#include "store/day_reader.h"
#include "store/records.h"

namespace lunker {

namespace {

using Json = nlohmann::ordered_json;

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
  auto value = convert(stored);
  if (!value && given) skipped.push_back(what + " is not readable; left empty");
  return ValueOrNull(value);
}

// One field of the table as the export writes it; a value that is given but
// unreadable is left empty and named in skipped, after where.
Json FieldJson(const DayField& field, const DayRecord& day, const DetailRecord& line,
               int currentYear, const std::string& where, std::vector<std::string>& skipped) {
  switch (field.kind) {
    case FieldKind::Text:
    case FieldKind::Tendency:
      return TextOrNull(StoredText(field, day, line));
    case FieldKind::Whole:
      return StoredNumber(field, day, line);
    case FieldKind::Hundredths: {
      // 0 means none was given.
      const std::int16_t hundredths = StoredNumber(field, day, line);
      return hundredths == 0 ? Json(nullptr) : Json(hundredths / 100.0);
    }
    case FieldKind::Date:
    case FieldKind::SolunarTime: {
      const std::string stored = StoredText(field, day, line);
      auto convert = [&](std::string_view text) {
        return field.kind == FieldKind::Date ? IsoDate(text, currentYear) : SolunarTime(text);
      };
      return Converted(std::string_view(stored), !Blank(stored), convert,
                       where + field.name + " \"" + TrimmedUtf8(stored) + "\"", skipped);
    }
    case FieldKind::LineTime: {
      const std::int16_t stored = StoredNumber(field, day, line);
      return Converted(stored, stored != 0, DetailTime,
                       where + field.name + " " + std::to_string(stored), skipped);
    }
  }
  return Json(nullptr);
}

Json DayObject(std::int32_t d, const DayRecord& day, int currentYear,
               std::vector<std::string>& skipped) {
  const std::string where = "day " + std::to_string(d) + ": ";
  Json object;
  object["day"] = d;
  const DetailRecord noLine;
  for (const DayField& field : GeneralFields()) {
    object[field.name] = FieldJson(field, day, noLine, currentYear, where, skipped);
  }
  return object;
}

Json LineObject(std::int32_t n, const DetailRecord& line, int currentYear,
                std::vector<std::string>& skipped) {
  const std::string where = "detail record " + std::to_string(n) + ": ";
  Json object;
  const DayRecord noDay;
  for (const DayField& field : LineFields()) {
    object[field.name] = FieldJson(field, noDay, line, currentYear, where, skipped);
  }
  return object;
}

// What the reader leaves out of a day, held until the day's own lines are
// told, so each day's lines come in the order the day is written.
class HeldDrops : public DropReporter {
 public:
  void Dropped(const LogDrop& drop) override { held_.push_back(drop.Sentence()); }
  void MoveInto(std::vector<std::string>& skipped) {
    for (std::string& line : held_) skipped.push_back(std::move(line));
    held_.clear();
  }

 private:
  std::vector<std::string> held_;
};

Json Days(LogFiles& log, int currentYear, std::vector<std::string>& skipped) {
  HeldDrops drops;
  DayReader reader(log, drops);
  drops.MoveInto(skipped);
  Json days = Json::array();
  LoggedDay day;
  while (reader.Next(day)) {
    Json object = DayObject(day.number, day.day, currentYear, skipped);
    Json lines = Json::array();
    for (std::size_t k = 0; k < day.lines.size(); ++k)
      lines.push_back(LineObject(day.lineRecords[k], day.lines[k], currentYear, skipped));
    Json remarksLines = Json::array();
    for (const std::string& remark : day.remarks) remarksLines.push_back(remark);
    drops.MoveInto(skipped);
    object["lines"] = std::move(lines);
    object["remarks"] = std::move(remarksLines);
    days.push_back(std::move(object));
  }
  drops.MoveInto(skipped);
  return days;
}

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
  const Json noDay = DayObject(0, DayRecord{}, 0, ignored);
  const Json noLine = LineObject(0, DetailRecord{}, 0, ignored);
  std::vector<std::string> header;
  for (const auto& [key, value] : noDay.items()) header.push_back(key);
  header.push_back("remarks");
  header.push_back("line");
  for (const auto& [key, value] : noLine.items()) header.push_back(key);
  CsvRow(out, header);

  for (const Json& day : days) {
    std::vector<std::string> dayFields;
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
      std::vector<std::string> row = dayFields;
      row.push_back(lines.empty() ? "" : std::to_string(k + 1));
      for (const auto& [key, value] : noLine.items()) {
        row.push_back(lines.empty() ? "" : CsvText(lines[k][key]));
      }
      CsvRow(out, row);
    }
  }
}

}  // namespace

void ExportLog(LogFiles& log, ExportFormat format, int currentYear, std::ostream& out,
               std::vector<std::string>& skipped) {
  const Json days = Days(log, currentYear, skipped);
  if (format == ExportFormat::Json) {
    out << days.dump(2) << '\n';
  } else {
    WriteCsv(days, out);
  }
}

}  // namespace lunker
