// The printed report of every day of a log from arbitrary bytes: every line
// ends in CR LF, none is wider than the paper's 80 columns, no control byte
// but the closing form feed reaches the printer, and the stream ends with it.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "review/report.h"
#include "store/log.h"
#include "support/test_year.h"

using namespace lunker;

namespace {

void CheckReport(std::string_view report) {
  constexpr std::string_view kEnd = "\f\r\n";
  FUZZ_CHECK(report.size() >= kEnd.size() && report.substr(report.size() - kEnd.size()) == kEnd);
  std::size_t at = 0;
  while (at < report.size()) {
    const std::size_t end = report.find("\r\n", at);
    FUZZ_CHECK(end != std::string_view::npos);
    const std::string_view line = report.substr(at, end - at);
    FUZZ_CHECK(line.size() <= 80);
    const bool last = end + 2 == report.size();
    for (char c : line) {
      const auto byte = static_cast<unsigned char>(c);
      FUZZ_CHECK((byte >= 32 && byte != 127) || (last && c == '\f'));
    }
    at = end + 2;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzLog bytes = LogFromBytes(data, size);
  Log log(bytes.fs, kTestYear);
  for (std::int32_t d = 1; d <= log.dayCount(); ++d) {
    const auto day = log.Day(d);
    FUZZ_CHECK(day.has_value());
    CheckReport(PrintDayReport(log, *day));
  }
  return 0;
}
