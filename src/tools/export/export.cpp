#include "tools/export/export.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "base/text.h"
#include "layout/day_fields.h"
#include "layout/stored_text.h"
#include "store/day_reader.h"
#include "store/records.h"

namespace lunker {

namespace {

// One value as both forms write it: none (null in JSON, an empty CSV field),
// text (a JSON string), or a number already in its written form.
struct Value {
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
  void SetNumber(long number) {
    kind = Kind::Number;
    freeText = false;
    char digits[24];
    text.assign(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
  }
};

// A barometer's inches written as the JSON library writes the double
// hundredths / 100, worked out once per stored value.
const std::string& Inches(std::int16_t hundredths) {
  static std::array<std::string, 65536> written;
  std::string& text = written[static_cast<std::uint16_t>(hundredths)];
  if (text.empty()) text = nlohmann::json(hundredths / 100.0).dump();
  return text;
}

// Sets value from one field of the table; a value that is given but
// unreadable is left empty and named in skipped, after where.
void FieldValue(const DayField& field, const DayRecord& day, const DetailRecord& line,
                int currentYear, const char* where, std::int32_t whereNumber, Value& value,
                std::vector<std::string>& skipped) {
  const auto unreadable = [&](const std::string& shown) {
    skipped.push_back(where + std::to_string(whereNumber) + ": " + field.name + " " + shown +
                      " is not readable; left empty");
  };
  switch (field.kind) {
    case FieldKind::Text:
    case FieldKind::Tendency: {
      std::string& text = value.SetText();
      if (field.dayTrend != nullptr) {
        const char trend = day.*field.dayTrend;
        AppendTrimmedUtf8(text, std::string_view(&trend, 1));
      } else {
        AppendTrimmedUtf8(text,
                          field.dayText != nullptr ? day.*field.dayText : line.*field.lineText);
      }
      if (text.empty()) value.SetNone();
      value.freeText = field.kind == FieldKind::Text;
      return;
    }
    case FieldKind::Whole: {
      // Not entered is a blank cell, as the day view shows it.
      const std::int16_t number = StoredNumber(field, day, line);
      if (WholeEntered(field, number)) {
        value.SetNumber(number);
      } else {
        value.SetNone();
      }
      return;
    }
    case FieldKind::Hundredths: {
      // 0 means none was given.
      const std::int16_t hundredths = StoredNumber(field, day, line);
      if (hundredths == 0) {
        value.SetNone();
      } else {
        value.kind = Value::Kind::Number;
        value.text = Inches(hundredths);
      }
      return;
    }
    case FieldKind::Date:
    case FieldKind::SolunarTime: {
      const std::string& stored = day.*field.dayText;
      const std::optional<std::string> converted =
          field.kind == FieldKind::Date ? IsoDate(stored, currentYear) : SolunarTime(stored);
      if (converted) {
        value.SetText() = *converted;
        return;
      }
      value.SetNone();
      if (!Blank(stored)) unreadable("\"" + TrimmedUtf8(stored) + "\"");
      return;
    }
    case FieldKind::LineTime: {
      const std::int16_t stored = StoredNumber(field, day, line);
      const std::optional<std::string> converted = DetailTime(stored);
      if (converted) {
        value.SetText() = *converted;
        return;
      }
      value.SetNone();
      if (stored != 0) unreadable(std::to_string(stored));
      return;
    }
  }
  value.SetNone();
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

// A day's values in the columns' order: the day number and the general
// fields; each catch line's fields; the remarks lines.
struct DayValues {
  std::vector<Value> day;
  std::vector<std::vector<Value>> lines;
  std::size_t lineCount = 0;
};

void ValuesOf(const LoggedDay& logged, int currentYear, DayValues& values,
              std::vector<std::string>& skipped) {
  const std::span<const DayField> general = GeneralFields(), lineFields = LineFields();
  values.day.resize(general.size() + 1);
  values.day[0].SetNumber(logged.number);
  static const DetailRecord noLine;
  static const DayRecord noDay;
  for (std::size_t k = 0; k < general.size(); ++k) {
    FieldValue(general[k], logged.day, noLine, currentYear, "day ", logged.number,
               values.day[k + 1], skipped);
  }
  values.lineCount = logged.lines.size();
  if (values.lines.size() < values.lineCount) values.lines.resize(values.lineCount);
  for (std::size_t n = 0; n < values.lineCount; ++n) {
    std::vector<Value>& line = values.lines[n];
    line.resize(lineFields.size());
    for (std::size_t k = 0; k < lineFields.size(); ++k) {
      FieldValue(lineFields[k], noDay, logged.lines[n], currentYear, "detail record ",
                 logged.lineRecords[n], line[k], skipped);
    }
  }
}

// JSON strings escaped as the JSON library escapes them (its default: UTF-8
// kept as it is, controls as \b \f \n \r \t or \u00XX).
void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t k = 0; k < text.size(); ++k) {
    // What needs no escape goes in a run at a time.
    std::size_t run = k;
    while (run < text.size() && text[run] != '"' && text[run] != '\\' &&
           static_cast<unsigned char>(text[run]) >= 0x20)
      ++run;
    out.append(text.data() + k, run - k);
    if (run == text.size()) break;
    k = run;
    const char c = text[k];
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void AppendJsonValue(std::string& out, const Value& value) {
  switch (value.kind) {
    case Value::Kind::None:
      out += "null";
      return;
    case Value::Kind::Text:
      AppendJsonString(out, value.text);
      return;
    case Value::Kind::Number:
      out += value.text;
      return;
  }
}

// The start of each member's line, '    "name": ', made once per field.
std::vector<std::string> MemberStarts(std::string_view indent, const char* first,
                                      std::span<const DayField> fields) {
  std::vector<std::string> starts;
  const auto add = [&](const char* name) {
    std::string start(indent);
    AppendJsonString(start, name);
    start += ": ";
    starts.push_back(std::move(start));
  };
  if (first != nullptr) add(first);
  for (const DayField& field : fields) add(field.name);
  return starts;
}

// An object's members, one a line, as the JSON library prints them with an
// indent of 2; more says a member follows them.
void AppendJsonMembers(std::string& out, const std::vector<std::string>& starts,
                       const std::vector<Value>& values, bool more) {
  for (std::size_t k = 0; k < values.size(); ++k) {
    out += starts[k];
    AppendJsonValue(out, values[k]);
    if (k + 1 < values.size() || more) out += ',';
    out += '\n';
  }
}

// One day as an element of the document's array.
void AppendJsonDay(std::string& out, const DayValues& values, const LoggedDay& logged) {
  static const std::vector<std::string> dayStarts = MemberStarts("    ", "day", GeneralFields());
  static const std::vector<std::string> lineStarts =
      MemberStarts("        ", nullptr, LineFields());
  out += "  {\n";
  AppendJsonMembers(out, dayStarts, values.day, true);
  if (values.lineCount == 0) {
    out += "    \"lines\": [],\n";
  } else {
    out += "    \"lines\": [\n";
    for (std::size_t n = 0; n < values.lineCount; ++n) {
      out += "      {\n";
      AppendJsonMembers(out, lineStarts, values.lines[n], false);
      out += n + 1 < values.lineCount ? "      },\n" : "      }\n";
    }
    out += "    ],\n";
  }
  if (logged.remarks.empty()) {
    out += "    \"remarks\": []\n";
  } else {
    out += "    \"remarks\": [\n";
    for (std::size_t k = 0; k < logged.remarks.size(); ++k) {
      out += "      ";
      AppendJsonString(out, logged.remarks[k]);
      out += k + 1 < logged.remarks.size() ? ",\n" : "\n";
    }
    out += "    ]\n";
  }
  out += "  }";
}

void AppendCsvField(std::string& out, std::string_view text) {
  bool quoted = false;
  for (char c : text) quoted |= c == ',' || c == '"' || c == '\r' || c == '\n';
  if (!quoted) {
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

// A typed text cell a spreadsheet would run as a formula gets its mark
// (numbers, a negative one too, and JSON are written as they are).
void AppendCsvText(std::string& out, std::string_view text) {
  if (!NeedsSpreadsheetMark(text)) return AppendCsvField(out, text);
  std::string marked(1, kSpreadsheetMark);
  marked += text;
  AppendCsvField(out, marked);
}

void AppendCsvValue(std::string& out, const Value& value) {
  if (value.kind == Value::Kind::None) return;
  if (value.freeText) return AppendCsvText(out, value.text);
  AppendCsvField(out, value.text);
}

void AppendCsvHeader(std::string& out) {
  // The columns are the JSON document's keys, so both forms name fields alike.
  out += "day";
  for (const DayField& field : GeneralFields()) (out += ',') += field.name;
  out += ",remarks,line";
  for (const DayField& field : LineFields()) (out += ',') += field.name;
  out += "\r\n";
}

// One row per catch line, each carrying its day's fields; a day without lines
// still has its row, with the line fields empty.
void AppendCsvDay(std::string& out, const DayValues& values, const LoggedDay& logged,
                  std::string& dayPart) {
  dayPart.clear();
  for (std::size_t k = 0; k < values.day.size(); ++k) {
    if (k > 0) dayPart += ',';
    AppendCsvValue(dayPart, values.day[k]);
  }
  dayPart += ',';
  std::string remarks;
  for (std::size_t k = 0; k < logged.remarks.size(); ++k) {
    if (k > 0) remarks += '\n';
    remarks += logged.remarks[k];
  }
  AppendCsvText(dayPart, remarks);
  if (values.lineCount == 0) {
    out += dayPart;
    out += ',';
    for (std::size_t k = 0; k < LineFields().size(); ++k) out += ',';
    out += "\r\n";
    return;
  }
  for (std::size_t n = 0; n < values.lineCount; ++n) {
    out += dayPart;
    out += ',';
    out += std::to_string(n + 1);
    for (const Value& value : values.lines[n]) {
      out += ',';
      AppendCsvValue(out, value);
    }
    out += "\r\n";
  }
}

// Text is handed to out in pieces of about this size.
constexpr std::size_t kChunk = 1 << 16;

}  // namespace

void ExportLog(LogFiles& log, ExportFormat format, int currentYear, std::ostream& out,
               std::vector<std::string>& skipped) {
  HeldDrops drops;
  DayReader reader(log, drops);
  drops.MoveInto(skipped);
  std::string text, dayPart;
  text.reserve(2 * kChunk);
  const auto pass = [&] {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    text.clear();
  };
  if (format == ExportFormat::Json) {
    text += '[';
  } else {
    AppendCsvHeader(text);
  }
  LoggedDay logged;
  DayValues values;
  bool first = true;
  // Each day is written as it is read; an output that fails ends the export.
  while (out && reader.Next(logged)) {
    ValuesOf(logged, currentYear, values, skipped);
    drops.MoveInto(skipped);
    if (format == ExportFormat::Json) {
      text += first ? "\n" : ",\n";
      AppendJsonDay(text, values, logged);
    } else {
      AppendCsvDay(text, values, logged, dayPart);
    }
    first = false;
    if (text.size() >= kChunk) pass();
  }
  drops.MoveInto(skipped);
  if (format == ExportFormat::Json) text += first ? "]\n" : "\n]\n";
  pass();
}

}  // namespace lunker
