#pragma once
// RFC 4180 rows read one at a time from a stream, in bounded memory: a field
// longer than kMaxFieldBytes, a row of more than kMaxFields fields or a quote
// never closed stops the reading with the line it happened on.

#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace lunker {

struct CsvField {
  std::string text;
  long line = 0;  // where the field starts, from 1
};

class CsvReader {
 public:
  static constexpr std::size_t kMaxFieldBytes = 256 * 1024;
  static constexpr std::size_t kMaxFields = 64;

  explicit CsvReader(std::istream& in);

  enum class Result { Row, End, Fault };
  // The next row into row (an empty line is passed over); the fields row
  // already holds are reused. After Fault, fault() says why and faultLine()
  // where; nothing more is read.
  Result Next(std::vector<CsvField>& row);
  long rowLine() const { return rowLine_; }
  // The separator, found from the header line: a comma, or the semicolon or
  // tab a spreadsheet writes for a locale whose decimal mark is a comma.
  char separator() const { return separator_; }
  // Whether the file begins (after blanks) with [ or {, as a JSON document does.
  bool StartsLikeJson() const;
  // Bytes read so far.
  std::uint64_t consumed() const { return read_ - static_cast<std::uint64_t>(end_ - at_); }
  const std::string& fault() const { return fault_; }
  long faultLine() const { return faultLine_; }

 private:
  int Get();
  int Peek();
  bool Refill();
  // Reads the header line ahead (at most a field's length) and takes the
  // separator it holds most of outside quotes.
  void FindSeparator();
  // The rest of a field up to its end, or to its closing quote.
  Result Plain(CsvField& field);
  Result Quoted(CsvField& field);
  Result Fail(long line, std::string why);

  std::streambuf* in_;
  // The input is read in blocks and scanned in place, a field at a time.
  static constexpr std::size_t kBlock = 1 << 16;
  std::unique_ptr<char[]> block_;
  const char* at_ = nullptr;
  const char* end_ = nullptr;
  std::uint64_t read_ = 0;  // bytes taken from in_
  std::string ahead_;       // the header line read ahead, given out first
  bool aheadGiven_ = false;
  char separator_ = ',';
  std::array<bool, 256> endsPlain_{};  // the bytes that end a field not in quotes
  long line_ = 1;
  long rowLine_ = 0;
  bool started_ = false;
  std::string fault_;
  long faultLine_ = 0;
};

}  // namespace lunker
