#include "tools/import/csv_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace lunker {

namespace {

constexpr int kEnd = std::char_traits<char>::eof();

std::string TooLong() {
  return "a field longer than " + std::to_string(CsvReader::kMaxFieldBytes) + " bytes";
}

// The first byte from at on that ends a field not in quotes (end for none):
// eight bytes at a time, each compared with the four at once.
const char* PlainRun(const char* at, const char* end, char separator,
                     const std::array<bool, 256>& ends) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
    const std::uint64_t stops[] = {static_cast<unsigned char>(separator), '\r', '\n', '"'};
    while (end - at >= 8) {
      std::uint64_t bytes;
      std::memcpy(&bytes, at, sizeof bytes);
      std::uint64_t found = 0;
      for (std::uint64_t stop : stops) {
        const std::uint64_t diff = bytes ^ (kOnes * stop);
        found |= (diff - kOnes) & ~diff & kHighs;  // the high bit of each byte equal to stop
      }
      if (found != 0) return at + std::countr_zero(found) / 8;
      at += 8;
    }
  }
  while (at < end && !ends[static_cast<unsigned char>(*at)]) ++at;
  return at;
}

}  // namespace

CsvReader::CsvReader(std::istream& in) : in_(in.rdbuf()), block_(new char[kBlock]) {
  at_ = end_ = block_.get();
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
  for (unsigned char c : {static_cast<unsigned char>(separator_), static_cast<unsigned char>('\r'),
                          static_cast<unsigned char>('\n'), static_cast<unsigned char>('"')})
    endsPlain_[c] = true;
}

bool CsvReader::Refill() {
  if (at_ < end_) return true;
  if (!aheadGiven_) {
    // The header line read ahead comes first.
    aheadGiven_ = true;
    if (!ahead_.empty()) {
      at_ = ahead_.data();
      end_ = at_ + ahead_.size();
      read_ += ahead_.size();
      return true;
    }
  }
  const std::streamsize got = in_->sgetn(block_.get(), static_cast<std::streamsize>(kBlock));
  at_ = block_.get();
  end_ = at_ + std::max<std::streamsize>(got, 0);
  read_ += static_cast<std::uint64_t>(end_ - at_);
  return at_ < end_;
}

int CsvReader::Peek() {
  if (!Refill()) return kEnd;
  return static_cast<unsigned char>(*at_);
}

int CsvReader::Get() {
  const int c = Peek();
  if (c == kEnd) return c;
  ++at_;
  if (c == '\n') ++line_;
  return c;
}

CsvReader::Result CsvReader::Fail(long line, std::string why) {
  fault_ = std::move(why);
  faultLine_ = line;
  return Result::Fault;
}

// Up to the comma or line end that ends the field, taken a run at a time.
CsvReader::Result CsvReader::Plain(CsvField& field) {
  while (Refill()) {
    const char* stop = PlainRun(at_, end_, separator_, endsPlain_);
    const std::size_t run = static_cast<std::size_t>(stop - at_);
    if (field.text.size() + run > kMaxFieldBytes) return Fail(field.line, TooLong());
    field.text.append(at_, run);
    at_ = stop;
    if (stop == end_) continue;
    if (*stop == '"') return Fail(line_, "a quote inside a field that does not start with one");
    break;
  }
  return Result::Row;
}

// After the opening quote: up to the closing one, a doubled quote standing for one.
CsvReader::Result CsvReader::Quoted(CsvField& field) {
  for (;;) {
    if (!Refill()) return Fail(field.line, "a quoted field is never closed");
    const void* found = std::memchr(at_, '"', static_cast<std::size_t>(end_ - at_));
    const char* stop = found ? static_cast<const char*>(found) : end_;
    const std::size_t run = static_cast<std::size_t>(stop - at_);
    line_ += std::count(at_, stop, '\n');
    if (field.text.size() + run > kMaxFieldBytes) return Fail(field.line, TooLong());
    field.text.append(at_, run);
    at_ = stop;
    if (stop == end_) continue;
    Get();  // the quote
    if (Peek() != '"') return Result::Row;
    Get();
    if (field.text.size() == kMaxFieldBytes) return Fail(field.line, TooLong());
    field.text += '"';
  }
}

CsvReader::Result CsvReader::Next(std::vector<CsvField>& row) {
  std::size_t fields = 0;
  // The fields beyond this row's are dropped on the way out, whatever the result.
  struct Trim {
    std::vector<CsvField>& row;
    std::size_t& fields;
    ~Trim() { row.resize(fields); }
  } trim{row, fields};
  if (!fault_.empty()) return Result::Fault;
  if (!started_) {
    started_ = true;
    // A spreadsheet's byte order mark before the header is no part of it.
    // Taken straight from the stream: the header line is read ahead after it.
    if (in_->sgetc() == 0xEF) {
      in_->sbumpc();
      read_ = 3;
      if (in_->sbumpc() != 0xBB || in_->sbumpc() != 0xBF) return Fail(1, "not UTF-8");
    }
    FindSeparator();
  }
  // Empty lines between rows, and at the end, carry nothing.
  while (Peek() == '\r' || Peek() == '\n') Get();
  if (Peek() == kEnd) return Result::End;
  rowLine_ = line_;
  for (;;) {
    if (fields == kMaxFields) {
      return Fail(rowLine_, "more than " + std::to_string(kMaxFields) + " fields in a row");
    }
    if (fields == row.size()) row.emplace_back();
    CsvField& field = row[fields++];
    field.text.clear();
    field.line = line_;
    if (Peek() == '"') {
      Get();
      if (Quoted(field) == Result::Fault) return Result::Fault;
      const int c = Peek();
      if (c != separator_ && c != '\r' && c != '\n' && c != kEnd) {
        return Fail(line_, "text after a field's closing quote");
      }
    } else if (Plain(field) == Result::Fault) {
      return Result::Fault;
    }
    const int c = Get();
    if (c == separator_) continue;
    if (c == '\r' && Peek() == '\n') Get();
    return Result::Row;
  }
}

}  // namespace lunker
