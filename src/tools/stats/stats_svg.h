#pragma once
// The pieces every chart of the page is drawn with. A chart's SVG has no
// viewBox of its own: its text stays at its size in pixels whatever the
// page's width, while positions across are in percent and the marks sit in
// an inner SVG stretched across (its height in pixels, only its width scaled).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lunker::svg {

// The narrowest a chart is drawn at (a 390-pixel phone less the page's
// margins): labels are chosen so that they fit there, and so anywhere wider.
inline constexpr double kNarrowest = 340;

std::string Escaped(std::string_view text);
// A number with up to decimals places, trailing zeros gone ("2.5", "12").
std::string Number(double value, int decimals = 2);
// x as a percentage for an attribute ("12.5%").
std::string Percent(double x);
// A text's width in pixels at 12 px, erring wide.
double TextWidth(std::string_view text);
// Cut to at most chars characters, with "..." where it was cut.
std::string Shortened(std::string_view text, std::size_t chars);

// An axis's top: a round number at or above most.
double RoundUp(double most);

// The shade of a count among the counts drawn: classes 2 (fewest) up to at
// most 5 (most), by the quartiles of the counts above 0; 0 itself is class 1.
class Shades {
 public:
  explicit Shades(std::vector<double> positive);
  int Of(double count) const;
  // Each class above 1 with the counts it holds ("1-2", "3", "8-40").
  std::vector<std::pair<int, std::string>> Legend() const;

 private:
  std::vector<double> tops_;  // the largest count of classes 2, 3...
};

// A legend of swatches: pairs of class name and words.
void Legend(std::string& out, const std::vector<std::pair<std::string, std::string>>& items);

// A chart drawn as columns along an axis in its own order: an upper panel of
// bars (or, with ranges, of rate marks with their range) and a lower, lighter
// panel (days fished); a column without values is a gap.
struct Column {
  std::string label;       // on the axis, for the ones there is room for
  std::string name;        // in full, for the marks' data
  std::optional<double> upper, low, high, lower;
};
struct ColumnChart {
  std::string id, title, description;
  std::string upperTitle, lowerTitle, axisTitle;
  bool ranges = false;  // the upper panel as rates with ranges
  std::vector<Column> columns;
};
void DrawColumns(std::string& out, const ColumnChart& chart);

// A chart of rows, a bar each, with its label and its numbers in words.
struct Row {
  std::string label, numbers;
  double value = 0;
  std::optional<double> low, high;
  bool rest = false;  // the bar standing for the rows not drawn
};
struct RowChart {
  std::string id, title, description, axisTitle;
  std::vector<Row> rows;
};
void DrawRows(std::string& out, const RowChart& chart);

// Opens an SVG of a chart: its title and description are what a screen reader says.
void OpenSvg(std::string& out, const std::string& id, double height, const std::string& title,
             const std::string& description);

}  // namespace lunker::svg
