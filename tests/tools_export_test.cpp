/*
 * Checks the export's CSV and JSON byte for byte on small logs held in memory. A fixture encodes
 * records into the four log files, opens them read-only and returns the exported text, while the
 * lines on what was left out go to the caller's vector. Two tests compare these with literal rows
 * and messages, one on sound chains and one on damaged ones. The last rebuilds the expected output
 * from the day reader and the row writers, and lets the JSON library judge the rest.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "store/log_files.h"
#include "store/records.h"
#include "support/faulty_file_system.h"
#include "support/test_year.h"
#include "store/day_reader.h"
#include "tools/exchange/day_rows.h"
#include "tools/export/export.h"

namespace lunker {
namespace {

// A two-day log with text that needs quoting and code page 437 bytes.
struct SmallLog {
  FaultyFileSystem fs;

  // Day 1 owns the one detail record and the remarks chain; day 2 has no chains and a date that
  // cannot be read. The caller sets the links inside the records, so it decides whether the chains
  // are sound.
  SmallLog(DetailRecord line, std::vector<RemarksRecord> remarks) {
    DayRecord first;
    first.location = "LAKE FORK";
    first.date = "042303";
    first.comment = "said \"big\", then left";
    // Code page 437 has é at 0x82 and the glyph ◙ at 0x0a, so the line feed byte must come out as
    // a character, not as a line break.
    first.sky = "caf\x82 \x0a";
    first.firstDetail = 1;
    // Links count records from 1, and 0 means no chain.
    first.firstRemark = remarks.empty() ? 0 : 1;
    DayRecord second;
    second.location = "SAM RAYBURN";
    second.date = "bad   ";
    second.airTemp = -3;  // below zero: a value
    Put<DayImage>(kDayFileName, {Encode(first), Encode(second)});
    Put<DetailImage>(kDetailFileName, {Encode(line)});
    std::vector<RemarksImage> images;
    for (const auto& r : remarks) images.push_back(Encode(r));
    Put(kRemarksFileName, images);
    Put<IndexImage>(kIndexFileName,
                    {Encode(IndexEntryOf(first, 1)), Encode(IndexEntryOf(second, 2))});
  }

  // The images are joined without gaps, so record n is images[n - 1]. A braced list cannot deduce
  // Image, which is why some calls name it.
  template <class Image>
  void Put(const char* name, const std::vector<Image>& images) {
    std::vector<std::uint8_t> bytes;
    for (const auto& image : images) bytes.insert(bytes.end(), image.begin(), image.end());
    fs.Put(name, bytes);
  }

  std::string Export(ExportFormat format, std::vector<std::string>& skipped) {
    LogFiles log = LogFiles::OpenExisting(fs, LogAccess::ReadOnly);
    std::ostringstream out;
    ExportLog(log, format, kTestYear, out, skipped);
    return out.str();
  }
};

// A next of 0 ends the chain; a next of 1 links the line to itself when it is stored as record 1.
DetailRecord Line(const char* species, std::int32_t next) {
  DetailRecord line;
  line.species = species;
  line.time = 630;
  line.quantity = 3;
  line.dayRecord = 1;
  line.nextDetail = next;
  return line;
}

TEST(ToolsExport, CsvQuotesWhatItMustAndWritesUtf8) {
  SmallLog log(Line("BASS", 0), {{"first, line", 1, 2}, {"", 1, 3}, {"last", 1, 0}});
  std::vector<std::string> skipped;
  const std::string csv = log.Export(ExportFormat::Csv, skipped);

  std::istringstream rows(csv);
  std::string header, first, second;
  std::getline(rows, header);
  // getline takes off only the LF, so the CR left at the end shows that the header ends in CR LF.
  EXPECT_EQ(header.back(), '\r');
  // The first row holds its remarks on three lines inside one quoted field.
  std::string row;
  std::vector<std::string> physical;
  while (std::getline(rows, row)) physical.push_back(row);
  // Day 1 spans three physical lines, as its three remarks are joined by two LFs, and day 2 takes
  // one.
  ASSERT_EQ(physical.size(), 4u) << csv;
  EXPECT_EQ(physical[0],
            "1,2003-04-23,LAKE FORK,,caf\xc3\xa9 \xe2\x97\x99,,,,,,,,,,,,,,"
            "\"said \"\"big\"\", then left\",\"first, line");
  // The empty second remark. No CR stands here, since breaks inside the field are a bare LF.
  EXPECT_EQ(physical[1], "");
  // A number not entered (stored 0) is a blank cell, as the day view shows it;
  // a quantity of 0 is a count.
  EXPECT_EQ(physical[2], "last\",1,06:30,,BASS,3,,,,,,,\r");
  EXPECT_EQ(physical[3], "2,,SAM RAYBURN,-3,,,,,,,,,,,,,,,,,,,,,,,,,,,,\r");
  EXPECT_EQ(skipped, std::vector<std::string>{"day 2: date \"bad\" is not readable; left empty"});
}

TEST(ToolsExport, DamagedChainsExportWhatIsSoundAndSayWhatWasLeftOut) {
  // Detail record 1 links back to itself, and the remark links to record 7 of a file that holds
  // one.
  SmallLog log(Line("BASS", 1), {{"one", 1, 7}});
  std::vector<std::string> skipped;
  const auto days = nlohmann::json::parse(log.Export(ExportFormat::Json, skipped));

  ASSERT_EQ(days.size(), 2u);
  // The record holding the bad link is still exported; only what would follow it is lost.
  ASSERT_EQ(days[0]["lines"].size(), 1u);
  EXPECT_EQ(days[0]["lines"][0]["species"], "BASS");
  EXPECT_EQ(days[0]["remarks"], nlohmann::json::array({"one"}));
  EXPECT_TRUE(days[1]["date"].is_null());
  EXPECT_EQ(skipped, (std::vector<std::string>{
                         "day 1: detail chain stopped at link 1 from record 1, back into the chain",
                         "day 1: remarks chain stopped at link 7 from record 1, outside its file",
                         "day 2: date \"bad\" is not readable; left empty"}));
}

struct Ignored : DropReporter {
  void Dropped(const LogDrop&) override {}
};

// Texts at the edges of how a field is trimmed, copied, quoted, marked and
// escaped, in fields of several widths: both forms give what the day's values
// give, the CSV as the deletion writes it and the JSON as the library would.
TEST(ToolsExport, EveryTextAsTheDaysValuesGiveIt) {
  // Texts with NUL bytes give their length, since a plain literal would end at the first NUL.
  const std::string texts[] = {
      "",          "1234567",        "12345678",         "123456789",     "1234567890123456",
      "a,b",       "say \"hi\"",     "back\\slash",       "=SUM(A1)",      "-5",
      "'quoted",   "+x",             "@home",            "caf\x82",       "\xe9t\xe9 \x7f",
      {"ab\0\0\0", 5}, {"a\0b", 3},      "\x0a\x0d\x1b\x09", "\"",            ",",
      "1234567\xff", "12345678\x82", "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX",
  };
  for (const std::string& text : texts) {
    DayRecord day;
    day.location = day.sky = day.comment = day.windDirection = day.moon = text;
    day.date = " 42303";
    // An empty text has no first character, so a blank stands in for it.
    day.baroTrend = text.empty() ? ' ' : text[0];
    day.firstDetail = 1;
    day.firstRemark = 1;
    DetailRecord line = Line("", 0);
    line.area = line.species = line.fishSize = line.lureSize = line.lure = text;
    // The remarks chain runs 1, 2, 3, with an empty line in the middle.
    SmallLog log(line, {{text, 1, 2}, {"", 1, 3}, {text, 1, 0}});
    std::vector<DayImage> days{Encode(day)};
    // Day 2 enters the same chain at its last record, so it reads one remark where day 1 reads
    // three.
    day.firstRemark = 3;  // one remarks line alone
    days.push_back(Encode(day));
    // Replaces the two days the fixture wrote; the detail and remarks files stay.
    log.Put(kDayFileName, days);

    std::vector<std::string> skipped;
    const std::string csv = log.Export(ExportFormat::Csv, skipped);
    const std::string json = log.Export(ExportFormat::Json, skipped);
    // Dates and chains are sound here, so no text alone may cause anything to be reported as left
    // out.
    EXPECT_TRUE(skipped.empty());

    LogFiles files = LogFiles::OpenExisting(log.fs, LogAccess::ReadOnly);
    Ignored ignored;
    DayReader reader(files, ignored);
    std::string rows, dayPart;
    AppendCsvHeader(rows);
    LoggedDay logged;
    DayValues values;
    // The ordered form keeps keys as they were inserted; the plain json type would sort them, and
    // the dump below could not match the export's bytes.
    nlohmann::ordered_json expected = nlohmann::ordered_json::array();
    while (reader.Next(logged)) {
      ValuesOf(logged, kTestYear, values, skipped);
      AppendCsvDay(rows, values, logged, dayPart);
      // The expected text is cut to each field's own width before trimming, so a long text may
      // differ between location and area.
      expected.push_back({{"location", TrimmedUtf8(FitText(text, kLocationWidth))},
                          {"remarks", logged.remarks},
                          {"area", TrimmedUtf8(FitText(text, kAreaWidth))}});
    }
    EXPECT_EQ(csv, rows) << VisibleText(text);
    const auto parsed = nlohmann::ordered_json::parse(json);
    // dump(2) indents by two blanks and ends without a line feed, so one is added.
    EXPECT_EQ(parsed.dump(2) + "\n", json) << VisibleText(text);
    ASSERT_EQ(parsed.size(), 2u);
    for (std::size_t d = 0; d < 2; ++d) {
      const auto location = expected[d]["location"].get<std::string>();
      // A text with nothing left after trimming is exported as null, not as an empty string.
      if (location.empty()) {
        EXPECT_TRUE(parsed[d]["location"].is_null());
      } else {
        EXPECT_EQ(parsed[d]["location"], expected[d]["location"]) << VisibleText(text);
        EXPECT_EQ(parsed[d]["lines"][0]["area"], expected[d]["area"]) << VisibleText(text);
      }
      EXPECT_EQ(parsed[d]["remarks"], expected[d]["remarks"]) << VisibleText(text);
    }
  }
}

}  // namespace
}  // namespace lunker
