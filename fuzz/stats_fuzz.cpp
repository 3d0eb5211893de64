// The statistics of a log from arbitrary bytes, filtered by an expression from
// the same bytes: a refused expression names a column inside it; an accepted
// one gives tables whose JSON parses back, whose terminal lines fit their
// width, and whose page draws a chart, an image with its title, for every
// table by condition and lets no text of the log become markup.
#include <cctype>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "support/test_year.h"
#include "tools/stats/stats.h"
#include "tools/stats/stats_page.h"
#include "tools/stats/stats_page_facts.h"
#include "tools/stats/stats_render.h"

using namespace lunker;

namespace {

std::size_t Count(const std::string& text, std::string_view part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

// The first byte is the expression's length; it follows, then the log.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t length = std::min<std::size_t>(data[0], size - 1);
  const std::string text(reinterpret_cast<const char*>(data + 1), length);
  StatsOptions options;
  options.currentYear = kTestYear;
  options.by = AllByFields();
  try {
    options.where = ParseCondition(text);
  } catch (const ExpressionError& error) {
    FUZZ_CHECK(error.column() >= 1 && error.column() <= text.size() + 1);
    options.where.reset();
  }
  FuzzLog log = LogFromBytes(data + 1 + length, size - 1 - length);
  try {
    StatsSource source(log.fs);
    PageFacts facts;
    options.page = &facts;
    const StatsReport report = BuildPageReport(source, options);
    const nlohmann::json json = nlohmann::json::parse(StatsJson(report));
    FUZZ_CHECK(json["tables"].size() == report.tables.size());
    std::istringstream lines(StatsText(report, 60, true));
    for (std::string line; std::getline(lines, line);) {
      FUZZ_CHECK(line.rfind("Rate: ", 0) == 0 || DisplayWidth(line) <= 60);
    }
    const std::string page = StatsPage(report, facts, "What the log says");
    for (const StatsTable& table : report.tables) {
      if (table.field.empty() || table.field == "month" || table.field == "year") continue;
      std::string id = "id=\"chart-";
      for (char c : table.name) id += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
      FUZZ_CHECK(Count(page, id + "\"") == 1);
    }
    FUZZ_CHECK(Count(page, "<svg class=\"plot\"") == Count(page, "role=\"img\""));
    FUZZ_CHECK(Count(page, "role=\"img\"") == Count(page, "<title id="));
    FUZZ_CHECK(page.find("<script") == std::string::npos);
    // Every "<" of the page is one of its own tags.
    for (std::size_t at = page.find('<'); at != std::string::npos; at = page.find('<', at + 1)) {
      FUZZ_CHECK(at + 1 < page.size() && (std::isalpha(static_cast<unsigned char>(page[at + 1])) ||
                                          page[at + 1] == '/' || page[at + 1] == '!'));
    }
  } catch (const SystemError&) {
    // An in-memory log always opens; nothing to check.
  }
  return 0;
}
