// The statistics as built: its statuses and messages on real logs, and its
// page opened in a real browser.

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "store/file_io.h"
#include "store/log_files.h"
#include "support/log_builder.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"
#include "support/tool_run.h"

namespace lunker {
namespace {

namespace fs = std::filesystem;

ToolRun RunStats(const TempDir& scratch, const std::vector<std::string>& arguments,
                 const char* binary = LUNKER_STATS_BINARY) {
  return RunTool(scratch, binary, arguments);
}

// Forty days over three years at four places, with a few catch lines each.
void WriteGeneratedLog(const fs::path& dir) {
  static const char* const kPlaces[] = {"TOLEDO BEND", "SAM RAYBURN", "LAKE FORK", "CADDO"};
  static const char* const kSpecies[] = {"BASS", "CRAPPIE", "BLUEGILL", "CATFISH", "STRIPER"};
  static const char* const kSkies[] = {"CLEAR", "CLOUDY", "RAIN & WIND", "HAZY"};
  LogBuilder log;
  for (int k = 0; k < 40; ++k) {
    char date[8];
    std::snprintf(date, sizeof date, "%2d%2d%02d", 1 + k % 12, 1 + (k * 7) % 28, 22 + k % 3);
    DayRecord day = DayAt(kPlaces[k % 4], date);
    day.waterTemp = std::to_string(48 + (k * 3) % 30);
    day.airTemp = static_cast<std::int16_t>(40 + (k * 5) % 50);
    day.barometer = static_cast<std::int16_t>(2980 + (k * 7) % 60);
    day.baroTrend = k % 3 == 0 ? '+' : k % 3 == 1 ? '-' : ' ';
    day.sky = kSkies[k % 4];
    day.majorHi = " 630";
    day.minorHi = "1200";
    std::vector<DetailRecord> lines;
    for (int n = 0; n < k % 4; ++n) {
      DetailRecord line = Catch(kSpecies[(k + n) % 5], 1 + (k * n) % 6);
      line.time = static_cast<std::int16_t>(600 + 100 * n + (k % 2) * 30);
      line.depth = static_cast<std::int16_t>(2 + (k + n) % 15);
      line.lure = n % 2 ? "JIG" : "CRANKBAIT";
      line.fishSize = std::to_string(10 + k % 9) + "in";
      lines.push_back(line);
    }
    log.Day(day, lines, {"remark one", "remark two"});
  }
  log.WriteTo(dir);
}

struct StatusCase {
  const char* name;
  std::vector<std::string> arguments;  // the log's directory is added last
  int status;
  std::string error;  // one line on standard error
};

void PrintTo(const StatusCase& c, std::ostream* out) { *out << c.name; }

class StatsStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatsStatus, AnswersWithOneLine) {
  TempDir log, scratch;
  WriteGeneratedLog(log.path());
  std::vector<std::string> arguments = GetParam().arguments;
  arguments.push_back(log.str());
  const ToolRun run = RunStats(scratch, arguments);
  EXPECT_EQ(run.status, GetParam().status) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "lunkerledger-stats: " + GetParam().error + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, StatsStatus,
    ::testing::Values(
        StatusCase{"BadExpression",
                   {"--where", "species=bass and watertmp<55"},
                   2,
                   "--where: column 18: no field \"watertmp\"; the nearest is waterTemp"},
        StatusCase{"UnknownField",
                   {"--by", "lurecolour"},
                   2,
                   "--by: no field \"lurecolour\"; the nearest is lureColor"},
        StatusCase{"LikeNoSuchDay", {"--like", "41"}, 2, "--like 41: the log has days 1 to 40"},
        StatusCase{"LikeNotAPlan",
                   {"--like", "month=4 and species=bass"},
                   2,
                   "--like: column 13: --like compares month, waterTemp, barometer, baroTrend, "
                   "sky, windDirection, windVelocity, moonPhase and location"},
        StatusCase{"TwoForms",
                   {"--csv", "--json"},
                   2,
                   "one of --csv, --json and --html at most; see --help"},
        StatusCase{"NoFileName", {"--html="}, 2, "--html needs a file name; see --help"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StatsEndToEnd, LogInUseMissingFileAndDamagedChain) {
  TempDir log, scratch;
  WriteGeneratedLog(log.path());
  {
    PosixFileSystem files(log.str());
    // Holds the lock as the program would.
    LogFiles holder = LogFiles::OpenExisting(files, LogAccess::ReadOnly);
    const ToolRun inUse = RunStats(scratch, {log.str()});
    EXPECT_EQ(inUse.status, 2);
    EXPECT_EQ(inUse.out, "");
    EXPECT_EQ(inUse.err,
              "lunkerledger-stats: LUNKLDG.HDR: the log is in use by another LUNKERLEDGER\n");
  }

  // Day 2's detail chain points outside its file: the rest is counted, and said.
  std::string days = Slurp(log.path() / kDayFileName);
  DayImage image;
  std::copy_n(days.begin() + kDayRecordLength, kDayRecordLength, image.begin());
  DayRecord second = DecodeDayRecord(image);
  second.firstDetail = 999;
  const DayImage damaged = Encode(second);
  std::copy(damaged.begin(), damaged.end(), days.begin() + kDayRecordLength);
  std::ofstream(log.path() / kDayFileName, std::ios::binary) << days;
  const ToolRun partly = RunStats(scratch, {"--json", log.str()});
  EXPECT_EQ(partly.status, 1);
  EXPECT_EQ(partly.err,
            "lunkerledger-stats: day 2: detail chain stopped at link 999 from the day, outside its "
            "file\n");
  EXPECT_EQ(nlohmann::json::parse(partly.out)["tables"][0]["rows"][0]["daysFished"], 40);

  fs::remove(log.path() / kRemarksFileName);
  const ToolRun missing = RunStats(scratch, {log.str()});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err,
            "lunkerledger-stats: LUNKLDG.REM: no such file (not a complete log here)\n");
  EXPECT_FALSE(fs::exists(log.path() / kRemarksFileName));
}

TEST(StatsEndToEnd, HelpStatesTheMethods) {
  TempDir scratch;
  const ToolRun help = RunStats(scratch, {"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* part : {"lunkerledger-stats (LUNKERLEDGER 1.5)", "Rate: (fish + 5 x overall)",
                           "a prior worth 5 days", "Days like: the distance is a sum", "moonPhase",
                           "Exit status: 0"}) {
    EXPECT_NE(help.out.find(part), std::string::npos) << part << "\n" << help.out;
  }
}

// Not a terminal: COLUMNS sets the width; the locale the bars.
TEST(StatsEndToEnd, TablesFollowColumnsAndTheLocale) {
  TempDir log, scratch;
  WriteGeneratedLog(log.path());
  struct Setting {
    const char* locale;
    const char* columns;
    std::size_t width;
    bool blocks;
  };
  for (const Setting& setting : {Setting{"C.UTF-8", "50", 50, true}, Setting{"C", "", 80, false},
                                 Setting{"C", "wide", 80, false}}) {
    ::setenv("LC_ALL", setting.locale, 1);
    ::setenv("COLUMNS", setting.columns, 1);
    const ToolRun run = RunStats(scratch, {"--by", "all", log.str()});
    ::unsetenv("LC_ALL");
    ::unsetenv("COLUMNS");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find("\u2588") != std::string::npos, setting.blocks) << setting.locale;
    EXPECT_EQ(run.out.find("  #") != std::string::npos, !setting.blocks) << setting.locale;
    std::istringstream lines(run.out);
    std::size_t widest = 0;
    for (std::string line; std::getline(lines, line);) {
      std::size_t width = 0;
      for (char c : line) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      if (line.rfind("Rate: ", 0) != 0) widest = std::max(widest, width);
    }
    EXPECT_LE(widest, setting.width) << setting.columns;
    EXPECT_GE(widest, setting.width - 2) << setting.columns;  // the bars take what is left
  }
}

TEST(StatsEndToEnd, APageThatCannotBeWrittenLeavesNothing) {
  TempDir log, scratch;
  WriteGeneratedLog(log.path());
  const fs::path page = scratch.path() / "no such folder" / "stats.html";
  const ToolRun run = RunStats(scratch, {"--html", page.string(), log.str()});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find(page.string() + ": No such file or directory"), std::string::npos)
      << run.err;
  EXPECT_FALSE(fs::exists(page.parent_path()));
}

