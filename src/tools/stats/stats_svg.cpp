/*
 * Builds SVG charts as text appended to the caller's string. DrawColumns and DrawRows first find
 * the scale with RoundUp and lay out the heights, because OpenSvg writes the height before
 * anything is drawn. The marks then go into the inner plot from OpenPlot, and once that is closed
 * the remaining text is added outside it, where stretching cannot distort it. OpenSvg and OpenPlot
 * leave their elements open for the caller to close. Shades sorts counts into classes of colour by
 * its own rule, apart from the two charts.
 */
#include "tools/stats/stats_svg.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdio>

namespace lunker::svg {

namespace {

constexpr double kLeft = 14;    // percent of the width for the left axis's labels
constexpr double kRight = 97;   // where the plot ends, room for a last label
constexpr double kLine = 16;    // a line of 12-pixel text
constexpr double kUpper = 120;  // the panels' heights
constexpr double kLower = 44;
constexpr double kBar = 12;
constexpr double kUnit = 10;  // a column's width inside the stretched SVG

std::string Px(double v) { return Number(v, 1); }

// The inner SVG the marks are drawn in: across from left to right percent,
// width units wide, its height in pixels.
void OpenPlot(std::string& out, double left, double right, double top, double height,
              double width) {
  // The viewBox is as high as the element is in pixels, so one unit down is one pixel, while
  // "none" lets the units across stretch to the width. The caller must append the closing tag.
  out += "<svg x=\"" + Percent(left) + "\" y=\"" + Px(top) + "\" width=\"" +
         Percent(right - left) + "\" height=\"" + Px(height) + "\" viewBox=\"0 0 " + Px(width) +
         " " + Px(height) + "\" preserveAspectRatio=\"none\">";
}

// y is the baseline of the text. Only the text itself is escaped; x, anchor and cls go in as they
// are.
void Text(std::string& out, const std::string& x, double y, std::string_view text,
          const char* anchor = nullptr, const char* cls = nullptr) {
  out += "<text x=\"" + x + "\" y=\"" + Px(y) + "\"";
  if (anchor != nullptr) out += std::string(" text-anchor=\"") + anchor + "\"";
  if (cls != nullptr) out += std::string(" class=\"") + cls + "\"";
  out += ">" + Escaped(text) + "</text>";
}

// Ticks at 0, half and the top of a panel, labelled at the left.
void Ticks(std::string& out, double top, double height, double most, int decimals) {
  for (double part : {0.0, 0.5, 1.0}) {
    if (part == 0.5 && height < 60) continue;  // a short panel: its ends alone
    // SVG counts y downwards, so the value is taken off the bottom edge: a panel at 20 and 120
    // high has its ticks at 140, 80 and 20.
    const double y = top + height - part * height;
    out += "<line class=\"grid\" x1=\"" + Percent(kLeft) + "\" x2=\"" + Percent(kRight) +
           "\" y1=\"" + Px(y) + "\" y2=\"" + Px(y) + "\"/>";
    // The shift of the baseline hangs the top label below its line, centres the middle one on it
    // and stands the bottom one on it.
    Text(out, Percent(kLeft - 1), y + (part == 1.0 ? 9 : part == 0 ? 0 : 4),
         Number(most * part, decimals), "end");
  }
}

}  // namespace

// Fits both element text and attributes in either kind of quotes. Going byte by byte keeps UTF-8
// whole, as no byte of a longer character equals one of these five.
std::string Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Number(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string shown = text;
  // Zeros are dropped only after a point, so 120 keeps its own. With two decimals 2.50 becomes
  // "2.5", 12.00 becomes "12", and -0.001 goes from "-0.00" to "-0" and then to "0".
  if (shown.find('.') != std::string::npos) {
    while (shown.back() == '0') shown.pop_back();
    if (shown.back() == '.') shown.pop_back();
  }
  if (shown == "-0") shown = "0";
  return shown;
}

std::string Percent(double x) { return Number(x, 3) + "%"; }

double TextWidth(std::string_view text) {
  double width = 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const unsigned char c = static_cast<unsigned char>(text[k]);
    // Continuation bytes of UTF-8 are passed over, so a character of several bytes counts once, by
    // its first byte. "Air" comes to 10 + 4 + 7.5 = 21.5.
    if ((c & 0xC0) == 0x80) continue;
    if (c == ' ') {
      width += 4;
    } else if (c == 'i' || c == 'l' || c == '.' || c == ',' || c == ':' || c == '\'') {
      width += 4;
    } else if (std::isupper(c) || c == 'm' || c == 'w' || c >= 0x80) {
      width += 10;
    } else {
      width += 7.5;
    }
  }
  return width;
}

