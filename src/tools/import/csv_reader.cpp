#include "tools/import/csv_reader.h"

namespace lunker {

namespace {
constexpr int kEnd = std::char_traits<char>::eof();
}

CsvReader::CsvReader(std::istream& in) : in_(in.rdbuf()) {}

int CsvReader::Get() {
  const int c = in_->sbumpc();
  if (c == '\n') ++line_;
  if (c != kEnd) ++consumed_;
  return c;
}

int CsvReader::Peek() { return in_->sgetc(); }

CsvReader::Result CsvReader::Fail(long line, std::string why) {
  fault_ = std::move(why);
  faultLine_ = line;
  return Result::Fault;
}

CsvReader::Result CsvReader::Next(std::vector<CsvField>& row) {
  row.clear();
  if (!fault_.empty()) return Result::Fault;
  if (!started_) {
    started_ = true;
    // A spreadsheet's byte order mark before the header is no part of it.
    if (Peek() == 0xEF) {
      Get();
      if (Get() != 0xBB || Get() != 0xBF) return Fail(1, "not UTF-8");
    }
  }
  // Empty lines between rows, and at the end, carry nothing.
  while (Peek() == '\r' || Peek() == '\n') Get();
  if (Peek() == kEnd) return Result::End;
  rowLine_ = line_;
  for (;;) {
    if (row.size() == kMaxFields) {
      return Fail(rowLine_, "more than " + std::to_string(kMaxFields) + " fields in a row");
    }
    CsvField& field = row.emplace_back();
    field.line = line_;
    int c = Peek();
    if (c == '"') {
      Get();
      for (;;) {
        c = Get();
        if (c == kEnd) return Fail(field.line, "a quoted field is never closed");
        if (c == '"') {
          if (Peek() != '"') break;
          Get();
        }
        if (field.text.size() == kMaxFieldBytes) {
          return Fail(field.line,
                      "a field longer than " + std::to_string(kMaxFieldBytes) + " bytes");
        }
        field.text += static_cast<char>(c);
      }
      c = Peek();
      if (c != ',' && c != '\r' && c != '\n' && c != kEnd) {
        return Fail(line_, "text after a field's closing quote");
      }
    } else {
      for (c = Peek(); c != ',' && c != '\r' && c != '\n' && c != kEnd; c = Peek()) {
        if (c == '"') return Fail(line_, "a quote inside a field that does not start with one");
        if (field.text.size() == kMaxFieldBytes) {
          return Fail(field.line,
                      "a field longer than " + std::to_string(kMaxFieldBytes) + " bytes");
        }
        field.text += static_cast<char>(Get());
      }
    }
    c = Get();
    if (c == ',') continue;
    if (c == '\r' && Peek() == '\n') Get();
    return Result::Row;
  }
}

}  // namespace lunker