TEST(StatsEndToEnd, WritesNothingIntoTheLog) {
  TempDir log, scratch;
  WriteGeneratedLog(log.path());
  std::vector<std::string> before;
  for (const auto& entry : fs::directory_iterator(log.path()))
    before.push_back(Slurp(entry.path()));
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"--by", "all"}, {"--csv"}, {"--like", "3"}}) {
    std::vector<std::string> withLog = arguments;
    withLog.push_back(log.str());
    const ToolRun run = RunStats(scratch, withLog);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(run.out.empty());
  }
  std::vector<std::string> after;
  for (const auto& entry : fs::directory_iterator(log.path())) after.push_back(Slurp(entry.path()));
  EXPECT_EQ(after, before);
}

// --- the page in a real browser ---

struct Browser {
  TempDir profile;

  // Runs headless Chromium on a file; returns its standard output, and its
  // standard error in err.
  std::string Open(const TempDir& scratch, const fs::path& page, int width, int height,
                   const std::string& action, std::string& err) {
    std::vector<std::string> arguments = {
        "--headless",
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--hide-scrollbars",
        "--force-device-scale-factor=1",
        "--enable-logging=stderr",
        "--v=0",
        "--user-data-dir=" + profile.str(),
        "--window-size=" + std::to_string(width) + "," + std::to_string(height),
        action};
    // Its sandbox cannot start as root; anyone else keeps it.
    if (::geteuid() == 0) arguments.insert(arguments.begin(), "--no-sandbox");
    arguments.push_back("file://" + page.string());
    const ToolRun run = RunStats(scratch, arguments, "chromium");
    err = run.err;
    return run.out;
  }
};

