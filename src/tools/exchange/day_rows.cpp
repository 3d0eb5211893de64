#include "tools/exchange/day_rows.h"

#include <array>
#include <charconv>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <nlohmann/json.hpp>

#include "base/text.h"
#include "layout/day_fields.h"
#include "layout/stored_text.h"

namespace lunker {

void ExportValue::SetNumber(long number) {
  kind = Kind::Number;
  freeText = false;
  char digits[24];
  text.assign(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

std::string_view InchesText(std::int16_t hundredths) {
  // In pages of 256 readings made when first met, so a run holds only the
  // pages of the values it meets; a table a thread, for the export's
  // threads write days at once.
  struct Written {
    char text[15];
    std::uint8_t size;
  };
  thread_local std::array<std::unique_ptr<Written[]>, 256> pages;
  const auto value = static_cast<std::uint16_t>(hundredths);
  std::unique_ptr<Written[]>& page = pages[value >> 8];
  if (!page) page = std::make_unique<Written[]>(256);  // zeroed
  Written& slot = page[value & 0xFFu];
  if (slot.size == 0) {
    const std::string text = nlohmann::json(hundredths / 100.0).dump();
    // The longest, "-327.68", is far from the slot's size.
    if (text.size() > sizeof slot.text) throw std::length_error("barometer reading too long");
    std::memcpy(slot.text, text.data(), text.size());
    slot.size = static_cast<std::uint8_t>(text.size());
  }
  return {slot.text, slot.size};
}

namespace {

// Sets value from one field of the table; a value that is given but
// unreadable is left empty and named in skipped, after where.
void FieldValue(const DayField& field, const DayRecord& day, const DetailRecord& line,
                int currentYear, const char* where, std::int32_t whereNumber, ExportValue& value,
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
        value.kind = ExportValue::Kind::Number;
        value.freeText = false;
        value.text = InchesText(hundredths);
      }
      return;
    }
    case FieldKind::Date:
    case FieldKind::SolunarTime: {
      const std::string& stored =
          field.dayText != nullptr ? day.*field.dayText : line.*field.lineText;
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

// A typed text cell a spreadsheet would run as a formula gets its mark
// (numbers, a negative one too, and JSON are written as they are).
void AppendCsvText(std::string& out, std::string_view text) {
  if (!NeedsSpreadsheetMark(text)) return AppendCsvField(out, text);
  std::string marked(1, kSpreadsheetMark);
  marked += text;
  AppendCsvField(out, marked);
}

void AppendCsvValue(std::string& out, const ExportValue& value) {
  if (value.kind == ExportValue::Kind::None) return;
  if (value.freeText) return AppendCsvText(out, value.text);
  AppendCsvField(out, value.text);
}

}  // namespace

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
    std::vector<ExportValue>& line = values.lines[n];
    line.resize(lineFields.size());
    for (std::size_t k = 0; k < lineFields.size(); ++k) {
      FieldValue(lineFields[k], noDay, logged.lines[n], currentYear, "detail record ",
                 logged.lineRecords[n], line[k], skipped);
    }
  }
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
    for (const ExportValue& value : values.lines[n]) {
      out += ',';
      AppendCsvValue(out, value);
    }
    out += "\r\n";
  }
}

}  // namespace lunker
