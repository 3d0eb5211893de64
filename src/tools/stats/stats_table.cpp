#include "tools/stats/stats_table.h"

#include <charconv>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

namespace lunker {

StatsCell TextCell(std::string text) { return {std::move(text), std::nullopt, false}; }

StatsCell NumberCell(double number, int decimals) {
  // As printf's "%.*f" writes it and strtod reads it back (to_chars and
  // from_chars are those, without the locale), a tenth of the time: a report
  // has thousands of cells.
  char text[400];  // the longest double in full, its sign and point
  const auto written =
      std::to_chars(text, text + sizeof text, number, std::chars_format::fixed, decimals);
  if (written.ec != std::errc()) throw std::logic_error("a number too long for its cell");
  const std::string_view view(text, static_cast<std::size_t>(written.ptr - text));
  // The number as shown, so every output form agrees; -0.00 shows as 0.00.
  double shown = 0;
  std::from_chars(view.data(), view.data() + view.size(), shown);
  return {std::string(view.front() == '-' && shown == 0 ? view.substr(1) : view),
          shown == 0 ? 0.0 : shown, decimals == 0};
}

}  // namespace lunker