// The page in a frame of the width asked for (the browser's window is never
// narrower than 500 pixels), measured by a script outside it: the page proper
// runs none.
std::string ProbePage(const std::string& page, int width) {
  std::string quoted;
  for (char c : page) quoted += c == '&' ? "&amp;" : c == '"' ? "&quot;" : std::string(1, c);
  return R"(<!DOCTYPE html><html><body style="margin:0"><iframe id="f" style="border:0;display:block;width:)" +
         std::to_string(width) + R"(px;height:30000px" srcdoc=")" + quoted + R"("></iframe>
<pre id="probe"></pre><script>
window.addEventListener('load', () => {
  const d = document.getElementById('f').contentDocument;
  const out = {charts: [], scrollWidth: d.documentElement.scrollWidth,
               innerWidth: d.documentElement.clientWidth, height: d.documentElement.scrollHeight};
  for (const f of d.querySelectorAll('figure.chart')) {
    const r = f.querySelector('svg').getBoundingClientRect();
    const bars = [...f.querySelectorAll('g.bar')];
    out.charts.push({id: f.id,
      labels: bars.map(g => g.querySelector('text.label').textContent),
      data: bars.map(g => g.dataset.label),
      rects: bars.map(g => g.querySelectorAll('rect').length),
      box: [r.left, r.top, r.width, r.height]});
  }
  document.getElementById('probe').textContent = JSON.stringify(out);
});
</script></body></html>)";
}

nlohmann::json Probe(Browser& browser, const TempDir& scratch, const std::string& page, int width) {
  const fs::path path = scratch.path() / "probe.html";
  std::ofstream(path) << ProbePage(page, width);
  std::string err;
  const std::string dom = browser.Open(scratch, path, std::max(width, 500), 900, "--dump-dom", err);
  const std::size_t start = dom.find("<pre id=\"probe\">");
  if (start == std::string::npos) {
    ADD_FAILURE() << "no probe in the page:\n" << err;
    return {};
  }
  std::string text = dom.substr(start + 16, dom.find("</pre>", start) - start - 16);
  for (const auto& [entity, c] : std::vector<std::pair<std::string, std::string>>{
           {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
    for (std::size_t at; (at = text.find(entity)) != std::string::npos;)
      text.replace(at, entity.size(), c);
  }
  if (text.empty()) {
    ADD_FAILURE() << "the probe did not run:\n" << err;
    return {};
  }
  return nlohmann::json::parse(text);
}

struct Picture {
  std::size_t width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};

Picture ReadPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture picture;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
  image.format = PNG_FORMAT_RGB;
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) return {};
  picture.width = image.width;
  picture.height = image.height;
  return picture;
}

// Pixels inside a box that are not the page's white.
std::size_t Drawn(const Picture& picture, const nlohmann::json& box) {
  std::size_t drawn = 0;
  const auto x0 = box[0].get<double>(), y0 = box[1].get<double>();
  for (std::size_t y = static_cast<std::size_t>(y0);
       y <
       std::min<std::size_t>(picture.height, static_cast<std::size_t>(y0 + box[3].get<double>()));
       ++y) {
    for (std::size_t x = static_cast<std::size_t>(x0);
         x <
         std::min<std::size_t>(picture.width, static_cast<std::size_t>(x0 + box[2].get<double>()));
         ++x) {
      const std::uint8_t* p = &picture.rgb[(y * picture.width + x) * 3];
      drawn += p[0] != 255 || p[1] != 255 || p[2] != 255;
    }
  }
  return drawn;
}

