/*
 * Writes the same report as terminal text, CSV or JSON, each built up in one string and returned.
 * For the terminal, TextTable measures the columns, narrows text columns until the table fits,
 * gives the width left over to the bars, and only then cuts and pads the cells; the table named
 * "summary" becomes sentences instead. CSV and JSON take the cells uncut and draw no bars. All
 * three match a row's cells to the columns by position, so a row needs a cell for every column.
 */
#include "tools/stats/stats_render.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "base/utf8.h"
#include "layout/stored_text.h"

namespace lunker {

namespace {

constexpr std::size_t kGap = 2;
constexpr std::size_t kShortestText = 6;
constexpr std::size_t kShortestBar = 8;
constexpr std::size_t kLongestBar = 40;

// Cut to width characters, a mark where it was cut.
std::string Cut(const std::string& text, std::size_t width, bool unicode) {
  if (DisplayWidth(text) <= width) return text;
  return std::string(Utf8Prefix(text, width - 1)) + (unicode ? "\u2026" : "~");
}

// Numbers are padded on the left so that their digits line up, texts on the right. A text already
// wider than width comes back unchanged, which is why line() cuts first.
std::string Padded(const std::string& text, std::size_t width, bool right) {
  const std::size_t shown = DisplayWidth(text);
  const std::string blanks(width > shown ? width - shown : 0, ' ');
  return right ? blanks + text : text + blanks;
}

std::string Bar(double fraction, std::size_t width, bool unicode) {
  fraction = std::clamp(fraction, 0.0, 1.0);
  if (!unicode) return std::string(static_cast<std::size_t>(std::lround(fraction * width)), '#');
  // Rounded once, in eighths of a character, then split into full blocks and one partial block. A
  // fraction of 0.33 over 10 characters is 26.4, so 26 eighths: three full blocks and the block of
  // two eighths.
  const long eighths = std::lround(fraction * static_cast<double>(width) * 8);
  std::string bar;
  for (long k = 0; k < eighths / 8; ++k) bar += "\u2588";
  // U+2589 is seven eighths down to U+258F, one eighth.
  static const char* const kParts[] = {"",       "\u258F", "\u258E", "\u258D",
                                       "\u258C", "\u258B", "\u258A", "\u2589"};
  return bar + kParts[eighths % 8];
}

// Blank cells do not make a column textual, but the first row must hold a number: a column whose
// first cell is blank counts as text, so it is left-aligned and may be cut.
bool Numeric(const StatsTable& table, std::size_t column) {
  for (const auto& row : table.rows) {
    if (!row[column].number && !row[column].text.empty()) return false;
  }
  return !table.rows.empty() && table.rows.front()[column].number.has_value();
}

void TextTable(const StatsTable& table, int width, bool unicode, std::string& out) {
  out += table.title + "\n";
  const std::size_t columns = table.columns.size();
  std::vector<std::size_t> widths(columns);
  std::vector<bool> numeric(columns);
  for (std::size_t c = 0; c < columns; ++c) {
    numeric[c] = Numeric(table, c);
    widths[c] = DisplayWidth(table.columns[c].heading);
    for (const auto& row : table.rows) widths[c] = std::max(widths[c], DisplayWidth(row[c].text));
  }
  const std::size_t available = static_cast<std::size_t>(std::max(width, 20));
  const bool bars = table.barColumn >= 0;
  // Computed again after each narrowing. Every column brings its gap, the last one too, and that
  // last gap is the one that later stands before the bar.
  auto total = [&] {
    std::size_t sum = 0;
    for (std::size_t w : widths) sum += w + kGap;
    return sum + (bars ? kShortestBar : 0);
  };
  // Too wide: the widest text column gives way first, down to a few characters.
  while (total() > available) {
    // The value columns, one past the last index, means none found yet. On a tie the first column
    // gives way, so widths of 30 and 20 that must lose 12 go to 20 and 20, then 19 and 19.
    std::size_t widest = columns;
    for (std::size_t c = 0; c < columns; ++c) {
      if (!numeric[c] && !table.columns[c].whole && widths[c] > kShortestText &&
          (widest == columns || widths[c] > widths[widest]))
        widest = c;
    }
    // Only numbers, whole columns and texts at their shortest remain, so the table is left wider
    // than the terminal. Without this the loop would not end.
    if (widest == columns) break;
    --widths[widest];
  }
  std::size_t used = 0;
  for (std::size_t w : widths) used += w + kGap;
  // What is left after the columns; too narrow for even a short bar, none.
  const std::size_t left = available > used ? available - used : 0;
  // Columns using 38 of 80 characters leave 42, which is held to the longest bar of 40.
  const std::size_t barWidth = !bars || left < 2 ? 0 : std::min(kLongestBar, left);
  double most = 0;
  if (bars) {
    for (const auto& row : table.rows)
      most = std::max(most, row[table.barColumn].number.value_or(0));
  }
  auto line = [&](auto cellText) {
    std::string text;
    for (std::size_t c = 0; c < columns; ++c) {
      if (c > 0) text += std::string(kGap, ' ');
      text += Padded(Cut(cellText(c), widths[c], unicode), widths[c], numeric[c]);
    }
    return text;
  };
  std::string heading = line([&](std::size_t c) { return table.columns[c].heading; });
  // For a heading of blanks alone find_last_not_of gives npos, and npos + 1 is 0, so the line
  // comes out empty.
  out += (bars ? heading : heading.substr(0, heading.find_last_not_of(' ') + 1)) + "\n";
  for (const auto& row : table.rows) {
    std::string text = line([&](std::size_t c) { return row[c].text; });
    if (barWidth > 0) {
      // A blank cell draws an empty bar. When no row is above 0 the fraction is set to 0 rather
      // than divided by 0.
      const double value = row[table.barColumn].number.value_or(0);
      text += std::string(kGap, ' ') + Bar(most > 0 ? value / most : 0, barWidth, unicode);
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    out += text + "\n";
  }
  if (table.rows.empty()) out += "(no days)\n";
  if (!table.note.empty()) out += table.note + "\n";
}

// Needs a first row with at least four cells, in this order: days, first date, last date, fish. A
// blank first date leaves out both dates.
void SummaryText(const StatsTable& table, std::string& out) {
  const auto& row = table.rows.front();
  out += "Days fished: " + row[0].text;
  if (!row[1].text.empty()) out += ", from " + row[1].text + " to " + row[2].text;
  out += "\nFish caught: " + row[3].text + "\n";
}

}  // namespace

std::size_t DisplayWidth(const std::string& text) { return Utf8Length(text); }

std::string StatsText(const StatsReport& report, int width, bool unicode) {
  std::string out;
  for (const StatsTable& table : report.tables) {
    if (!out.empty()) out += "\n";
    if (table.name == "summary") {
      SummaryText(table, out);
    } else {
      TextTable(table, width, unicode, out);
    }
  }
  return out;
}

std::string StatsCsv(const StatsReport& report) {
  std::string out;
  for (const StatsTable& table : report.tables) {
    // The last row has already ended its line, so one more line end makes the blank line.
    if (!out.empty()) out += "\r\n";
    out += "table";
    for (const StatsColumn& column : table.columns) {
      out += ',';
      AppendCsvField(out, column.name);
    }
    out += "\r\n";
    for (const auto& row : table.rows) {
      AppendCsvField(out, table.name);
      for (const StatsCell& cell : row) {
        out += ',';
        // A text a spreadsheet would run as a formula (a band such as -5--1
        // too) gets its mark; numbers are written as they are.
        if (!cell.number && NeedsSpreadsheetMark(cell.text)) {
          AppendCsvField(out, kSpreadsheetMark + cell.text);
        } else {
          AppendCsvField(out, cell.text);
        }
      }
      out += "\r\n";
    }
  }
  return out;
}

// The ordered kind of JSON keeps keys as they were inserted, so each row's keys follow the
// columns. Keys are the column names, so two columns of one name would leave a single value.
std::string StatsJson(const StatsReport& report) {
  using Json = nlohmann::ordered_json;
  Json tables = Json::array();
  for (const StatsTable& table : report.tables) {
    Json t;
    t["name"] = table.name;
    t["title"] = table.title;
    Json columns = Json::array();
    for (const StatsColumn& column : table.columns) columns.push_back(column.name);
    t["columns"] = columns;
    Json rows = Json::array();
    for (const auto& row : table.rows) {
      Json r;
      for (std::size_t c = 0; c < row.size(); ++c) {
        const StatsCell& cell = row[c];
        if (cell.number && cell.whole) {
          // Without the cast a count of 4 would be written as 4.0.
          r[table.columns[c].name] = static_cast<std::int64_t>(*cell.number);
        } else if (cell.number) {
          r[table.columns[c].name] = *cell.number;
        } else if (cell.text.empty()) {
          // A blank cell is null, so its key is still present in the row.
          r[table.columns[c].name] = nullptr;
        } else {
          r[table.columns[c].name] = cell.text;
        }
      }
      rows.push_back(std::move(r));
    }
    t["rows"] = std::move(rows);
    if (!table.note.empty()) t["note"] = table.note;
    tables.push_back(std::move(t));
  }
  Json document;
  document["tables"] = std::move(tables);
  return document.dump(2) + "\n";
}

}  // namespace lunker
