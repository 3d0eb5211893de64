#pragma once
// RFC 4180 rows read one at a time from a stream, in bounded memory: a field
// longer than kMaxFieldBytes, a row of more than kMaxFields fields or a quote
// never closed stops the reading with the line it happened on.

#include <cstddef>
#include <cstdint>
#include <istream>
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
  // The next row into row (an empty line is passed over). After Fault,
  // fault() says why and faultLine() where; nothing more is read.
  Result Next(std::vector<CsvField>& row);
  long rowLine() const { return rowLine_; }
  // The separator, found from the header line: a comma, or the semicolon or
  // tab a spreadsheet writes for a locale whose decimal mark is a comma.
  char separator() const { return separator_; }
  // Whether the file begins (after blanks) with [ or {, as a JSON document does.
  bool StartsLikeJson() const;
  // Bytes read so far.
  std::uint64_t consumed() const { return consumed_; }
  const std::string& fault() const { return fault_; }
  long faultLine() const { return faultLine_; }

 private:
  int Get();
  int Peek();
  // Reads the header line ahead (at most a field's length) and takes the
  // separator it holds most of outside quotes.
  void FindSeparator();
  Result Fail(long line, std::string why);

  std::streambuf* in_;
  std::string ahead_;  // read ahead of the stream, given out first
  std::size_t aheadAt_ = 0;
  char separator_ = ',';
  long line_ = 1;
  std::uint64_t consumed_ = 0;
  long rowLine_ = 0;
  bool started_ = false;
  std::string fault_;
  long faultLine_ = 0;
};

}  // namespace lunker