std::string Shortened(std::string_view text, std::size_t chars) {
  std::size_t shown = 0;
  std::string out;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const bool starts = (static_cast<unsigned char>(text[k]) & 0xC0) != 0x80;
    // The cut falls where a new character starts, so none is split. The dots come on top of chars:
    // "Largemouth" cut to 5 gives "Large...".
    if (starts && ++shown > chars) return out + "...";
    out += text[k];
  }
  return out;
}

// For 37 the power is 10 and the steps tried are 10, 20, 25 and 50, so the top is 50. Nothing
// above 0 gives 1, which lets the charts divide by the result.
double RoundUp(double most) {
  if (most <= 0) return 1;
  const double power = std::pow(10, std::floor(std::log10(most)));
  for (double step : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    // The small tolerance keeps a value that is a rounding error above a step from jumping to the
    // next one.
    if (step * power >= most * 0.999999) return step * power;
  }
  return 10 * power;
}

Shades::Shades(std::vector<double> positive) {
  std::sort(positive.begin(), positive.end());
  if (positive.empty()) return;
  // Counts 1, 1, 2, 3, 8 give the quartiles 1, 2 and 3, and the largest count adds 8. Equal
  // quartiles are stored once, so tops_ rises strictly and counts that are all alike make a single
  // class.
  for (double part : {0.25, 0.5, 0.75}) {
    const double at = positive[static_cast<std::size_t>(part * static_cast<double>(positive.size() - 1))];
    if (tops_.empty() || at > tops_.back()) tops_.push_back(at);
  }
  if (positive.back() > tops_.back()) tops_.push_back(positive.back());
}

// With the tops 1, 2, 3 and 8 a count of 3 is class 4 and a count of 5 is class 5. A count above
// the last top takes the highest class.
int Shades::Of(double count) const {
  if (count <= 0) return 1;
  for (std::size_t k = 0; k < tops_.size(); ++k) {
    if (count <= tops_[k]) return static_cast<int>(k) + 2;
  }
  return static_cast<int>(tops_.size()) + 1;
}

std::vector<std::pair<int, std::string>> Shades::Legend() const {
  std::vector<std::pair<int, std::string>> legend;
  // Each range starts one above the top before it, which supposes whole counts: the tops 1, 2, 3
  // and 8 read "1", "2", "3" and "4–8". The first range starts at 1 even if the smallest count is
  // larger.
  double from = 1;
  for (std::size_t k = 0; k < tops_.size(); ++k) {
    const double low = std::ceil(from), high = std::floor(tops_[k]);
    legend.emplace_back(static_cast<int>(k) + 2,
                        low >= high ? Number(high, 0) : Number(low, 0) + "\u2013" + Number(high, 0));
    from = tops_[k] + 1;
  }
  return legend;
}

void Legend(std::string& out, const std::vector<std::pair<std::string, std::string>>& items) {
  out += "<ul class=\"legend\">";
  for (const auto& [cls, words] : items) {
    out += "<li><svg width=\"14\" height=\"14\" aria-hidden=\"true\"><rect class=\"" + cls +
           "\" width=\"14\" height=\"14\"/></svg>" + Escaped(words) + "</li>";
  }
  out += "</ul>";
}

// The title and description are found by ids made from id, so each chart on a page needs an id of
// its own. It is written unescaped.
void OpenSvg(std::string& out, const std::string& id, double height, const std::string& title,
             const std::string& description) {
  out += "<svg class=\"plot\" width=\"100%\" height=\"" + Px(height) + "\" role=\"img\" aria-labelledby=\"" +
         id + "-t " + id + "-d\"><title id=\"" + id + "-t\">" + Escaped(title) +
         "</title><desc id=\"" + id + "-d\">" + Escaped(description) + "</desc>";
}