// The values each chart must show, from the same log's JSON.
std::map<std::string, std::vector<std::string>> ExpectedCharts(const TempDir& scratch,
                                                               const TempDir& log) {
  std::map<std::string, std::vector<std::string>> charts;
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"--json", log.str()}, {"--json", "--by", "all", log.str()}}) {
    const ToolRun run = RunStats(scratch, arguments);
    const nlohmann::json document = nlohmann::json::parse(run.out);
    for (const auto& table : document["tables"]) {
      if (table["name"] == "summary") continue;
      std::string id = "chart-";
      for (char c : table["name"].get<std::string>())
        id += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
      const std::string key = table["columns"][0];
      for (const auto& row : table["rows"]) {
        charts[id].push_back(row[key].is_number() ? std::to_string(row[key].get<int>())
                                                  : row[key].get<std::string>());
      }
    }
  }
  return charts;
}

TEST(StatsPage, DrawsEveryChartInARealBrowser) {
  TempDir log, scratch;
  WriteGeneratedLog(log.path());
  const fs::path page = scratch.path() / "stats.html";
  const ToolRun written = RunStats(scratch, {"--html", page.string(), log.str()});
  ASSERT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(written.out, "");
  const std::string html = Slurp(page);
  // Self-contained: nothing to run and nothing to fetch.
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("http:"), std::string::npos);
  EXPECT_EQ(html.find("https:"), std::string::npos);
  EXPECT_NE(html.find("RAIN &amp; WIND"), std::string::npos);

  Browser browser;
  const nlohmann::json wide = Probe(browser, scratch, html, 1280);
  ASSERT_TRUE(wide.is_object());
  const auto expected = ExpectedCharts(scratch, log);
  std::set<std::string> seen;
  for (const auto& chart : wide["charts"]) {
    const std::string id = chart["id"];
    seen.insert(id);
    ASSERT_TRUE(expected.count(id)) << id;
    EXPECT_EQ(chart["labels"].get<std::vector<std::string>>(), expected.at(id)) << id;
    EXPECT_EQ(chart["data"].get<std::vector<std::string>>(), expected.at(id)) << id;
    for (const auto& rects : chart["rects"]) EXPECT_EQ(rects, 1) << id;
  }
  EXPECT_EQ(seen.size(), expected.size());
  EXPECT_TRUE(seen.count("chart-month") && seen.count("chart-year") &&
              seen.count("chart-species") && seen.count("chart-by-waterTemp"));

  // The page itself, as a reader opens it: no console message, every chart drawn.
  const int height = wide["height"].get<int>();
  const fs::path shot = scratch.path() / "wide.png";
  std::string err;
  browser.Open(scratch, page, 1280, height, "--screenshot=" + shot.string(), err);
  EXPECT_EQ(err.find(":CONSOLE"), std::string::npos) << err;
  const Picture picture = ReadPng(shot);
  ASSERT_EQ(picture.width, 1280u);
  for (const auto& chart : wide["charts"]) {
    EXPECT_GT(Drawn(picture, chart["box"]), 500u) << chart["id"];
  }

  // A phone's width: nothing reaches past the window sideways.
  const nlohmann::json narrow = Probe(browser, scratch, html, 400);
  ASSERT_TRUE(narrow.is_object());
  EXPECT_LE(narrow["scrollWidth"].get<int>(), narrow["innerWidth"].get<int>());
  for (const auto& chart : narrow["charts"]) {
    EXPECT_LE(chart["box"][0].get<double>() + chart["box"][2].get<double>(), 400.0) << chart["id"];
  }
  // Kept for a look with the eye when asked for.
  if (const char* keep = std::getenv("LUNKER_KEEP_SCREENSHOTS")) {
    const fs::path framed = scratch.path() / "framed.html";
    std::ofstream(framed) << ProbePage(html, 400);
    browser.Open(scratch, framed, 500, narrow["height"].get<int>(),
                 "--screenshot=" + (fs::path(keep) / "narrow.png").string(), err);
    fs::copy_file(shot, fs::path(keep) / "wide.png", fs::copy_options::overwrite_existing);
    fs::copy_file(page, fs::path(keep) / "stats.html", fs::copy_options::overwrite_existing);
    fs::copy_file(framed, fs::path(keep) / "framed.html", fs::copy_options::overwrite_existing);
  }
}

}  // namespace
}  // namespace lunker
