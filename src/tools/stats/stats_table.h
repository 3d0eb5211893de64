#pragma once
// A table of the statistics as every output form takes it: the terminal, CSV,
// JSON and the page all draw the same rows.

#include <optional>
#include <string>
#include <vector>

namespace lunker {

struct StatsCell {
  std::string text;              // as shown
  std::optional<double> number;  // numbers are right-aligned and written as numbers
  bool whole = false;            // a count: an integer in JSON, never 4.0
};

struct StatsColumn {
  std::string name;     // for CSV and JSON
  std::string heading;  // for the terminal and the page
  bool whole = false;   // never cut to fit a terminal (a date)
};

struct StatsTable {
  std::string name;   // "summary", "species", "by waterTemp", "like"
  std::string title;  // a line above it
  std::vector<StatsColumn> columns;
  std::vector<std::vector<StatsCell>> rows;
  int barColumn = -1;   // whose number the bars show; -1 = no bars
  int daysColumn = -1;  // days fished, shown beside each bar on the page
  std::string note;     // a line below it
  // A --by table: its field's name, the width of its bands (0: none) and
  // each row's place in the field's own order (none for a blank group).
  std::string field;
  double band = 0;
  std::vector<std::optional<double>> orders;
};

struct StatsReport {
  std::vector<StatsTable> tables;
};

StatsCell TextCell(std::string text);
// A number shown with decimals places.
StatsCell NumberCell(double number, int decimals = 0);

}  // namespace lunker
