// The printed report of every day of a log from arbitrary bytes: every line
// ends in CR LF, is UTF-8, none is wider than the paper's 80 columns, no control
// code but the closing form feed reaches the printer, and the stream ends with it.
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
    const bool last = end + 2 == report.size();
    // Text beyond ASCII comes as UTF-8: the width counts characters, and no
    // C1 control (the DCS, CSI and OSC of 8-bit terminals) gets through.
    std::size_t characters = 0;
    for (std::size_t k = 0; k < line.size(); ++characters) {
      const auto lead = static_cast<unsigned char>(line[k]);
      if (lead < 0x80) {
        FUZZ_CHECK((lead >= 32 && lead != 127) || (last && lead == '\f'));
        ++k;
        continue;
      }
      const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      FUZZ_CHECK(lead >= 0xC2 && lead <= 0xF4 && k + length <= line.size());
      char32_t point = lead & (0x7F >> length);
      for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(line[k + i]);
        FUZZ_CHECK((next & 0xC0) == 0x80);
        point = (point << 6) | (next & 0x3F);
      }
      FUZZ_CHECK(point >= 0xA0);
      k += length;
    }
    FUZZ_CHECK(characters <= 80);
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
