#include <algorithm>
#include <cctype>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "layout/stored_text.h"
#include "tools/import/csv_reader.h"
#include "tools/import/import_readers.h"

namespace lunker {

namespace {

// What a column of the header is.
struct Column {
  enum Kind { DayNumber, Remarks, LineNumber, Field } kind;
  const DayField* field = nullptr;
  std::string name;
};

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// A header as the export writes it or as a spreadsheet may give it back: in
// any case, with blanks around it. The column keeps the export's name.
std::optional<Column> ColumnNamed(std::string_view header) {
  const std::size_t first = header.find_first_not_of(' ');
  header = first == std::string_view::npos
               ? std::string_view()
               : header.substr(first, header.find_last_not_of(' ') - first + 1);
  for (const auto& [name, kind] :
       {std::pair{"day", Column::DayNumber}, std::pair{"remarks", Column::Remarks},
        std::pair{"line", Column::LineNumber}}) {
    if (SameLetters(header, name)) return Column{kind, nullptr, name};
  }
  for (std::span<const DayField> table : {GeneralFields(), LineFields()}) {
    for (const DayField& field : table) {
      if (SameLetters(header, field.name)) return Column{Column::Field, &field, field.name};
    }
  }
  return std::nullopt;
}

// A text cell as the export wrote it: the mark that keeps a spreadsheet from
// running it as a formula is not the text's.
std::string_view TextCell(const DayField& field, const std::string& cell) {
  return field.kind == FieldKind::Text ? WithoutSpreadsheetMark(cell) : std::string_view(cell);
}

void PutRemarks(const CsvField& field, DayCollector& days) {
  const std::string_view cell = WithoutSpreadsheetMark(field.text);
  if (cell.empty()) return;
  // The export joins the lines with line feeds; a spreadsheet may add CRs.
  long line = field.line;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = cell.find('\n', start);
    std::string_view text(cell.data() + start,
                          (end == std::string::npos ? cell.size() : end) - start);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    days.Remark(text, line);
    if (end == std::string::npos) break;
    start = end + 1;
    ++line;
  }
}

bool IsDayColumn(const Column& column) {
  return column.kind == Column::Remarks ||
         (column.kind == Column::Field && column.field->of == FieldOf::Day);
}

bool IsLineColumn(const Column& column) {
  return column.kind == Column::LineNumber ||
         (column.kind == Column::Field && column.field->of == FieldOf::Line);
}

}  // namespace

void ReadCsvDays(std::istream& in, DayCollector& days) {
  CsvReader reader(in);
  std::vector<CsvField> row;
  CsvReader::Result result = reader.Next(row);
  if (result == CsvReader::Result::End) return days.Fault(1, "", "no header row");

  if (reader.StartsLikeJson())
    return days.Fault(1, "", "not a CSV header but a JSON document; use --json");
  std::vector<Column> columns;
  std::optional<std::size_t> dayColumn;
  for (std::size_t k = 0; result == CsvReader::Result::Row && k < row.size(); ++k) {
    std::optional<Column> column = ColumnNamed(row[k].text);
    if (!column) {
      days.Fault(row[k].line, row[k].text, "not a column the export writes");
      continue;
    }
    for (const Column& before : columns) {
      if (before.name == column->name)
        days.Fault(row[k].line, row[k].text, "a second column of that name");
    }
    if (column->kind == Column::DayNumber) dayColumn = columns.size();
    columns.push_back(*column);
  }
  if (!days.faults().empty()) return;

  // The day's own fields as its first row gave them: every further row of the
  // day must agree, or an edit would be lost without a word.
  std::vector<std::string> firstTexts;
  long firstLine = 0;
  std::string runDay;
  bool open = false;
  while (result == CsvReader::Result::Row && !days.Stopped()) {
    result = reader.Next(row);
    if (result != CsvReader::Result::Row) break;
    // What a spreadsheet leaves below the last row: nothing in any field.
    if (std::all_of(row.begin(), row.end(), [](const CsvField& f) { return f.text.empty(); }))
      continue;
    if (row.size() != columns.size()) {
      days.Fault(reader.rowLine(), "",
                 std::to_string(row.size()) + " fields where the header has " +
                     std::to_string(columns.size()));
      continue;
    }
    days.Reached(reader.consumed());
    static const std::string kNoDay;
    const std::string& dayText = dayColumn ? row[*dayColumn].text : kNoDay;
    // Rows of one day number are one day. Without numbers a fishing day is a
    // place on a date: rows one after the other that agree on every field of
    // the day (its date and location among them) are one day.
    bool sameDay = false;
    if (open && !dayText.empty()) {
      sameDay = dayText == runDay;
    } else if (open && runDay.empty()) {
      sameDay = true;
      std::size_t j = 0;
      for (std::size_t k = 0; k < columns.size() && sameDay; ++k) {
        if (IsDayColumn(columns[k])) sameDay = row[k].text == firstTexts[j++];
      }
    }
    if (!sameDay) {
      days.BeginDay(reader.rowLine());
      open = true;
      runDay = dayText;
      firstLine = reader.rowLine();
      std::size_t j = 0;
      for (std::size_t k = 0; k < columns.size(); ++k) {
        if (!IsDayColumn(columns[k])) continue;
        // Kept in the strings of the day before, so that no row allocates.
        if (j == firstTexts.size()) firstTexts.emplace_back();
        firstTexts[j++].assign(row[k].text);
        if (columns[k].kind == Column::Remarks) {
          PutRemarks(row[k], days);
        } else {
          days.DayValue(*columns[k].field, TextCell(*columns[k].field, row[k].text), row[k].line);
        }
      }
    } else {
      std::size_t j = 0;
      for (std::size_t k = 0; k < columns.size(); ++k) {
        if (!IsDayColumn(columns[k])) continue;
        if (row[k].text != firstTexts[j++]) {
          days.Fault(row[k].line, columns[k].name,
                     "differs from the day's first row (line " + std::to_string(firstLine) + ")");
        }
      }
    }
    bool line = false;
    for (std::size_t k = 0; k < columns.size(); ++k) {
      if (IsLineColumn(columns[k]) && !row[k].text.empty()) line = true;
    }
    // A row with every catch-line field empty is a day without lines.
    if (!line) continue;
    days.BeginLine();
    for (std::size_t k = 0; k < columns.size(); ++k) {
      if (columns[k].kind == Column::Field && columns[k].field->of == FieldOf::Line) {
        days.LineValue(*columns[k].field, TextCell(*columns[k].field, row[k].text), row[k].line);
      }
    }
  }
  if (result == CsvReader::Result::Fault) {
    days.Fault(reader.faultLine(), "", reader.fault());
    return days.Abandon();
  }
  days.EndDay();
}

}  // namespace lunker