void DrawColumns(std::string& out, const ColumnChart& chart) {
  // A few columns stand in the middle at the width of eight.
  const std::size_t n = std::max<std::size_t>(chart.columns.size(), 8);
  // Three columns are placed as if 2.5 empty ones stood on either side, so they start at 25, 35
  // and 45 of 80 units.
  const double offset = static_cast<double>(n - chart.columns.size()) / 2;
  double upperMost = 0, lowerMost = 0;
  for (const Column& c : chart.columns) {
    // The high end of a range counts too, so that the range stays inside the panel.
    upperMost = std::max({upperMost, c.upper.value_or(0), c.high.value_or(0)});
    lowerMost = std::max(lowerMost, c.lower.value_or(0));
  }
  upperMost = RoundUp(upperMost);
  lowerMost = RoundUp(lowerMost);
  const bool lowerPanel = !chart.lowerTitle.empty();
  const double upperTop = kLine + 4;
  const double lowerTop = upperTop + kUpper + kLine + 8;
  // With both panels the lower one starts at 164, the axis labels stand at 222 and the chart is
  // 244 high; with the upper panel alone these last two are 154 and 176.
  const double axisTop = (lowerPanel ? lowerTop + kLower : upperTop + kUpper) + 14;
  const double height = axisTop + kLine + 6;
  OpenSvg(out, chart.id, height, chart.title, chart.description);
  Text(out, Percent(kLeft), kLine - 2, chart.upperTitle, nullptr, "axis");
  // Below 10 the half tick needs decimals: a top of 2.5 has 1.25 at its middle.
  Ticks(out, upperTop, kUpper, upperMost, upperMost < 10 ? 2 : 0);
  if (lowerPanel) {
    Text(out, Percent(kLeft), lowerTop - 6, chart.lowerTitle, nullptr, "axis");
    Ticks(out, lowerTop, kLower, lowerMost, 0);
  }
  // The marks.
  const double plotHeight = axisTop - 8;
  // The plot starts at 0 and keeps pixels downwards, so the panel positions worked out above hold
  // inside it unchanged.
  OpenPlot(out, kLeft, kRight, 0, plotHeight, static_cast<double>(n) * kUnit);
  for (std::size_t k = 0; k < chart.columns.size(); ++k) {
    const Column& c = chart.columns[k];
    // A column is 10 units wide. Its mark covers 1.5 to 8.5, with the range line at 5, the middle.
    const double x = (static_cast<double>(k) + offset) * kUnit;
    const std::string data = " data-label=\"" + Escaped(c.name) + "\"";
    if (c.upper) {
      // A value of 3 under a top of 5 is 72 pixels high, so its y is 140 - 72 = 68.
      const double y = upperTop + kUpper - *c.upper / upperMost * kUpper;
      if (chart.ranges) {
        // A missing end of the range falls back to the rate itself.
        const double lo = upperTop + kUpper - c.low.value_or(*c.upper) / upperMost * kUpper;
        const double hi = upperTop + kUpper - c.high.value_or(*c.upper) / upperMost * kUpper;
        out += "<line class=\"range\" x1=\"" + Px(x + 5) + "\" x2=\"" + Px(x + 5) + "\" y1=\"" +
               Px(lo) + "\" y2=\"" + Px(hi) + "\"/>";
        out += "<rect class=\"m rate\"" + data + " data-value=\"" + Number(*c.upper, 4) +
               "\" x=\"" + Px(x + 1.5) + "\" y=\"" + Px(y - 2) + "\" width=\"7\" height=\"4\"/>";
      } else {
        out += "<rect class=\"m bar\"" + data + " data-value=\"" + Number(*c.upper, 4) +
               "\" x=\"" + Px(x + 1.5) + "\" y=\"" + Px(y) + "\" width=\"7\" height=\"" +
               Px(upperTop + kUpper - y) + "\"/>";
      }
    }
    if (lowerPanel && c.lower) {
      const double h = *c.lower / lowerMost * kLower;
      out += "<rect class=\"m days\"" + data + " data-value=\"" + Number(*c.lower, 4) +
             "\" x=\"" + Px(x + 1.5) + "\" y=\"" + Px(lowerTop + kLower - h) +
             "\" width=\"7\" height=\"" + Px(h) + "\"/>";
    }
  }
  out += "</svg>";
  // Labels along the axis, as many as fit at the narrowest.
  const double span = (kRight - kLeft) / 100 * kNarrowest / static_cast<double>(n);
  double widest = 0;
  for (const Column& c : chart.columns) widest = std::max(widest, TextWidth(c.label));
  // Twelve columns have about 23.5 pixels each at the narrowest. A widest label of 25 plus 6 of
  // space needs 1.3 columns, so every second label is written.
  const std::size_t every =
      std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil((widest + 6) / span)));
  for (std::size_t k = 0; k < chart.columns.size(); k += every) {
    const double centre = kLeft + (kRight - kLeft) * (static_cast<double>(k) + offset + 0.5) /
                                      static_cast<double>(n);
    const double px = centre / 100 * kNarrowest, half = TextWidth(chart.columns[k].label) / 2;
    // A label that would stick out of the chart at its narrowest is dropped, not moved.
    if (px - half < 0 || px + half > kNarrowest) continue;
    Text(out, Percent(centre), axisTop, chart.columns[k].label, "middle");
  }
  Text(out, Percent(kLeft), axisTop + kLine, chart.axisTitle, nullptr, "axis");
  out += "</svg>";
}

