#include "tools/import/csv_reader.h"

namespace lunker {

namespace {
constexpr int kEnd = std::char_traits<char>::eof();
}

CsvReader::CsvReader(std::istream& in) : in_(in.rdbuf()) {}

int CsvReader::Get() {
  const int c =
      aheadAt_ < ahead_.size() ? static_cast<unsigned char>(ahead_[aheadAt_++]) : in_->sbumpc();
  if (c == '\n') ++line_;
  if (c != kEnd) ++consumed_;
  return c;
}

int CsvReader::Peek() {
  return aheadAt_ < ahead_.size() ? static_cast<unsigned char>(ahead_[aheadAt_]) : in_->sgetc();
}

bool CsvReader::StartsLikeJson() const {
  const std::size_t first = ahead_.find_first_not_of(" \t\r\n");
  return first != std::string::npos && (ahead_[first] == '[' || ahead_[first] == '{');
}

void CsvReader::FindSeparator() {
  std::size_t commas = 0, semicolons = 0, tabs = 0;
  bool quoted = false, content = false;  // blank lines before the header are passed over
  while (ahead_.size() < kMaxFieldBytes) {
    const int c = in_->sbumpc();
    if (c == kEnd) break;
    ahead_ += static_cast<char>(c);
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n' && content) break;
    content = content || (c != '\r' && c != '\n');
    commas += c == ',';
    semicolons += c == ';';
    tabs += c == '\t';
  }
  if (semicolons > commas && semicolons >= tabs) {
    separator_ = ';';
  } else if (tabs > commas && tabs > semicolons) {
    separator_ = '\t';
  }
}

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
    FindSeparator();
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
      if (c != separator_ && c != '\r' && c != '\n' && c != kEnd) {
        return Fail(line_, "text after a field's closing quote");
      }
    } else {
      for (c = Peek(); c != separator_ && c != '\r' && c != '\n' && c != kEnd; c = Peek()) {
        if (c == '"') return Fail(line_, "a quote inside a field that does not start with one");
        if (field.text.size() == kMaxFieldBytes) {
          return Fail(field.line,
                      "a field longer than " + std::to_string(kMaxFieldBytes) + " bytes");
        }
        field.text += static_cast<char>(Get());
      }
    }
    c = Get();
    if (c == separator_) continue;
    if (c == '\r' && Peek() == '\n') Get();
    return Result::Row;
  }
}

}  // namespace lunker
