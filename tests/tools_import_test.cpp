// The import read back from what the export writes, its checks of every value,
// hostile files, and the store's staged commit under failing disks.

#include <errno.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/system_error.h"
#include "store/log.h"
#include "store/log_files.h"
#include "support/faulty_file_system.h"
#include "support/log_check.h"
#include "support/temp_dir.h"
#include "support/test_year.h"
#include "tools/check/check.h"
#include "tools/export/export.h"
#include "tools/import/csv_reader.h"
#include "tools/import/day_collector.h"
#include "tools/import/import.h"

namespace lunker {
namespace {

namespace fs = std::filesystem;

const char* const kLogFiles[] = {kDayFileName, kDetailFileName, kRemarksFileName, kIndexFileName};

std::vector<std::uint8_t> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

FaultyFileSystem ForeignLog() {
  FaultyFileSystem disk;
  for (const char* name : kLogFiles)
    disk.Put(name, FileBytes(fs::path(LUNKER_FIXTURES) / "foreign-log" / name));
  return disk;
}

std::string Export(const FaultyFileSystem& disk, ExportFormat format) {
  FaultyFileSystem copy = disk.Clone();
  LogFiles reader = LogFiles::OpenExisting(copy, LogAccess::ReadOnly);
  std::ostringstream out;
  std::vector<std::string> skipped;
  ExportLog(reader, format, kTestYear, out, skipped);
  return out.str();
}

// Reads text as the tool does, with this year for the century rule.
DayCollector Read(const std::string& text, ImportFormat format, int year = kTestYear) {
  DayCollector days("in", year);
  std::istringstream in(text);
  ReadImport(in, format, days);
  return days;
}

// The import of text into disk (a new log when it is empty); the faults, if any.
std::vector<std::string> Import(FaultyFileSystem& disk, const std::string& text,
                                ImportFormat format) {
  // Checked and kept in a first pass, stored from what was kept, as the tool does.
  DayCollector days("in", kTestYear);
  DaySpool spool("in");
  std::istringstream in(text);
  CheckImport(in, format, days, &spool);
  if (!days.faults().empty()) return days.faults();
  Log log(disk, kTestYear);
  StoreImportedDays(log, spool, days);
  return {};
}

ImportFormat Back(ExportFormat format) {
  return format == ExportFormat::Json ? ImportFormat::Json : ImportFormat::Csv;
}

// The check tool and the tests' own check on the disk, written out for them.
std::vector<std::string> Problems(const FaultyFileSystem& disk) {
  TempDir dir;
  for (const char* name : kLogFiles) {
    const std::vector<std::uint8_t> bytes = disk.Bytes(name);
    std::ofstream(dir.path() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<std::string> problems = LogProblems(dir.path());
  for (std::string& problem : CheckToolProblems(dir.path()))
    problems.push_back("check: " + problem);
  return problems;
}

std::vector<std::string> CheckToolProblemsOf(const FaultyFileSystem& disk) {
  TempDir dir;
  for (const char* name : kLogFiles) {
    const std::vector<std::uint8_t> bytes = disk.Bytes(name);
    std::ofstream(dir.path() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  return CheckToolProblems(dir.path());
}

std::string Bytes(const FaultyFileSystem& disk, const char* name) {
  const std::vector<std::uint8_t> bytes = disk.Bytes(name);
  return {bytes.begin(), bytes.end()};
}

TEST(ToolsImport, ForeignLogComesBackByteForByte) {
  for (ExportFormat format : {ExportFormat::Csv, ExportFormat::Json}) {
    const std::string exported = Export(ForeignLog(), format);
    FaultyFileSystem fresh;
    ASSERT_EQ(Import(fresh, exported, Back(format)), std::vector<std::string>{});
    EXPECT_EQ(Export(fresh, format), exported);
    EXPECT_EQ(Problems(fresh), std::vector<std::string>{});
  }
}

// Every text field full to its width with bytes from all over code page 437
// (quotes, commas and the glyphs of control codes among them), the numbers at
// their ends, times and dates at theirs, days with and without lines and remarks.
FaultyFileSystem FullWidthLog() {
  FaultyFileSystem disk;
  Log log(disk, kTestYear);
  std::uint8_t next = 1;
  const auto text = [&](std::size_t width) {
    std::string s;
    for (std::size_t k = 0; k < width; ++k) {
      s += static_cast<char>(next);
      next = next == 255 ? 1 : next + 1;
      if (next == ' ') next = '"';  // no blank at an end, which the export drops
    }
    return s;
  };
  // The window's ends, every digit typed (a one-digit form comes back in two digits).
  const char* dates[] = {"123137", "010100", "022904", "103136"};
  const std::int16_t numbers[] = {-32768, 32767, 0, -1};
  const std::int16_t times[] = {2359, 2400, 2405, 100};
  const char* solunar[] = {"2359", "2400", "0530", "    "};
  for (int d = 0; d < 4; ++d) {
    NewDay day;
    for (const DayField& field : GeneralFields()) {
      DetailRecord none;
      if (field.kind == FieldKind::Text) SetStoredText(field, day.day, none, text(field.width));
      if (field.kind == FieldKind::Whole) SetStoredNumber(field, day.day, none, numbers[d]);
      if (field.kind == FieldKind::SolunarTime) SetStoredText(field, day.day, none, solunar[d]);
    }
    day.day.location = UpperCase(day.day.location);  // as the program keeps it
    day.day.date = dates[d];
    day.day.barometer = numbers[d];
    day.day.baroTrend = "+- -"[d];
    day.day.levelTrend = "-+ +"[d];
    for (int k = 0; k < (d == 2 ? 0 : 3); ++k) {
      DetailRecord line;
      DayRecord none;
      for (const DayField& field : LineFields()) {
        if (field.kind == FieldKind::Text) SetStoredText(field, none, line, text(field.width));
        if (field.kind == FieldKind::Whole)
          SetStoredNumber(field, none, line, numbers[(d + k) % 4]);
      }
      line.time = times[(d + k) % 4];
      day.details.push_back(line);
    }
    for (int k = 0; k < (d == 1 ? 0 : 4); ++k) day.remarks.push_back(text(kRemarksTextWidth));
    if (d == 3) day.remarks.push_back("");  // a remarks line left empty is kept too
    log.StoreNewDay(day);
  }
  return disk;
}

TEST(ToolsImport, EveryFieldAtItsWidthComesBackByteForByte) {
  const FaultyFileSystem full = FullWidthLog();
  for (ExportFormat format : {ExportFormat::Csv, ExportFormat::Json}) {
    const std::string exported = Export(full, format);
    FaultyFileSystem fresh;
    ASSERT_EQ(Import(fresh, exported, Back(format)), std::vector<std::string>{});
    EXPECT_EQ(Export(fresh, format), exported);
    // The program's own forms come back exactly, not only their export.
    EXPECT_EQ(Bytes(fresh, kDayFileName), Bytes(full, kDayFileName));
    EXPECT_EQ(Bytes(fresh, kIndexFileName), Bytes(full, kIndexFileName));
  }
}

// The header of the export and a sound row for a day without lines, into
// which one case puts its value.
const std::string kHeader =
    "day,date,location,airTemp,sky,barometer,baroTrend,windDirection,windVelocity,waterTemp,"
    "waterLevel,levelTrend,waterColor,majorHi,majorLo,minorHi,minorLo,moon,comment,remarks,line,"
    "time,area,species,quantity,fishSize,method,depth,tackle,lure,lureColor,lureSize\r\n";

struct FaultCase {
  const char* field;
  std::string value;
  const char* fault;  // what follows "in:2: "
};

TEST(ToolsImport, EachFaultIsNamedWithItsLineAndField) {
  const FaultCase cases[] = {
      {"location", std::string(26, 'X'), "location: longer than 25 characters"},
      {"sky", "\xE2\x82\xAC", "sky: the character U+20AC is not in code page 437"},
      {"sky", "caf\xC3", "sky: not UTF-8"},
      {"sky", "\xC0\xAF", "sky: not UTF-8"},  // an overlong slash
      {"date", "2024-02-32", "date: no such date"},
      {"date", "2024-00-10", "date: no such date"},
      {"date", "2024-13-01", "date: no such date"},
      {"date", "6/21/1991", "date: not a date; dates are YYYY-MM-DD, such as 2024-06-14"},
      {"date", "1850-06-21", "date: the year must be 1937 to 2036"},
      {"majorHi", "24:00", "majorHi: no such time"},
      {"majorHi", "7:3", "majorHi: not a time HH:MM"},
      {"majorHi", "730", "majorHi: not a time HH:MM"},
      {"quantity", "2.5", "quantity: not a whole number"},
      {"time", "12:60", "time: no such time"},
      {"airTemp", "32768", "airTemp: outside -32768 to 32767"},
      {"airTemp", "-32769", "airTemp: outside -32768 to 32767"},
      {"airTemp", "12.5", "airTemp: not a whole number"},
      {"depth", "99999999999999999999", "depth: outside -32768 to 32767"},
      {"barometer", "29.955", "barometer: not a number with at most two decimals"},
      {"barometer", "400", "barometer: outside -327.68 to 327.67"},
      {"baroTrend", "up", "baroTrend: not + (rising), - (falling) or empty"},
      {"remarks", "fine\n" + std::string(76, 'r'),
       "remarks: line 2: longer than 75 characters"},  // on the file's next line
  };
  for (const FaultCase& c : cases) {
    // One row naming only the columns the case needs, beside the two every day has.
    std::string header = "day", row = "1";
    if (c.field != std::string("location")) header += ",location", row += ",POND";
    if (c.field != std::string("date")) header += ",date", row += ",2024-06-14";
    const std::string text = header + "," + c.field + "\r\n" + row + ",\"" + c.value + "\"\r\n";
    const DayCollector days = Read(text, ImportFormat::Csv, 2026);
    ASSERT_EQ(days.faults().size(), 1u) << c.field << " " << c.value;
    const std::string line = c.field == std::string("remarks") ? "in:3: " : "in:2: ";
    EXPECT_EQ(days.faults()[0], line + c.fault);
  }
}

TEST(ToolsImport, FaultsOfTheFileFormAreNamedWithTheirLine) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "in:1: no header row"},
      {"day,weight\r\n", "in:1: weight: not a column the export writes"},
      {"day,sky,sky\r\n", "in:1: sky: a second column of that name"},
      {"day,sky\r\n1,a,b\r\n", "in:2: 3 fields where the header has 2"},
      {"day,location,date,sky,time\r\n1,P,2024-06-14,a,10:00\r\n1,P,2024-06-14,b,11:00\r\n",
       "in:3: sky: differs from the day's first row (line 2)"},
      {"day,sky\r\n1,\"open\r\nstill open\r\n", "in:2: a quoted field is never closed"},
      {"day,sky\r\n1,\"a\"b\r\n", "in:2: text after a field's closing quote"},
      {"day,sky\r\n1,a\"b\r\n", "in:2: a quote inside a field that does not start with one"},
  };
  for (const auto& [text, fault] : cases) {
    const DayCollector days = Read(text, ImportFormat::Csv);
    ASSERT_EQ(days.faults().size(), 1u) << text;
    EXPECT_EQ(days.faults()[0], fault);
  }
}

TEST(ToolsImport, JsonFaultsAreNamedWithTheLineOfTheirValue) {
  const std::pair<std::string, std::string> cases[] = {
      {"[\n {\"location\": \"P\", \"date\": \"2024-06-14\",\n  \"airTemp\": 40000\n }\n]\n",
       "in:3: airTemp: outside -32768 to 32767"},
      {"[\n {\"location\": \"P\", \"date\": \"2024-06-14\",\n  \"airTemp\": 12.5\n }\n]\n",
       "in:3: airTemp: not a whole number"},
      {"[\n {\"location\": \"P\", \"date\": \"2024-06-14\",\n  \"weight\": 3\n }\n]\n",
       "in:3: weight: not a field of a day"},
      {"[\n {\"location\": \"P\", \"date\": \"2024-06-14\",\n  \"weight\": {\"kg\": [3]}\n }\n]\n",
       "in:3: weight: not a field of a day"},
      {"[\n {\"location\": \"P\", \"date\": \"2024-06-14\",\n  \"lines\": [\n   {\"bait\": "
       "\"x\"}\n  ]\n }\n]\n",
       "in:4: bait: not a field of a catch line"},
      {"[\n {\"location\": \"P\", \"date\": \"2024-06-14\",\n  \"sky\": true\n }\n]\n",
       "in:3: true or false is no value of a field"},
      {"[\n {\"location\": \"P\", \"date\": \"2024-06-14\",\n  \"remarks\": [1]\n }\n]\n",
       "in:3: remarks: a remarks line must be text"},
      {"{}", "in:1: not an array of days"},
      {"[\n 7\n]", "in:2: a day must be an object"},
      {"[\n {\"location\": \"P\", \"date\": \"2024-06-14\"},\n {\"sky\" \"b\"}\n]",
       "in:3: not JSON: syntax error while parsing object separator - unexpected string "
       "literal; expected ':'"},
      {"[\n {\"sky\": \"caf\xC3\"}\n]", ""},
      {"[{\"lines\": [{\"time\": [[]]}]}]", "in:1: nested deeper than the export writes"},
  };
  for (const auto& [text, fault] : cases) {
    const DayCollector days = Read(text, ImportFormat::Json);
    ASSERT_EQ(days.faults().size(), 1u) << text;
    if (!fault.empty()) {
      EXPECT_EQ(days.faults()[0], fault);
    }
  }
}

TEST(ToolsImport, HostileFilesAreRefusedWithOneLine) {
  const std::string manyFields = "day,sky\r\n" + std::string(10000, ',') + "\r\n";
  const std::string megabyteField = "day,sky\r\n1,\"" + std::string(1 << 20, 'x') + "\"\r\n";
  const std::string deepJson = std::string(1000000, '[') + std::string(1000000, ']');
  const std::pair<std::string, ImportFormat> cases[] = {
      {manyFields, ImportFormat::Csv},
      {megabyteField, ImportFormat::Csv},
      {"day,sky\r\n1,\"" + std::string(100000, 'x'), ImportFormat::Csv},
      {deepJson, ImportFormat::Json},
      {"[{\"sky\": \"\xFF\xFE\"}]", ImportFormat::Json},
      // A text that never ends is not held whole until the document's limit.
      {"[{\"sky\": \"" + std::string(300 << 10, 'a'), ImportFormat::Json},
      {"[" + std::string(300 << 10, ' ') + "]", ImportFormat::Json},
      {std::string(1000, '\0'), ImportFormat::Json},
  };
  const std::string endless = "in:1: more than 256 KiB without a value ending";
  EXPECT_EQ(Read(cases[5].first, ImportFormat::Json).faults(), std::vector<std::string>{endless});
  EXPECT_EQ(Read(cases[6].first, ImportFormat::Json).faults(), std::vector<std::string>{endless});
  for (const auto& [text, format] : cases) {
    const DayCollector days = Read(text, format);
    // One line, or two where the first step in is already wrong.
    EXPECT_GE(days.faults().size(), 1u);
    EXPECT_LE(days.faults().size(), 2u);
    EXPECT_TRUE(days.days().empty());
  }
}

TEST(ToolsImport, FaultsStopAtAHundred) {
  std::string text = "day,location,date,airTemp\r\n";
  for (int k = 1; k <= 150; ++k) text += std::to_string(k) + ",P,2024-06-14,x\r\n";
  const DayCollector days = Read(text, ImportFormat::Csv);
  EXPECT_EQ(days.faults().size(), DayCollector::kMaxFaults);
  EXPECT_EQ(days.faults().back(), "in:101: airTemp: not a whole number");
  EXPECT_TRUE(days.faultsLeftOut());
}

TEST(ToolsImport, RowsOfADayAreItsLinesAndAMissingColumnIsEmpty) {
  const std::string text =
      "location,day,date,time,species,remarks\r\n"
      "Lake,1,2024-06-14,06:00,bass,\"first\nsecond\"\r\n"
      "Lake,1,2024-06-14,00:05,pike,\"first\nsecond\"\r\n"
      "POND,,2024-06-14,,,\r\n"
      "RIVER,,2024-06-14,,,\r\n";
  DayCollector days = Read(text, ImportFormat::Csv);
  ASSERT_EQ(days.faults(), std::vector<std::string>{});
  ASSERT_EQ(days.days().size(), 3u);
  const NewDay& first = days.days()[0];
  EXPECT_EQ(first.day.location, FitText("LAKE", kLocationWidth));  // in capitals, to be found
  EXPECT_EQ(first.day.date, "061424");
  ASSERT_EQ(first.details.size(), 2u);
  EXPECT_EQ(first.details[1].time, 2405);  // the hour after midnight, as typed
  EXPECT_EQ(first.remarks, (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(days.days()[1].details.empty());
  EXPECT_EQ(days.days()[2].day.location, FitText("RIVER", kLocationWidth));
}

// A date part or a solunar hour typed as one digit and Enter is stored after a
// blank, typed as two digits with its 0: the export writes both alike, and the
// import stores the form typing every digit gives.
TEST(ToolsImport, OneDigitFormsComeBackInTheFormOfEveryDigitTyped) {
  FaultyFileSystem disk;
  {
    Log log(disk, kTestYear);
    NewDay day;
    day.day.location = FitText("POND", kLocationWidth);
    for (const char* date : {" 6 424", "060424"}) {
      day.day.date = date;
      day.day.majorHi = date[0] == ' ' ? " 630" : "0630";
      day.day.minorLo = date[0] == ' ' ? " 7  " : "07  ";  // the minutes not typed
      log.StoreNewDay(day);
    }
  }
  const std::string exported = Export(disk, ExportFormat::Csv);
  FaultyFileSystem fresh;
  ASSERT_EQ(Import(fresh, exported, ImportFormat::Csv), std::vector<std::string>{});
  LogFiles log = LogFiles::OpenExisting(fresh, LogAccess::ReadOnly);
  for (std::int32_t d : {1, 2}) {
    EXPECT_EQ(log.ReadDay(d)->date, "060424");
    EXPECT_EQ(log.ReadDay(d)->majorHi, "0630");
    EXPECT_EQ(log.ReadDay(d)->minorLo, "0700");
  }
  EXPECT_EQ(Export(fresh, ExportFormat::Csv), exported);
}

// The date field lets any day 1 to 31 through, so a log may hold 02/31/24:
// exported as stored and taken back as stored, with a word from the import.
TEST(ToolsImport, ADateTheCalendarDoesNotHaveComesBackAsStored) {
  FaultyFileSystem disk;
  {
    Log log(disk, kTestYear);
    for (const char* date : {"023124", "022901", "043124"}) {
      NewDay day;
      day.day.location = FitText("POND", kLocationWidth);
      day.day.date = date;
      log.StoreNewDay(day);
    }
  }
  for (ExportFormat format : {ExportFormat::Csv, ExportFormat::Json}) {
    const std::string exported = Export(disk, format);
    EXPECT_NE(exported.find("2024-02-31"), std::string::npos);
    const DayCollector days = Read(exported, Back(format));
    EXPECT_EQ(days.notes().size(), 3u);
    EXPECT_NE(days.notes()[1].find(": date: 2001-02-29 is no calendar date; stored as given"),
              std::string::npos)
        << days.notes()[1];
    FaultyFileSystem fresh;
    ASSERT_EQ(Import(fresh, exported, Back(format)), std::vector<std::string>{});
    EXPECT_EQ(Bytes(fresh, kDayFileName), Bytes(disk, kDayFileName));
  }
}

// What a spreadsheet leaves below the last row is passed over; a day without
// its place or its date is refused, as the program refuses it.
TEST(ToolsImport, EmptyRowsArePassedOverAndADayNeedsItsPlaceAndDate) {
  const DayCollector trailing =
      Read("day,location,date,species\r\n1,POND,2024-06-14,BASS\r\n,,,\r\n,,\r\n\r\n,,,\r\n",
           ImportFormat::Csv);
  EXPECT_EQ(trailing.faults(), std::vector<std::string>{});
  EXPECT_EQ(trailing.days().size(), 1u);

  const std::vector<std::string> faults = {"in:3: location: empty", "in:4: date: empty"};
  EXPECT_EQ(Read("location,date,sky\r\nPOND,2024-06-14,a\r\n,2024-06-15,b\r\nLAKE,,c\r\n",
                 ImportFormat::Csv)
                .faults(),
            faults);
  EXPECT_EQ(
      Read("[\n{\"location\": \"POND\", \"date\": \"2024-06-14\"},\n{\"date\": \"2024-06-15\"},"
           "\n{\"location\": \"LAKE\", \"date\": null}]",
           ImportFormat::Json)
          .faults(),
      faults);
}

// Text a spreadsheet would run as a formula is marked in the CSV with an
// apostrophe, and the import takes exactly that mark off again; numbers and
// the JSON are written as they are.
TEST(ToolsImport, FormulaTextIsMarkedInTheCsvAndComesBackAsStored) {
  FaultyFileSystem disk;
  {
    Log log(disk, kTestYear);
    NewDay day;
    day.day.location = FitText("@POND", kLocationWidth);
    day.day.date = "061424";
    day.day.sky = "=HYPERLINK(\"x\")";
    day.day.comment = "'=kept as typed";
    day.day.airTemp = -3;
    day.day.baroTrend = '-';
    DetailRecord line;
    line.area = "+1";
    line.lure = "'plain";
    line.method = "-worm";
    day.details.push_back(line);
    day.remarks = {"=1+1", "second"};
    log.StoreNewDay(day);
  }
  const std::string csv = Export(disk, ExportFormat::Csv);
  const std::string row = csv.substr(csv.find("\r\n") + 2);
  EXPECT_EQ(row,
            "1,2024-06-14,'@POND,-3,\"'=HYPERLINK(\"\"x\"\")\",,-,,,,,,,,,,,,''=kept as typed,"
            "\"'=1+1\nsecond\",1,,'+1,,0,,'-worm,,,''plain,,\r\n");
  const std::string json = Export(disk, ExportFormat::Json);
  EXPECT_NE(json.find("\"sky\": \"=HYPERLINK(\\\"x\\\")\""), std::string::npos) << json;
  for (ExportFormat format : {ExportFormat::Csv, ExportFormat::Json}) {
    FaultyFileSystem fresh;
    ASSERT_EQ(Import(fresh, Export(disk, format), Back(format)), std::vector<std::string>{});
    for (const char* name : kLogFiles) EXPECT_EQ(Bytes(fresh, name), Bytes(disk, name)) << name;
  }
  // Only that mark: an apostrophe before anything else is the text's own.
  DayCollector typed = Read("date,location,sky\r\n2024-06-14,'POND,'sunny\r\n", ImportFormat::Csv);
  ASSERT_EQ(typed.days().size(), 1u);
  EXPECT_EQ(typed.days()[0].day.sky, FitText("'sunny", kSkyWidth));
}

// A spreadsheet's own habits whose meaning is clear: headers in any case, its
// separator, H:MM times, blanks around numbers, 72.0, empty rows at the end;
// and rows without day numbers that agree on the day are one day.
TEST(ToolsImport, ASpreadsheetsCsvIsTakenAsItComes) {
  for (const char* separator : {",", ";", "\t"}) {
    std::string text =
        "\xEF\xBB\xBF Date ,LOCATION,AirTemp,majorhi,Time,Species,Quantity,Depth,Remarks\r\n"
        "2024-06-14,Lake, 72 ,6:30,18:45,bass,2.0,,\"a; b, c\"\r\n"
        "2024-06-14,Lake, 72 ,6:30,7:05,pike, 1,-3,\"a; b, c\"\r\n"
        "2024-06-14,Lake,70,6:30,9:00,perch,1,,\"a; b, c\"\r\n"  // another day: the air differs
        "2024-06-15,Lake,70,6:30,9:00,perch,1,,\r\n"
        ",,,,,,,,\r\n,,,,,,,,\r\n";
    // The separator between fields only: the quoted remarks keep theirs.
    for (std::size_t k = 0; (k = text.find(',', k)) != std::string::npos; ++k) {
      const bool quoted = std::count(text.begin(), text.begin() + static_cast<long>(k), '"') % 2;
      if (!quoted) text.replace(k, 1, separator);
    }
    const DayCollector days = Read(text, ImportFormat::Csv);
    ASSERT_EQ(days.faults(), std::vector<std::string>{}) << separator;
    ASSERT_EQ(days.days().size(), 3u) << separator;
    const NewDay& first = days.days()[0];
    EXPECT_EQ(first.day.airTemp, 72);
    EXPECT_EQ(first.day.majorHi, "0630");
    EXPECT_EQ(first.remarks, std::vector<std::string>{"a; b, c"});
    ASSERT_EQ(first.details.size(), 2u);
    EXPECT_EQ(first.details[0].time, 1845);
    EXPECT_EQ(first.details[0].quantity, 2);
    EXPECT_EQ(first.details[1].time, 705);
    EXPECT_EQ(first.details[1].depth, -3);
    EXPECT_EQ(days.days()[1].details.size(), 1u);
  }
  // Where the meaning is not clear, a hint.
  EXPECT_EQ(
      Read("date,location\r\n6/14/2024,Lake\r\n", ImportFormat::Csv).faults(),
      std::vector<std::string>{"in:2: date: not a date; dates are YYYY-MM-DD, such as 2024-06-14"});
  for (const char* json : {"[\n {\"day\": 1}\n]\n", "  [{\"day\": 1, \"sky\": \"a\"}]"}) {
    EXPECT_EQ(Read(json, ImportFormat::Csv).faults(),
              std::vector<std::string>{"in:1: not a CSV header but a JSON document; use --json"});
  }
}

// The edges of the CSV form a spreadsheet or an editor leaves, each read as
// its meaning is: the days, catch lines and remarks lines it gives.
TEST(ToolsImport, EdgesOfTheCsvFormReadAsTheyMean) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t days, lines;
    std::vector<std::string> remarks;  // of the first day
  };
  const std::string header = "day,date,location,species,remarks\r\n";
  const Case cases[] = {
      {"byte order mark", "\xEF\xBB\xBF" + header + "1,2024-06-14,POND,BASS,a\r\n", 1, 1, {"a"}},
      {"blank lines between rows",
       header + "\r\n\r\n1,2024-06-14,POND,BASS,a\r\n\r\n\r\n2,2024-06-15,POND,,\r\n\r\n",
       2,
       1,
       {"a"}},
      {"a last quoted field without a line end",
       header + "1,2024-06-14,POND,BASS,\"a, b\"",
       1,
       1,
       {"a, b"}},
      {"CR LF inside the remarks",
       header + "1,2024-06-14,POND,,\"first\r\nsecond\"\r\n",
       1,
       0,
       {"first", "second"}},
  };
  for (const Case& c : cases) {
    const DayCollector days = Read(c.text, ImportFormat::Csv);
    ASSERT_EQ(days.faults(), std::vector<std::string>{}) << c.name;
    ASSERT_EQ(days.days().size(), c.days) << c.name;
    EXPECT_EQ(days.days()[0].details.size(), c.lines) << c.name;
    EXPECT_EQ(days.days()[0].remarks, c.remarks) << c.name;
  }
}

// One day more than a log holds is refused, naming the log's limit (and so,
// with its fault, nothing is written).
TEST(ToolsImport, MoreDaysThanALogHoldsAreRefused) {
  std::string text = "date,location,airTemp\r\n";
  for (int k = 0; k <= LocationIndex::kCapacity; ++k)
    text += "2024-06-14,POND," + std::to_string(k % 100) + "\r\n";
  const DayCollector days = Read(text, ImportFormat::Csv);
  EXPECT_EQ(days.faults(),
            std::vector<std::string>{"in:32769: more days than a log holds (32767)"});
}

// An import into a log that already holds days: the numbers go on from its
// last, the index holds the old entries and the new, and sorts them together.
TEST(ToolsImport, DaysGoOnAfterThoseOfTheLog) {
  FaultyFileSystem disk = ForeignLog();
  const std::string before = Bytes(disk, kDayFileName);
  ASSERT_EQ(Import(disk, "location,date\r\nAARDVARK POND,2001-05-06\r\nZULU LAKE,1999-01-02\r\n",
                   ImportFormat::Csv),
            std::vector<std::string>{});
  EXPECT_EQ(Bytes(disk, kDayFileName).substr(0, before.size()), before);
  Log log(disk, kTestYear);
  EXPECT_EQ(log.dayCount(), 6);
  ASSERT_EQ(log.index().count(), 6);
  log.SortIndex();
  EXPECT_EQ(log.index().at(1).dayRecord, 5);          // AARDVARK POND
  EXPECT_EQ(log.index().at(6).dayRecord, 6);          // ZULU LAKE
  EXPECT_EQ(Problems(disk), Problems(ForeignLog()));  // its partial remarks record
}

// Every operation of an import into the foreign log fails in turn (a full
// disk, an I/O error, a file too large): the four files stay byte for byte.
TEST(ToolsImport, AFailedWriteLeavesTheFilesAsTheyWere) {
  const std::string text = Export(FullWidthLog(), ExportFormat::Csv);
  FaultyFileSystem clean = ForeignLog();
  const long operations = [&] {
    FaultyFileSystem disk = clean.Clone();
    const long start = disk.operations();
    Import(disk, text, ImportFormat::Csv);
    return disk.operations() - start;
  }();
  ASSERT_GT(operations, 10);
  for (int error : {ENOSPC, EIO, EFBIG}) {
    for (long n = 1; n <= operations; ++n) {
      FaultyFileSystem disk = clean.Clone();
      disk.FailOperation(n, error);
      try {
        Import(disk, text, ImportFormat::Csv);
        ADD_FAILURE() << "operation " << n << " failed without a word";
      } catch (const SystemError& failure) {
        EXPECT_EQ(failure.error(), error);
      }
      for (const char* name : kLogFiles) {
        EXPECT_EQ(Bytes(disk, name), Bytes(clean, name)) << name << " after operation " << n;
      }
    }
  }
}

// A cut between the days' sync and their index entries' leaves several days
// unindexed at once: the check calls it no damage, and the repair writes their
// entries as the program's start would.
TEST(ToolsImport, DaysLeftUnindexedByACutAreCompletedByTheCheckRepair) {
  FaultyFileSystem disk = ForeignLog();
  const std::string entries = Bytes(disk, kIndexFileName);
  Import(disk, Export(FullWidthLog(), ExportFormat::Csv), ImportFormat::Csv);
  const std::vector<std::uint8_t> index = disk.Bytes(kIndexFileName);
  disk.Put(kIndexFileName, {index.begin(), index.begin() + entries.size()});

  LogFiles log = LogFiles::OpenExisting(disk, LogAccess::Repair);
  const CheckResult found = CheckLog(log);
  EXPECT_EQ(found.interruptedDay, 5);
  EXPECT_TRUE(found.sound()) << found.problems.front();
  EXPECT_EQ(RepairLog(disk, log, found),
            std::vector<std::string>{"LUNKLDG.IDX: entries 5 to 8 written for days 5 to 8, "
                                     "completing its interrupted store"});
  EXPECT_EQ(Bytes(disk, kIndexFileName), std::string(index.begin(), index.end()));
}

// The whole records of each file: what the old days are made of.
std::vector<std::string> WholeRecords(const FaultyFileSystem& disk) {
  const std::size_t lengths[] = {kDayRecordLength, kDetailRecordLength, kRemarksRecordLength,
                                 kIndexEntryLength};
  std::vector<std::string> files;
  for (int k = 0; k < 4; ++k) {
    const std::string bytes = Bytes(disk, kLogFiles[k]);
    files.push_back(bytes.substr(0, bytes.size() / lengths[k] * lengths[k]));
  }
  return files;
}

// A power cut at every operation of the import in turn: the log opens sound,
// the old days as they were, and the new days there all or not at all.
TEST(ToolsImport, APowerCutLeavesNoneOrAllOfTheDays) {
  const std::string text = Export(FullWidthLog(), ExportFormat::Json);
  const FaultyFileSystem clean = ForeignLog();
  const std::string none = Export(clean, ExportFormat::Json);
  const std::vector<std::string> oldRecords = WholeRecords(clean);
  FaultyFileSystem whole = clean.Clone();
  Import(whole, text, ImportFormat::Json);
  const std::string all = Export(whole, ExportFormat::Json);
  bool sawNone = false, sawAll = false;
  for (long n = 1;; ++n) {
    FaultyFileSystem disk = clean.Clone();
    disk.FailFrom(n, EIO);
    bool finished = true;
    try {
      Import(disk, text, ImportFormat::Json);
    } catch (const SystemError&) {
      finished = false;
    }
    disk.PowerFail();
    disk.FailOperation(0, 0);
    // The check finds it sound as the cut left it and once the program's start
    // has completed what it can: at most the partial remarks record the
    // foreign log came with (the tests' own check counts days not yet indexed).
    for (const std::string& problem : CheckToolProblemsOf(disk)) {
      EXPECT_EQ(problem, "LUNKLDG.REM: record 5 is partial (4 of 83 bytes)")
          << "cut at operation " << n;
    }
    { Log reopened(disk, kTestYear); }
    for (const std::string& problem : Problems(disk)) {
      EXPECT_EQ(problem, "check: LUNKLDG.REM: record 5 is partial (4 of 83 bytes)")
          << "cut at operation " << n;
    }
    const std::vector<std::string> records = WholeRecords(disk);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(records[k].substr(0, oldRecords[k].size()), oldRecords[k])
          << kLogFiles[k] << " after a cut at operation " << n;
    }
    const std::string now = Export(disk, ExportFormat::Json);
    EXPECT_TRUE(now == none || now == all) << "a part of the days after a cut at operation " << n;
    sawNone = sawNone || now == none;
    sawAll = sawAll || now == all;
    if (finished) break;
  }
  EXPECT_TRUE(sawNone);
  EXPECT_TRUE(sawAll);
}

}  // namespace
}  // namespace lunker
