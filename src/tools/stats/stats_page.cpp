#include "tools/stats/stats_page.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "base/utf8.h"
#include "tools/stats/stats_render.h"

namespace lunker {

namespace {

// Each value on its own line above its bar, so that a phone's width still
// shows the text at a readable size.
constexpr int kViewWidth = 420;
constexpr int kBarLongest = 270;
constexpr int kRowHeight = 34;
constexpr std::size_t kLabelLongest = 60;

std::string Escaped(const std::string& text) {
  std::string out;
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

std::string Shortened(const std::string& text) {
  if (DisplayWidth(text) <= kLabelLongest) return text;
  return std::string(Utf8Prefix(text, kLabelLongest - 1)) + "\u2026";
}

std::string Id(const std::string& name) {
  std::string id = "chart-";
  for (char c : name) id += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
  return id;
}

constexpr const char* kStyle = R"(
body{margin:0;padding:1rem;font:15px/1.4 system-ui,sans-serif;color:#1a1a1a;background:#fff}
main{max-width:52rem;margin:0 auto}
h1{font-size:1.4rem;margin:0 0 .5rem}
h2{font-size:1.05rem;margin:0 0 .3rem}
figure{margin:1.2rem 0;break-inside:avoid}
figcaption{font-size:.85rem;color:#444;margin-top:.2rem}
svg{display:block;width:100%;height:auto;max-width:480px}
svg text{font-size:12px;fill:#1a1a1a}
svg .value{fill:#444}
rect{fill:#2d6a9f}
table{border-collapse:collapse;margin:.3rem 0;max-width:100%}
th,td{padding:.15rem .6rem .15rem 0;text-align:left;overflow-wrap:anywhere}
td.n{text-align:right}
.facts{display:flex;flex-wrap:wrap;gap:.3rem 1.5rem;margin:.3rem 0 1rem;padding:0;list-style:none}
@media print{body{padding:0;font-size:11pt}rect{fill:#333}
*{-webkit-print-color-adjust:exact;print-color-adjust:exact}}
)";

void Summary(const StatsTable& table, std::string& out) {
  out += "<section id=\"summary\"><h2>" + Escaped(table.title) + "</h2><ul class=\"facts\">";
  const auto& row = table.rows.front();
  for (std::size_t c = 0; c < table.columns.size(); ++c) {
    out += "<li>" + Escaped(table.columns[c].heading) + ": <strong>" +
           Escaped(row[c].text.empty() ? "-" : row[c].text) + "</strong></li>";
  }
  out += "</ul></section>\n";
}

void Chart(const StatsTable& table, std::string& out) {
  const int rows = static_cast<int>(table.rows.size());
  const int height = std::max(rows, 1) * kRowHeight + 6;
  double most = 0;
  for (const auto& row : table.rows) most = std::max(most, row[table.barColumn].number.value_or(0));
  out += "<figure class=\"chart\" id=\"" + Id(table.name) + "\"><h2>" + Escaped(table.title) +
         "</h2>\n<svg viewBox=\"0 0 " + std::to_string(kViewWidth) + " " + std::to_string(height) +
         "\" role=\"img\" aria-label=\"" + Escaped(table.title) + "\">\n";
  for (int k = 0; k < rows; ++k) {
    const auto& row = table.rows[static_cast<std::size_t>(k)];
    const StatsCell& shown = row[static_cast<std::size_t>(table.barColumn)];
    const double value = shown.number.value_or(0);
    const double width = most > 0 ? value / most * kBarLongest : 0;
    const int y = 2 + k * kRowHeight;
    std::string figure = table.columns[static_cast<std::size_t>(table.barColumn)].name == "rate"
                             ? "rate " + shown.text
                             : shown.text + " fish";
    if (table.daysColumn >= 0) {
      const StatsCell& days = row[static_cast<std::size_t>(table.daysColumn)];
      figure += ", " + days.text + (days.number == 1 ? " day" : " days");
    }
    char bar[200];
    std::snprintf(bar, sizeof bar,
                  "<rect x=\"0\" y=\"%d\" width=\"%.1f\" height=\"14\"/>"
                  "<text class=\"value\" x=\"%.1f\" y=\"%d\">",
                  y + 15, width, width + 5, y + 26);
    out += "<g class=\"bar\" data-label=\"" + Escaped(row[0].text) + "\"><title>" +
           Escaped(row[0].text) + ": " + Escaped(figure) +
           "</title><text class=\"label\" x=\"0\" y=\"" + std::to_string(y + 11) + "\">" +
           Escaped(Shortened(row[0].text)) + "</text>" + bar + Escaped(figure) + "</text></g>\n";
  }
  if (rows == 0) out += "<text x=\"0\" y=\"16\">(no days)</text>\n";
  out += "</svg>";
  if (!table.note.empty()) out += "<figcaption>" + Escaped(table.note) + "</figcaption>";
  out += "</figure>\n";
}

void Table(const StatsTable& table, std::string& out) {
  out += "<section class=\"table\" id=\"table-" + Id(table.name).substr(6) + "\"><h2>" +
         Escaped(table.title) + "</h2><table><thead><tr>";
  for (const StatsColumn& column : table.columns) out += "<th>" + Escaped(column.heading) + "</th>";
  out += "</tr></thead><tbody>";
  for (const auto& row : table.rows) {
    out += "<tr>";
    for (const StatsCell& cell : row)
      out += std::string(cell.number ? "<td class=\"n\">" : "<td>") + Escaped(cell.text) + "</td>";
    out += "</tr>";
  }
  out += "</tbody></table></section>\n";
}

}  // namespace

std::string StatsPage(const StatsReport& report, const std::string& title) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      // Nothing may run or be fetched, whatever the log's texts hold.
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'; img-src data:\">\n"
      "<link rel=\"icon\" href=\"data:,\">\n<title>" +
      Escaped(title) + "</title>\n<style>" + kStyle + "</style></head>\n<body><main>\n<h1>" +
      Escaped(title) + "</h1>\n";
  for (const StatsTable& table : report.tables) {
    if (table.name == "summary") {
      Summary(table, out);
    } else if (table.barColumn >= 0) {
      Chart(table, out);
    } else {
      Table(table, out);
    }
  }
  out += "</main></body></html>\n";
  return out;
}

}  // namespace lunker
