/*
 * Builds the whole statistics page as one HTML string, with charts as inline SVG and no script.
 * StatsPage works out the overall rate from the summary table, then calls one function per
 * section, each appending to the same out string. Calendar, Hours, Bests and BestDays draw from
 * PageFacts; the others take a StatsTable and read its cells by position, such as 1 for days, 2
 * for fish and 4 for a rate. Calendar and Hours place their own cells, while the other charts are
 * filled in here and drawn by the svg helpers. Each chart is followed by its numbers as a table.
 */
#include "tools/stats/stats_page.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

#include "base/century.h"
#include "tools/stats/stats.h"
#include "tools/stats/stats_svg.h"
#include "tools/stats/stats_words.h"

namespace lunker {

namespace {

using svg::Escaped;
using svg::Number;

// A long list draws this many bars and one for the rest.
constexpr std::size_t kBarsShown = 12;
// Longer labels are cut by svg::Shortened; the table of numbers under the chart still has the
// whole text.
constexpr std::size_t kLabelChars = 30;
// The range drawn about a rate: about nine chances in ten.
constexpr double kRangeZ = 1.645;

// Counted from 0, so month m is at m - 1.
constexpr const char* kMonthShort[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Colours from sequential blues, an orange for a day fished without a fish:
// told apart by readers of every common colour blindness, and in grey on paper.
constexpr const char* kStyle = R"(
:root{--bg:#fff;--fg:#1b1b1b;--muted:#4a4a4a;--bar:#2166ac;--rest:#7a99b8;--light:#9ecae1;
--grid:#d4d4d4;--s0:#ececec;--s1:#f4a95c;--s2:#c6dbef;--s3:#6baed6;--s4:#2171b5;--s5:#08306b;
color-scheme:light dark}
@media (prefers-color-scheme:dark){:root{--bg:#15171a;--fg:#ececec;--muted:#b9b9b9;--bar:#6fb1e8;
--rest:#5c7a96;--light:#2f5a80;--grid:#3b4046;--s0:#25292e;--s1:#a8641f;--s2:#1f4466;--s3:#2f78b5;
--s4:#68b0ea;--s5:#c4e3ff}}
*{box-sizing:border-box}
body{margin:0;padding:12px;font:15px/1.45 system-ui,sans-serif;background:var(--bg);color:var(--fg)}
main{max-width:1200px;margin:0 auto}
h1{font-size:1.5rem;margin:.2rem 0 .6rem}
h2{font-size:1.1rem;margin:0 0 .3rem}
h2.part{font-size:1.3rem;margin:.6rem 0 .2rem}
p.lead{margin:0 0 1rem}
.grid{display:grid;grid-template-columns:repeat(auto-fill,minmax(min(100%,360px),1fr));gap:0 28px}
figure,section{margin:0 0 26px;min-width:0;break-inside:avoid}
.wide{grid-column:1/-1}
svg.plot{display:block;width:100%;overflow:hidden}
svg text{font-size:12px;fill:var(--fg)}
svg text.axis{fill:var(--muted)}
line{vector-effect:non-scaling-stroke;stroke-width:1}
line.grid{stroke:var(--grid)}
line.range{stroke:var(--fg);stroke-width:1.5}
rect.bar{fill:var(--bar)}
rect.rest{fill:var(--rest)}
rect.days{fill:var(--light)}
rect.rate{fill:var(--fg)}
rect.break{fill:var(--bg)}
.s0{fill:var(--s0)}.s1{fill:var(--s1)}.s2{fill:var(--s2)}.s3{fill:var(--s3)}.s4{fill:var(--s4)}.s5{fill:var(--s5)}
.note,figcaption{font-size:13px;color:var(--muted);margin:.3rem 0 0}
.legend{display:flex;flex-wrap:wrap;gap:.2rem 1rem;margin:.4rem 0 0;padding:0;list-style:none;font-size:13px}
.legend li{display:flex;align-items:center;gap:.35rem}
.legend svg{display:block;outline:1px solid var(--grid)}
details{margin:.3rem 0 0;font-size:13px}
summary{color:var(--muted)}
.tw{max-width:100%;overflow-x:auto}
table{border-collapse:collapse;margin:.3rem 0;font-size:13px}
th,td{padding:.12rem .5rem .12rem 0;text-align:left;vertical-align:top;overflow-wrap:break-word}
@media (max-width:600px){table.cards thead{display:none}table.cards tr{display:block;padding:.3rem 0;
border-bottom:1px solid var(--grid)}table.cards td{display:inline-block;padding:0 .8rem 0 0}
table.cards td::before{content:attr(data-h) ": ";color:var(--muted)}table.cards td:empty{display:none}table.cards td.n{text-align:left}}
td.n,th.n{text-align:right;font-variant-numeric:tabular-nums}
.facts{display:flex;flex-wrap:wrap;gap:.2rem 1.5rem;margin:0 0 1.2rem;padding:0;list-style:none}
@media print{:root{--bg:#fff;--fg:#000;--muted:#000;--bar:#555;--rest:#999;--light:#c8c8c8;--grid:#aaa;
--s0:#fff;--s1:#d9d9d9;--s2:#b0b0b0;--s3:#808080;--s4:#4d4d4d;--s5:#000}
body{padding:0;font-size:10pt}main{max-width:none}.grid{display:block}details{display:none}
*{-webkit-print-color-adjust:exact;print-color-adjust:exact}}
)";

// Gives the first table of that name, or null when the report has none, in which case StatsPage
// leaves the section out. The pointer goes into the report's own list.
const StatsTable* Find(const StatsReport& report, std::string_view name) {
  for (const StatsTable& table : report.tables) {
    if (table.name == name) return &table;
  }
  return nullptr;
}

// A column past the row's end and a cell without a number both read as 0, so callers can chart a
// row without testing each cell.
double Cell(const std::vector<StatsCell>& row, std::size_t column) {
  return column < row.size() ? row[column].number.value_or(0) : 0;
}

// Makes a name fit for an id attribute: "by moonPhase" becomes "by-moonPhase", the id MoonPhases
// writes out by hand. The cast is needed because isalnum is undefined for negative values, which a
// char of UTF-8 text can have.
std::string Id(std::string_view name) {
  std::string id;
  for (char c : name) id += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
  return id;
}

// Only exactly 1 takes the singular; 0 takes the plural.
std::string Count(double n, const char* one, const char* many) {
  return Number(n, 0) + " " + (n == 1 ? one : many);
}

// Such groups stand for a missing value: they keep their rows in the tables but are passed over
// when a best rate is named or a year is read.
bool Blank(const std::string& group) { return group == kNotEntered || group == kNoCatch; }

// The rate's range: rate +/- z sqrt(rate / (days + prior)), so fewer days, wider.
std::pair<double, double> RateRange(double rate, double days) {
  // With a rate of 4 and days + kPriorDays at 25, half is 1.645 * sqrt(4 / 25) = 0.658, so the
  // range runs from 3.342 to 4.658. The root of a negative rate would be undefined, hence the
  // first max; the second keeps the low end from falling under 0 when the days are few.
  const double half = kRangeZ * std::sqrt(std::max(rate, 0.0) / (days + kPriorDays));
  return {std::max(0.0, rate - half), rate + half};
}

// The numbers under a chart, as a plain table (closed until asked for; not printed).
void NumbersTable(std::string& out, const StatsTable& table, const std::string& firstHeading) {
  out += "<details><summary>The numbers</summary><div class=\"tw\"><table><thead><tr>";
  for (std::size_t c = 0; c < table.columns.size(); ++c) {
    // The first row decides whether a heading is aligned as a number, so it needs a cell for each
    // column. Unless empty, firstHeading replaces the heading of column 0.
    const bool numeric = !table.rows.empty() && table.rows.front()[c].number.has_value();
    out += std::string(numeric ? "<th class=\"n\">" : "<th>") +
           Escaped(c == 0 && !firstHeading.empty() ? firstHeading : table.columns[c].heading) +
           "</th>";
  }
  out += "</tr></thead><tbody>";
  for (const auto& row : table.rows) {
    out += "<tr>";
    for (const StatsCell& cell : row)
      out += std::string(cell.number ? "<td class=\"n\">" : "<td>") + Escaped(cell.text) + "</td>";
    out += "</tr>";
  }
  out += "</tbody></table></div></details>";
}

// A table of its own, with a heading: the --like days, the personal bests.
void PlainTable(std::string& out, const std::string& id, const std::string& heading,
                const std::vector<std::string>& headings, const std::vector<std::vector<std::string>>& rows,
                const std::vector<bool>& numeric, const std::string& note = "") {
  // numeric needs an entry for each heading, and no row may have more cells than there are
  // headings. The id goes in unescaped, so callers pass a literal or the result of Id.
  out += "<section class=\"table wide\" id=\"table-" + id + "\"><h2>" + Escaped(heading) +
         "</h2><div class=\"tw\"><table class=\"cards\"><thead><tr>";
  for (std::size_t c = 0; c < headings.size(); ++c)
    out += std::string(numeric[c] ? "<th class=\"n\">" : "<th>") + Escaped(headings[c]) + "</th>";
  out += "</tr></thead><tbody>";
  for (const auto& row : rows) {
    out += "<tr>";
    // data-h repeats the heading in each cell: on narrow screens the style hides the table's head
    // and shows this text before the value instead.
    for (std::size_t c = 0; c < row.size(); ++c)
      out += std::string(numeric[c] ? "<td class=\"n\"" : "<td") + " data-h=\"" +
             Escaped(headings[c]) + "\">" + Escaped(row[c]) + "</td>";
    out += "</tr>";
  }
  if (rows.empty()) out += "<tr><td>(none)</td></tr>";
  out += "</tbody></table></div>";
  if (!note.empty()) out += "<p class=\"note\">" + Escaped(note) + "</p>";
  out += "</section>\n";
}

// Leaves the figure element open; the caller writes its content and closes it.
void OpenFigure(std::string& out, const std::string& id, const std::string& heading,
                bool wide = false) {
  out += "<figure class=\"chart" + std::string(wide ? " wide" : "") + "\" id=\"chart-" + id +
         "\"><h2>" + Escaped(heading) + "</h2>";
}

// A figure of one chart of rows and its numbers' table under it.
void RowsFigure(std::string& out, const std::string& id, const std::string& heading,
                const svg::RowChart& chart, const StatsTable& table,
                const std::string& firstHeading) {
  OpenFigure(out, id, heading);
  svg::DrawRows(out, chart);
  NumbersTable(out, table, firstHeading);
  out += "</figure>\n";
}

// ---- the seasons ----

// One path per year and shade, a cell each day: "m" moves from the cell before.
class CellPaths {
 public:
  // After "z" the SVG pen is back at the corner the cell began from, so a relative "m" needs just
  // the difference from the last cell's corner, kept in x and y. In one row, a cell at x = 3 after
  // one at x = 1 moves by 2 and 0. This keeps the numbers short, which counts with some 365 cells
  // a year.
  void Add(int shade, double x, double y, double w, double h) {
    Path& p = paths_[static_cast<std::size_t>(shade)];
    p.d += p.d.empty() ? "M" + Number(x, 2) + " " + Number(y, 2)
                       : "m" + Number(x - p.x, 2) + " " + Number(y - p.y, 2);
    p.d += "h" + Number(w, 2) + "v" + Number(h, 2) + "h" + Number(-w, 2) + "z";
    p.x = x;
    p.y = y;
  }
  // Writes one path for each shade in use and empties it, so the next year starts with an absolute
  // "M" again. Without the reset each year would repeat the cells of those before it.
  void Write(std::string& out, int year) {
    for (std::size_t shade = 0; shade < paths_.size(); ++shade) {
      if (paths_[shade].d.empty()) continue;
      out += "<path class=\"s" + std::to_string(shade) + "\" data-year=\"" + std::to_string(year) +
             "\" d=\"" + paths_[shade].d + "\"/>";
      paths_[shade] = {};
    }
  }

 private:
  struct Path {
    std::string d;
    double x = 0, y = 0;
  };
  // Indexed by shade, 0 to 5, to match the style's classes s0 to s5. Add does not check the range,
  // so a sixth fish shade would need a wider array and a new class.
  std::array<Path, 6> paths_;
};

// Goes over the dates three times: for the totals in the description, for the cells and for the
// table of numbers. All three rely on the dates being in calendar order, and the cells also on one
// entry a date.
void Calendar(std::string& out, const PageFacts& facts) {
  const std::vector<DateCatch> dates = facts.Dates();
  OpenFigure(out, "calendar", "The seasons: every day of the years fished", true);
  std::vector<int> years;
  std::vector<double> positive;
  const DateCatch* best = nullptr;
  std::int64_t fish = 0, blank = 0;
  for (const DateCatch& d : dates) {
    // A new year is noticed by comparing with the last one only, which is enough while the dates
    // are in order.
    if (years.empty() || years.back() != d.year) years.push_back(d.year);
    if (d.fish > 0) positive.push_back(static_cast<double>(d.fish));
    // Strictly greater, so the earliest of equal days is the one named.
    if (best == nullptr || d.fish > best->fish) best = &d;
    fish += d.fish;
    blank += d.fish == 0;
  }
  const svg::Shades shades(positive);
  std::string description =
      dates.empty() ? "No day with a readable date."
                    : Count(static_cast<double>(dates.size()), "day", "days") + " fished in " +
                          Count(static_cast<double>(years.size()), "year", "years") + ", " +
                          Count(static_cast<double>(fish), "fish", "fish") + "; " +
                          Count(static_cast<double>(blank), "day", "days") +
                          " without a fish. The most on " +
                          [&] {
                            // Runs only when there are dates, and then best is set, even if no
                            // fish was caught on any of them.
                            char date[16];
                            std::snprintf(date, sizeof date, "%04d-%02d-%02d", best->year,
                                          best->month, best->day);
                            return std::string(date);
                          }() +
                          ": " + Count(static_cast<double>(best->fish), "fish", "fish") + ".";
  // Few years: a row a month, a column a day of the month. Many: a row a year.
  const bool byMonth = years.size() <= 3;
  // Percentages of the drawing's width: the first 11 are for the labels, and the cells take the 88
  // between the two.
  constexpr double kLeft = 11, kRight = 99;
  double rowHeight = 14;
  std::size_t labelEvery = 1;
  if (!byMonth) {
    // Shares 480 pixels among the years, with 5 to 16 for each. 40 years get 12; 10 would get 48
    // and are held to 16; 100 would get 4 and are raised to 5, so the drawing grows taller
    // instead.
    rowHeight = std::clamp(std::floor(480.0 / static_cast<double>(years.size())), 5.0, 16.0);
    // A label needs about 14 pixels, so low rows are labelled at intervals, rounded up to a number
    // that reads well: at 5 pixels ceil(14 / 5) = 3 becomes 5, and every fifth year has a label.
    // At 16 pixels every year has one.
    labelEvery = static_cast<std::size_t>(std::ceil(14 / rowHeight));
    for (std::size_t nice : {1, 2, 5, 10, 20, 50}) {
      if (nice >= labelEvery) {
        labelEvery = nice;
        break;
      }
    }
  }
  const double top = 22;
  // With a row a month, a year takes 18 for its own label, twelve rows of 14 + 2 and 6 below, 216
  // in all. The height counts at least one block, so an empty calendar still has room for its "(no
  // days)".
  const double blockHeight = byMonth ? 18 + 12 * (rowHeight + 2) + 6 : rowHeight;
  const double height = top + blockHeight * static_cast<double>(std::max<std::size_t>(years.size(), 1)) + 6;
  svg::OpenSvg(out, "calendar-svg", height, "Fish caught on each day", description);
  // Labels are gathered apart and added after the inner svg is closed, because that one is
  // stretched sideways and would distort the letters.
  std::string labels;
  const auto text = [&labels](const std::string& x, double y, const std::string& words,
                              const char* anchor = nullptr) {
    labels += "<text x=\"" + x + "\" y=\"" + Number(y, 1) + "\"" +
              (anchor ? std::string(" text-anchor=\"") + anchor + "\"" : "") + ">" +
              Escaped(words) + "</text>";
  };
  if (byMonth) {
    for (int dom : {1, 10, 20, 31})
      text(svg::Percent(kLeft + (kRight - kLeft) * (dom - 0.5) / 31), 14, std::to_string(dom),
           "middle");
  } else {
    // Every second month is labelled at its first day. The starts are counted in 2000, a leap
    // year, to match the 366 columns: March starts at 31 + 29 = 60, so at 11 + 88 * 60 / 366,
    // about 25.4 percent. The sum has to run for the unlabelled months too.
    int start = 0;
    for (int m = 1; m <= 12; ++m) {
      if (m % 2 == 1) text(svg::Percent(kLeft + (kRight - kLeft) * start / 366.0), 14, kMonthShort[m - 1]);
      start += DaysInMonth(2000, m);
    }
  }
  // The inner svg counts x in days and y in the units of the outer drawing: its viewBox is as high
  // as its height attribute, and preserveAspectRatio "none" lets the width stretch by itself.
  out += "<svg x=\"" + svg::Percent(kLeft) + "\" y=\"0\" width=\"" + svg::Percent(kRight - kLeft) +
         "\" height=\"" + Number(height, 1) + "\" viewBox=\"0 0 " + (byMonth ? "31" : "366") + " " +
         Number(height, 1) + "\" preserveAspectRatio=\"none\">";
  CellPaths paths;
  // Moves on only when the calendar reaches its date, which saves a search for each cell. A date
  // out of order or given twice would hold it back, and the dates after it would stay unshaded.
  std::size_t next = 0;
  for (std::size_t k = 0; k < years.size(); ++k) {
    const int year = years[k];
    const double blockTop = top + blockHeight * static_cast<double>(k);
    if (byMonth) {
      text("2", blockTop + 12, std::to_string(year));
    } else if (k % labelEvery == 0) {
      text("2", blockTop + std::min(rowHeight, 12.0) + (rowHeight < 12 ? 6 : 0), std::to_string(year));
    }
    int dayOfYear = 0;
    for (int month = 1; month <= 12; ++month) {
      const double rowTop = blockTop + 18 + (month - 1) * (rowHeight + 2);
      if (byMonth) text("2", rowTop + 11, kMonthShort[month - 1]);
      for (int dom = 1; dom <= DaysInMonth(year, month); ++dom, ++dayOfYear) {
        // Shade 0 is for a date with no entry; a date fished takes the shade of its count, a count
        // of 0 included.
        int shade = 0;
        if (next < dates.size() && dates[next].year == year && dates[next].month == month &&
            dates[next].day == dom) {
          shade = shades.Of(static_cast<double>(dates[next].fish));
          ++next;
        }
        // With a column a day of the month, a width of 0.86 leaves a gap between days. With a row
        // a year the days touch and one pixel parts the years, unless the rows are 6 pixels or
        // lower and cannot spare it.
        if (byMonth) {
          paths.Add(shade, dom - 1, rowTop, 0.86, rowHeight);
        } else {
          paths.Add(shade, dayOfYear, blockTop, 1, rowHeight - (rowHeight > 6 ? 1 : 0));
        }
      }
    }
    paths.Write(out, year);
  }
  out += "</svg>" + labels;
  if (dates.empty()) out += "<text x=\"2\" y=\"36\">(no days)</text>";
  out += "</svg>";
  // The first two shades are worded here; those for counts of fish come from the scale itself, so
  // their words follow the data.
  std::vector<std::pair<std::string, std::string>> legend = {{"s0", "not fished"},
                                                             {"s1", "fished, no fish"}};
  for (const auto& [shade, words] : shades.Legend())
    legend.emplace_back("s" + std::to_string(shade), words + " fish");
  svg::Legend(out, legend);

  // The numbers: each year's days, fish and best day.
  out += "<details><summary>The numbers</summary><div class=\"tw\"><table><thead><tr><th>Year</th>"
         "<th class=\"n\">Days fished</th><th class=\"n\">Without a fish</th><th class=\"n\">Fish</th>"
         "<th>Best day</th><th class=\"n\">Its fish</th></tr></thead><tbody>";
  // The position in dates runs on from year to year, so each date is counted once. Each year
  // listed came from at least one date, so top is set before it is read.
  for (std::size_t k = 0, at = 0; k < years.size(); ++k) {
    std::int64_t days = 0, none = 0, total = 0;
    const DateCatch* top = nullptr;
    for (; at < dates.size() && dates[at].year == years[k]; ++at) {
      ++days;
      none += dates[at].fish == 0;
      total += dates[at].fish;
      if (top == nullptr || dates[at].fish > top->fish) top = &dates[at];
    }
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", top->year, top->month, top->day);
    out += "<tr><td>" + std::to_string(years[k]) + "</td><td class=\"n\">" + std::to_string(days) +
           "</td><td class=\"n\">" + std::to_string(none) + "</td><td class=\"n\">" +
           std::to_string(total) + "</td><td>" + date + "</td><td class=\"n\">" +
           std::to_string(top->fish) + "</td></tr>";
  }
  out += "</tbody></table></div></details></figure>\n";
}

// ---- the best times ----

void Hours(std::string& out, const PageFacts& facts) {
  // Indexed by month, then hour, both from 0. The first pass adds up the total, gathers the counts
  // for the scale and finds the busiest cell, starting from January at 00.
  const auto& hours = facts.hours();
  std::vector<double> positive;
  int bestMonth = 0, bestHour = 0;
  std::int64_t total = 0;
  for (int m = 0; m < 12; ++m) {
    for (int h = 0; h < 24; ++h) {
      const std::int64_t fish = hours[static_cast<std::size_t>(m)][static_cast<std::size_t>(h)];
      total += fish;
      // Only counts above 0 shape the scale, as cells without fish have shade 0 to themselves.
      if (fish > 0) positive.push_back(static_cast<double>(fish));
      // Strictly greater, so the earlier month, and within it the earlier hour, wins a tie.
      if (fish > hours[static_cast<std::size_t>(bestMonth)][static_cast<std::size_t>(bestHour)]) {
        bestMonth = m;
        bestHour = h;
      }
    }
  }
  const svg::Shades shades(positive);
  char best[160];
  std::snprintf(best, sizeof best, "Most fish were caught in %s between %02d:00 and %02d:59: %lld.",
                std::string(MonthName(bestMonth + 1)).c_str(), bestHour, bestHour,
                static_cast<long long>(hours[static_cast<std::size_t>(bestMonth)]
                                            [static_cast<std::size_t>(bestHour)]));
  // With no fish at all the busiest cell is just the one the search started from, so the sentence
  // in best is not used.
  const std::string description = total == 0 ? "No catch line has a time." : best;
  OpenFigure(out, "hours", "The best times: fish by month and hour of the catch", true);
  constexpr double kLeft = 11, kRight = 99, kRow = 16, kTop = 20;
  const double height = kTop + 12 * kRow + 26;
  svg::OpenSvg(out, "hours-svg", height, "Fish by month of the year and hour of the catch",
               description);
  // Here x counts hours, 24 across, while y keeps the outer drawing's units, so a cell's x is
  // simply its hour.
  out += "<svg x=\"" + svg::Percent(kLeft) + "\" y=\"0\" width=\"" + svg::Percent(kRight - kLeft) +
         "\" height=\"" + Number(height, 1) + "\" viewBox=\"0 0 24 " + Number(height, 1) +
         "\" preserveAspectRatio=\"none\">";
  for (int m = 0; m < 12; ++m) {
    for (int h = 0; h < 24; ++h) {
      const std::int64_t fish = hours[static_cast<std::size_t>(m)][static_cast<std::size_t>(h)];
      // The data attributes count months from 1, as people do, while the loop and the hours array
      // count them from 0.
      out += "<rect class=\"cell s" + std::to_string(fish > 0 ? shades.Of(static_cast<double>(fish)) : 0) +
             "\" data-month=\"" + std::to_string(m + 1) + "\" data-hour=\"" + std::to_string(h) +
             "\" data-value=\"" + std::to_string(fish) + "\" x=\"" + std::to_string(h) + "\" y=\"" +
             Number(kTop + m * kRow, 1) + "\" width=\".92\" height=\"" + Number(kRow - 2, 1) + "\"/>";
    }
  }
  out += "</svg>";
  for (int h = 0; h < 24; h += 3) {
    // Every third hour is labelled at the middle of its column: hour 12 lands at 11 + 88 * 12.5 /
    // 24, about 56.8 percent.
    out += "<text x=\"" + svg::Percent(kLeft + (kRight - kLeft) * (h + 0.5) / 24) +
           "\" y=\"14\" text-anchor=\"middle\">" + (h < 10 ? "0" : "") + std::to_string(h) + "</text>";
  }
  for (int m = 0; m < 12; ++m) {
    out += "<text x=\"2\" y=\"" + Number(kTop + m * kRow + 11, 1) + "\">" + kMonthShort[m] + "</text>";
  }
  out += "<text class=\"axis\" x=\"" + svg::Percent(kLeft) + "\" y=\"" + Number(kTop + 12 * kRow + 14, 1) +
         "\">Hour of the day of the catch lines' times, 00 to 23</text></svg>";
  std::vector<std::pair<std::string, std::string>> legend = {{"s0", "no fish"}};
  for (const auto& [shade, words] : shades.Legend())
    legend.emplace_back("s" + std::to_string(shade), words + " fish");
  svg::Legend(out, legend);
  if (facts.untimed() > 0)
    out += "<p class=\"note\">" + Count(static_cast<double>(facts.untimed()), "fish", "fish") +
           " of catch lines without a time (or of days without a readable date) are not in it.</p>";
  // The numbers: hours caught in, month by month.
  out += "<details><summary>The numbers</summary><div class=\"tw\"><table><thead><tr><th>Hour</th>";
  for (const char* month : kMonthShort) out += std::string("<th class=\"n\">") + month + "</th>";
  out += "</tr></thead><tbody>";
  for (int h = 0; h < 24; ++h) {
    // The row is built before it is known to be needed: an hour without fish in any month is then
    // left out of the table, though the chart still shows its column.
    std::string row;
    std::int64_t any = 0;
    for (int m = 0; m < 12; ++m) {
      const std::int64_t fish = hours[static_cast<std::size_t>(m)][static_cast<std::size_t>(h)];
      any += fish;
      row += "<td class=\"n\">" + std::to_string(fish) + "</td>";
    }
    if (any == 0) continue;
    out += "<tr><td>" + std::string(h < 10 ? "0" : "") + std::to_string(h) + ":00</td>" + row + "</tr>";
  }
  out += "</tbody></table></div></details></figure>\n";
}

// ---- counts in their order: the years, the months ----

void Years(std::string& out, const StatsTable& table) {
  // Sorted by year whatever the order of the rows, so the loop below can run from the first to the
  // last and notice the gaps. The pointers go into table, which is not changed here.
  std::map<int, const std::vector<StatsCell>*> byYear;
  for (const auto& row : table.rows) {
    // std::stoi throws on text that does not begin with a number, so the groups without a year
    // must be passed over first.
    if (!Blank(row[0].text)) byYear[std::stoi(row[0].text)] = &row;
  }
  svg::ColumnChart chart;
  chart.id = "year-svg";
  chart.title = "Fish and days fished per year";
  chart.upperTitle = "Fish caught";
  chart.lowerTitle = "Days fished";
  chart.axisTitle = "Year";
  int idle = 0, bestYear = 0;
  // Below any count, so the first year is taken even when no fish was caught in it.
  double bestFish = -1;
  if (!byYear.empty()) {
    // Every year in between gets a column, with 0 fish and 0 days if not fished: rows for 1998 and
    // 2001 alone give four columns and an idle count of 2.
    for (int year = byYear.begin()->first; year <= byYear.rbegin()->first; ++year) {
      const auto it = byYear.find(year);
      const double fish = it == byYear.end() ? 0 : Cell(*it->second, 2);
      const double days = it == byYear.end() ? 0 : Cell(*it->second, 1);
      idle += it == byYear.end();
      if (fish > bestFish) {
        bestFish = fish;
        bestYear = year;
      }
      // In order: the axis label, the full name, the upper value, the two ends of its range and
      // the lower value. Plain counts have no range, so its ends stay empty.
      chart.columns.push_back({std::to_string(year), std::to_string(year), fish, {}, {}, days});
    }
  }
  chart.description = byYear.empty() ? "No year could be read."
                                     : "The most fish came in " + std::to_string(bestYear) + ": " +
                                           Number(bestFish, 0) + ". " +
                                           Count(idle, "year", "years") +
                                           " between the first and the last without fishing.";
  OpenFigure(out, "year", "The years", true);
  svg::DrawColumns(out, chart);
  NumbersTable(out, table, "");
  out += "</figure>\n";
}

// Goes by the calendar and not by the table's order, finding rows by the month's name. A month
// without a row gets a column of 0, so there are always twelve; on a tie the earlier month is
// named.
void Months(std::string& out, const StatsTable& table) {
  svg::ColumnChart chart;
  chart.id = "month-svg";
  chart.title = "Fish and days fished by month of the year";
  chart.upperTitle = "Fish caught";
  chart.lowerTitle = "Days fished";
  chart.axisTitle = "Month of the year";
  std::string best;
  double most = -1;
  for (int m = 1; m <= 12; ++m) {
    const std::vector<StatsCell>* found = nullptr;
    for (const auto& row : table.rows) {
      if (row[0].text == MonthName(m)) found = &row;
    }
    const double fish = found ? Cell(*found, 2) : 0, days = found ? Cell(*found, 1) : 0;
    if (fish > most) {
      most = fish;
      best = std::string(MonthName(m));
    }
    chart.columns.push_back({kMonthShort[m - 1], std::string(MonthName(m)), fish, {}, {}, days});
  }
  chart.description = "The most fish came in " + best + ": " + Number(most, 0) + ".";
  OpenFigure(out, "month", "Months of the year");
  svg::DrawColumns(out, chart);
  NumbersTable(out, table, "");
  out += "</figure>\n";
}

// ---- rows: species, places, categories, the moon ----

// The first rows of a long list and a bar for the rest. value: the number a
// row's bar shows; numbers: its words.
template <class Value, class Words>
void LongList(svg::RowChart& chart, const StatsTable& table, std::string_view plural, Value value,
              Words words, double overall, bool rate) {
  // A bar for the rest that stood for a single row would save no space, so 13 rows are drawn in
  // full, while 14 give 12 bars and "2 other".
  const std::size_t shown = table.rows.size() > kBarsShown + 1 ? kBarsShown : table.rows.size();
  for (std::size_t k = 0; k < shown; ++k) {
    const auto& row = table.rows[k];
    svg::Row bar;
    bar.label = svg::Shortened(row[0].text, kLabelChars);
    bar.numbers = words(row);
    bar.value = value(row);
    // Only rates get a range; column 1 holds the days that decide how wide it is.
    if (rate) {
      const auto [low, high] = RateRange(bar.value, Cell(row, 1));
      bar.low = low;
      bar.high = high;
    }
    chart.rows.push_back(std::move(bar));
  }
  if (shown == table.rows.size()) return;
  double days = 0, fish = 0;
  for (std::size_t k = shown; k < table.rows.size(); ++k) {
    days += Cell(table.rows[k], 1);
    fish += Cell(table.rows[k], 2);
  }
  svg::Row rest;
  rest.label = std::to_string(table.rows.size() - shown) + " other " + std::string(plural);
  rest.rest = true;
  if (rate) {
    // The rest is weighed as one group, by the formula the page prints: kPriorDays days at the
    // overall rate are added to its own. Averaging the rows' rates instead would apply that pull
    // toward the overall rate once for every row.
    rest.value = (fish + kPriorDays * overall) / (days + kPriorDays);
    // A catch line's values share days: a day of two lures among the rest is
    // in both their counts, so their sum is a bound.
    const StatsField* field = FindStatsField(table.field);
    const bool shared = field != nullptr && field->ofLine;
    rest.numbers = Number(fish, 0) + " fish, " + (shared ? "up to " : "") + Number(days, 0) +
                   " days, rate " + Number(rest.value, 2);
    const auto [low, high] = RateRange(rest.value, days);
    rest.low = low;
    rest.high = high;
  } else {
    // A list of counts shows the plain sum, so this bar can be longer than the first one.
    rest.value = fish;
    rest.numbers = Number(fish, 0) + " fish, " + Number(days, 0) + " days";
  }
  chart.rows.push_back(std::move(rest));
}

// For tables whose columns 1, 2 and 4 hold days, fish and rate. Fish and rate are taken as the
// table's own text, so the chart and the table under it print them alike.
std::string RateWords(const std::vector<StatsCell>& row) {
  return row[2].text + " fish, " + Count(Cell(row, 1), "day", "days") + ", rate " + row[4].text;
}

// Draws counts, so LongList gets no overall rate and adds no ranges. The description takes row 0
// as the most caught species, which holds only while the table comes sorted by fish.
void Species(std::string& out, const StatsTable& table) {
  svg::RowChart chart;
  chart.id = "species-svg";
  chart.title = "Fish caught by species";
  chart.axisTitle = "Fish caught";
  LongList(
      chart, table, "species", [](const auto& row) { return Cell(row, 2); },
      [](const auto& row) {
        return row[2].text + " fish, " + Count(Cell(row, 1), "day", "days") + ", " + row[3].text + " %";
      },
      0, false);
  chart.description = table.rows.empty() ? "No fish caught."
                                         : table.rows[0][0].text + " is the most caught: " +
                                               table.rows[0][2].text + " fish, " +
                                               table.rows[0][3].text + " % of all.";
  RowsFigure(out, "species", "Species", chart, table, "");
}

// Row 0 is taken as the location with the most fish, so this table too must come sorted by fish.
// Column 3 is printed as fish a day here, where Species prints its column 3 as a percentage.
void Locations(std::string& out, const StatsTable& table) {
  svg::RowChart chart;
  chart.id = "location-svg";
  chart.title = "Fish caught by location";
  chart.axisTitle = "Fish caught";
  LongList(
      chart, table, "locations", [](const auto& row) { return Cell(row, 2); },
      [](const auto& row) {
        return row[2].text + " fish, " + Count(Cell(row, 1), "day", "days") + ", " + row[3].text +
               " a day";
      },
      0, false);
  chart.description = table.rows.empty()
                          ? "No days."
                          : table.rows[0][0].text + " gave the most fish: " + table.rows[0][2].text +
                                " in " + Count(Cell(table.rows[0], 1), "day", "days") + ".";
  RowsFigure(out, "location", "Locations", chart, table, "");
}

// Column 4 is the number of days already counted under an earlier log, not a rate as in other
// tables; it is mentioned only when above 0.
void Logs(std::string& out, const StatsTable& table) {
  svg::RowChart chart;
  chart.id = "log-svg";
  chart.title = "Fish caught by log";
  chart.axisTitle = "Fish caught";
  LongList(
      chart, table, "logs", [](const auto& row) { return Cell(row, 2); },
      [](const auto& row) {
        return row[2].text + " fish, " + Count(Cell(row, 1), "day", "days") +
               (Cell(row, 4) > 0 ? ", " + row[4].text + " already counted" : "");
      },
      0, false);
  chart.description = "Fish caught in each log; a day stored alike in an earlier log counts there.";
  RowsFigure(out, "log", "Fish by log", chart, table, "");
}

// The row of the highest rate among the groups fished.
std::string BestRate(const StatsTable& table, const std::string& heading) {
  // The rows may come in any order, and the first of equal rates stays. Groups without a value are
  // passed over, however high their rate, so a table of nothing else gives the "No days" sentence.
  const std::vector<StatsCell>* best = nullptr;
  for (const auto& row : table.rows) {
    if (!Blank(row[0].text) && (best == nullptr || Cell(row, 4) > Cell(*best, 4))) best = &row;
  }
  if (best == nullptr) return "No days with a " + heading + " entered.";
  return "The highest rate is at " + (*best)[0].text + ": " + (*best)[4].text + " fish a day (" +
         (*best)[2].text + " fish in " + Count(Cell(*best, 1), "day", "days") + ").";
}

// Keeps the table's row order: of a long table the first 12 rows are drawn, and the others become
// one bar whose rate is weighed with overall.
void Categories(std::string& out, const StatsTable& table, double overall) {
  const std::string words = FieldWords(table.field);
  svg::RowChart chart;
  chart.id = Id(table.name) + "-svg";
  chart.title = "Rate by " + words;
  chart.axisTitle = "Rate: fish a day, with its likely range";
  LongList(
      chart, table, FieldPlural(table.field), [](const auto& row) { return Cell(row, 4); },
      RateWords, overall, true);
  chart.description = BestRate(table, words);
  RowsFigure(out, Id(table.name), words, chart, table, words);
}

// Does without LongList because each phase has its place in the cycle: one without a row is still
// drawn, marked "no days", and none is folded into a rest bar. Rows under any other name appear
// only in the table of numbers.
void MoonPhases(std::string& out, const StatsTable& table) {
  svg::RowChart chart;
  chart.id = "moon-svg";
  chart.title = "Rate by the moon's phase, in the order of its cycle";
  chart.axisTitle = "Rate: fish a day, with its likely range";
  for (int k = 0; k < kMoonPhases; ++k) {
    const std::string name(MoonPhaseName(static_cast<MoonPhase>(k)));
    const std::vector<StatsCell>* found = nullptr;
    for (const auto& row : table.rows) {
      if (row[0].text == name) found = &row;
    }
    svg::Row row;
    row.label = name;
    row.numbers = "no days";
    if (found != nullptr) {
      row.value = Cell(*found, 4);
      row.numbers = RateWords(*found);
      const auto [low, high] = RateRange(row.value, Cell(*found, 1));
      row.low = low;
      row.high = high;
    }
    chart.rows.push_back(std::move(row));
  }
  chart.description = BestRate(table, "moon phase");
  RowsFigure(out, "by-moonPhase", "The moon's phases", chart, table, "Moon phase");
}

// ---- bands: along their own order, empty bands as gaps ----

std::string BandLabel(const StatsTable& table, double low) {
  // These fields hold their order in minutes: 390 / 60 gives 6, shown as "06".
  if (table.field == "time" || FieldUnit(table.field) == "hour of the day") {
    const int hour = static_cast<int>(low) / 60;
    return (hour < 10 ? "0" : "") + std::to_string(hour);
  }
  return Number(low, table.band < 1 ? 2 : 0);
}

void Bands(std::string& out, const StatsTable& table) {
  const std::string words = FieldWords(table.field);
  std::string_view unit = FieldUnit(table.field);
  svg::ColumnChart chart;
  chart.id = Id(table.name) + "-svg";
  chart.title = "Rate and days fished by " + words;
  chart.ranges = true;
  chart.upperTitle = "Rate: fish a day, with its likely range";
  chart.lowerTitle = "Days fished";
  // The heading names the field; the axis its unit and bands.
  std::string axis = unit.empty() ? words : std::string(unit);
  // The cast keeps toupper defined for bytes above 127.
  axis[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(axis[0])));
  if (table.band > 0 && unit != "hour of the day") axis += ", bands of " + Number(table.band, 2);
  chart.axisTitle = axis;
  // Rows in order; blank groups have no place on the axis.
  std::vector<std::pair<double, const std::vector<StatsCell>*>> placed;
  std::string blanks;
  for (std::size_t k = 0; k < table.rows.size(); ++k) {
    // orders may be shorter than rows; the size test treats the rows beyond its end as having no
    // place.
    if (k < table.orders.size() && table.orders[k]) {
      placed.emplace_back(*table.orders[k], &table.rows[k]);
    } else {
      blanks += (blanks.empty() ? "" : "; ") + table.rows[k][0].text + ": " + RateWords(table.rows[k]);
    }
  }
  // The lowest and highest band are read off the two ends, and the loop below walks placed once
  // from front to back, so both need it sorted.
  std::sort(placed.begin(), placed.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  const auto column = [&](const std::vector<StatsCell>& row, double order) {
    const double rate = Cell(row, 4);
    const auto [low, high] = RateRange(rate, Cell(row, 1));
    return svg::Column{BandLabel(table, order), row[0].text, rate, low, high, Cell(row, 1)};
  };
  if (table.band > 0 && !placed.empty()) {
    // Every band from the lowest to the highest; more than 200 would be unreadable.
    const double step = table.band;
    const double first = placed.front().first, last = placed.back().first;
    // Rounded, since steps such as 0.1 do not divide evenly. Bands at 50, 55 and 65 with a step of
    // 5 give 15 / 5 + 1 = 4 columns, the one for 60 being empty.
    const long count = std::lround((last - first) / step) + 1;
    std::size_t at = 0;
    for (long k = 0; k < count && count <= 200; ++k) {
      const double low = first + static_cast<double>(k) * step;
      // Compared within a thousandth of a step, since first + k * step carries a rounding error.
      // The position moves on only at a match, so the orders must lie whole steps apart.
      if (at < placed.size() && std::abs(placed[at].first - low) < step / 1000) {
        chart.columns.push_back(column(*placed[at].second, placed[at].first));
        ++at;
      } else {
        // Empty values and not 0: a band with no days is a gap, while a rate of 0 would read as
        // days fished without a fish.
        chart.columns.push_back({BandLabel(table, low), "", {}, {}, {}, {}});
      }
    }
    // With that many bands the loop above did not run, so only the bands that have rows are drawn,
    // side by side and without gaps.
    if (count > 200) {
      for (const auto& [order, row] : placed) chart.columns.push_back(column(*row, order));
    }
  } else {
    for (const auto& [order, row] : placed) chart.columns.push_back(column(*row, order));
  }
  chart.description = BestRate(table, words);
  OpenFigure(out, Id(table.name), words);
  svg::DrawColumns(out, chart);
  if (!blanks.empty()) out += "<p class=\"note\">Not on the axis: " + Escaped(blanks) + ".</p>";
  NumbersTable(out, table, words);
  out += "</figure>\n";
}

// ---- tables of their own ----

void Bests(std::string& out, const PageFacts& facts) {
  // One row for each best, with the depth left blank unless it is above 0.
  std::vector<std::vector<std::string>> rows;
  for (const PersonalBest& best : facts.Bests()) {
    rows.push_back({best.species, best.sizeText, best.unit.name, best.date, best.location, best.lure,
                    best.depth > 0 ? std::to_string(best.depth) + " ft" : ""});
  }
  PlainTable(out, "bests", "Personal bests: the largest fish of each species",
             {"Species", "Size", "Unit", "Date", "Location", "Lure or bait", "Depth"}, rows,
             {false, true, false, false, false, false, true},
             "By the number its size begins with; sizes in different units are kept apart.");
}

// The five flags line up with the five headings and the five cells of a row; a new column needs an
// entry in all three.
void BestDays(std::string& out, const PageFacts& facts) {
  std::vector<std::vector<std::string>> rows;
  for (const BestDay& day : facts.BestDays()) {
    rows.push_back({day.location, day.date, std::to_string(day.fish), std::to_string(day.days),
                    std::to_string(day.total)});
  }
  PlainTable(out, "best-days", "The best day at each location",
             {"Location", "Best day", "Its fish", "Days fished there", "Fish there"}, rows,
             {false, false, true, true, true}, "The first of equal days is named.");
}

// Turns a report table into the lists of strings PlainTable takes. The first row decides which
// columns are numbers, so it needs a cell for each column; without rows no column is numeric.
void AnyTable(std::string& out, const StatsTable& table) {
  std::vector<std::string> headings;
  std::vector<bool> numeric;
  for (std::size_t c = 0; c < table.columns.size(); ++c) {
    headings.push_back(table.columns[c].heading);
    numeric.push_back(!table.rows.empty() && table.rows.front()[c].number.has_value());
  }
  std::vector<std::vector<std::string>> rows;
  for (const auto& row : table.rows) {
    std::vector<std::string> cells;
    for (const StatsCell& cell : row) cells.push_back(cell.text);
    rows.push_back(std::move(cells));
  }
  if (numeric.empty()) numeric.push_back(false);
  PlainTable(out, Id(table.name), table.title, headings, rows, numeric, table.note);
}

}  // namespace

// The order of the calls is the order on the page. A section whose table is not in the report is
// left out, while Calendar, Hours, Bests and BestDays are drawn in any case and word their own
// empty state.
std::string StatsPage(const StatsReport& report, const PageFacts& facts, const std::string& title) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      // Nothing may run or be fetched, whatever the log's texts hold.
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'; img-src data:\">\n"
      "<meta name=\"color-scheme\" content=\"light dark\">\n"
      "<link rel=\"icon\" href=\"data:,\">\n<title>" +
      Escaped(title) + "</title>\n<style>" + kStyle + "</style></head>\n<body><main>\n<h1>" +
      Escaped(title) + "</h1>\n";
  // Half a mebibyte set aside at once saves repeated copying while the sections append.
  out.reserve(1 << 19);
  double overall = 0;
  if (const StatsTable* summary = Find(report, "summary"); summary && !summary->rows.empty()) {
    const auto& row = summary->rows.front();
    // Fish over days for the whole report, say 120 / 40 = 3; it stays 0 without a summary or
    // without days. Categories needs it for the rest bars and the note prints it, so it is worked
    // out before either.
    overall = Cell(row, 0) > 0 ? Cell(row, 3) / Cell(row, 0) : 0;
    out += "<section id=\"summary\"><ul class=\"facts\">";
    for (std::size_t c = 0; c < summary->columns.size(); ++c) {
      out += "<li>" + Escaped(summary->columns[c].heading) + ": <strong>" +
             Escaped(row[c].text.empty() ? "-" : row[c].text) + "</strong></li>";
    }
    if (const StatsTable* logs = Find(report, "log"))
      out += "<li>Logs: <strong>" + std::to_string(logs->rows.size()) + "</strong></li>";
    out += "</ul></section>\n";
  }
  Calendar(out, facts);
  Hours(out, facts);
  if (const StatsTable* years = Find(report, "year")) Years(out, *years);
  if (const StatsTable* like = Find(report, "like")) AnyTable(out, *like);
  out += "<div class=\"grid\">\n";
  if (const StatsTable* months = Find(report, "month")) Months(out, *months);
  if (const StatsTable* species = Find(report, "species")) Species(out, *species);
  if (const StatsTable* locations = Find(report, "location")) Locations(out, *locations);
  if (const StatsTable* logs = Find(report, "log")) Logs(out, *logs);
  Bests(out, facts);
  BestDays(out, facts);
  if (const StatsTable* moon = Find(report, "by moonPhase")) MoonPhases(out, *moon);
  if (const StatsTable* solunar = Find(report, "by solunar")) Categories(out, *solunar, overall);
  // kPriorDays and the overall rate are printed from the values in use, but 1.645 and "nine
  // chances in ten" are typed out, so they must be changed together with kRangeZ.
  out += "</div>\n<h2 class=\"part\">Conditions</h2>\n<p class=\"note lead\">Each rate is (fish + " +
         Number(kPriorDays, 0) + " \u00d7 " + Number(overall, 2) + ") / (days + " +
         Number(kPriorDays, 0) +
         "), so a value seen on one lucky day does not top a steady one; its line spans the rate "
         "\u00b1 1.645 \u221a(rate / (days + " +
         Number(kPriorDays, 0) + ")), about nine chances in ten.</p>\n<div class=\"grid\">\n";
  for (const StatsTable& table : report.tables) {
    // Passes over tables that name no field, and fields that have a section of their own above,
    // which would otherwise be drawn twice.
    if (table.field.empty() || table.field == "moonPhase" || table.field == "solunar" ||
        table.field == "month" || table.field == "year")
      continue;
    // Bands needs at least one row with a place on the axis, and a field that reads as a scale:
    // one with a band width, one in feet, or the quantity. A table with orders but none of these
    // is drawn as bars in its own row order.
    const bool ordered = !table.orders.empty() &&
                         std::any_of(table.orders.begin(), table.orders.end(),
                                     [](const auto& o) { return o.has_value(); }) &&
                         (table.band > 0 || FieldUnit(table.field) == "ft" ||
                          table.field == "quantity");
    if (ordered) {
      Bands(out, table);
    } else {
      Categories(out, table, overall);
    }
  }
  out += "</div>\n</main></body></html>\n";
  return out;
}

}  // namespace lunker