void DrawRows(std::string& out, const RowChart& chart) {
  // The scale is the rows' own: the bar for all the rest may run past it,
  // and is then cut at the end with a break (its numbers say how far).
  double most = 0;
  for (const Row& row : chart.rows) {
    // The bar for the rest sets the scale only when it is the only row.
    if (!row.rest || chart.rows.size() == 1) most = std::max({most, row.value, row.high.value_or(0)});
  }
  most = RoundUp(most);
  // Each row: its label and numbers on one line where both fit at the
  // narrowest, else the numbers on a line of their own; then its bar.
  std::vector<double> tops;
  double y = 4;
  for (const Row& row : chart.rows) {
    tops.push_back(y);
    // The loops for the bars and for the texts repeat this test. All three must agree, or the bars
    // and texts would no longer match the heights added up here.
    const bool oneLine = TextWidth(row.label) + 16 + TextWidth(row.numbers) <= kNarrowest;
    // A row takes 38 pixels with one line of text and 54 with two.
    y += kLine * (oneLine ? 1 : 2) + kBar + 10;
  }
  const double axisTop = y + 10;
  const double height = axisTop + kLine * 2 + 4;
  OpenSvg(out, chart.id, height, chart.title, chart.description);
  OpenPlot(out, 0, 100, 0, axisTop, 1000);
  for (std::size_t k = 0; k < chart.rows.size(); ++k) {
    const Row& row = chart.rows[k];
    const bool oneLine = TextWidth(row.label) + 16 + TextWidth(row.numbers) <= kNarrowest;
    const double barTop = tops[k] + kLine * (oneLine ? 1 : 2) + 3;
    // The plot is 1000 units wide: under a top of 50 a value of 37 is 740 units, and anything
    // beyond the top stops at 1000.
    const double width = std::min(row.value / most, 1.0) * 1000;
    out += "<rect class=\"m bar" + std::string(row.rest ? " rest" : "") + "\" data-label=\"" +
           Escaped(row.label) + "\" data-value=\"" + Number(row.value, 4) + "\" x=\"0\" y=\"" +
           Px(barTop) + "\" width=\"" + Px(width) + "\" height=\"" + Px(kBar) + "\"/>";
    if (row.value > most)
      out += "<rect class=\"break\" x=\"955\" y=\"" + Px(barTop - 1) + "\" width=\"12\" height=\"" +
             Px(kBar + 2) + "\"/>";
    // The rest's high end may lie beyond the scale; its range is then left out altogether.
    // Otherwise it is a line along the middle of the bar with an upright at each end.
    if (row.low && row.high && *row.high <= most) {
      const double mid = barTop + kBar / 2;
      const double lo = *row.low / most * 1000, hi = *row.high / most * 1000;
      out += "<line class=\"range\" x1=\"" + Px(lo) + "\" x2=\"" + Px(hi) + "\" y1=\"" + Px(mid) +
             "\" y2=\"" + Px(mid) + "\"/><line class=\"range\" x1=\"" + Px(lo) + "\" x2=\"" +
             Px(lo) + "\" y1=\"" + Px(mid - 4) + "\" y2=\"" + Px(mid + 4) +
             "\"/><line class=\"range\" x1=\"" + Px(hi) + "\" x2=\"" + Px(hi) + "\" y1=\"" +
             Px(mid - 4) + "\" y2=\"" + Px(mid + 4) + "\"/>";
    }
  }
  out += "</svg>";
  for (std::size_t k = 0; k < chart.rows.size(); ++k) {
    const Row& row = chart.rows[k];
    const bool oneLine = TextWidth(row.label) + 16 + TextWidth(row.numbers) <= kNarrowest;
    Text(out, "2", tops[k] + 12, row.label, nullptr, "label");
    Text(out, "100%", tops[k] + 12 + (oneLine ? 0 : kLine), row.numbers, "end", "numbers");
  }
  if (chart.rows.empty()) Text(out, "2", 16, "(no days)");
  out += "<line class=\"grid\" x1=\"0\" x2=\"100%\" y1=\"" + Px(axisTop - 8) + "\" y2=\"" +
         Px(axisTop - 8) + "\"/>";
  Text(out, "2", axisTop + 6, "0", nullptr);
  // The plot spans the whole width, so 50% here is the 500 units of the bars.
  Text(out, "50%", axisTop + 6, Number(most / 2, most < 10 ? 2 : 0), "middle");
  Text(out, "100%", axisTop + 6, Number(most, most < 10 ? 2 : 0), "end");
  Text(out, "2", axisTop + 6 + kLine, chart.axisTitle, nullptr, "axis");
  out += "</svg>";
}

}  // namespace lunker::svg
