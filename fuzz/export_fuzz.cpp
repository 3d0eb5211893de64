// The export of a log from arbitrary bytes, in both forms. The JSON document
// parses back as one day per day record, laid out as the JSON library lays it
// out; the CSV reads back under RFC 4180 with the header's number of fields
// in every record, one record per detail line (one for a day without lines),
// in the JSON document's order, and is byte for byte the rows the deletion
// writes of the same days from their decoded values.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "store/day_reader.h"
#include "store/log_files.h"
#include "support/test_year.h"
#include "tools/exchange/day_rows.h"
#include "tools/export/export.h"

using namespace lunker;

namespace {

using Record = std::vector<std::string>;

// RFC 4180: records end in CR LF; a field is quoted when it holds a comma, a
// quote, CR or LF, and a quote inside it is doubled. Fails the run on
// anything else.
std::vector<Record> ReadCsv(std::string_view text) {
  std::vector<Record> records;
  std::size_t at = 0;
  while (at < text.size()) {
    Record record;
    for (;;) {
      std::string field;
      if (at < text.size() && text[at] == '"') {
        ++at;
        for (;;) {
          FUZZ_CHECK(at < text.size());
          if (text[at] == '"') {
            if (at + 1 < text.size() && text[at + 1] == '"') {
              field += '"';
              at += 2;
              continue;
            }
            ++at;
            break;
          }
          field += text[at++];
        }
      } else {
        while (at < text.size() && text[at] != ',' && text[at] != '\r') {
          FUZZ_CHECK(text[at] != '"' && text[at] != '\n');
          field += text[at++];
        }
      }
      record.push_back(std::move(field));
      FUZZ_CHECK(at < text.size());
      if (text[at] == ',') {
        ++at;
        continue;
      }
      FUZZ_CHECK(text.substr(at, 2) == "\r\n");
      at += 2;
      break;
    }
    records.push_back(std::move(record));
  }
  return records;
}

std::string Export(FaultyFileSystem& fs, ExportFormat format, std::vector<std::string>& skipped) {
  LogFiles log = LogFiles::OpenExisting(fs, LogAccess::ReadOnly);
  std::ostringstream out;
  ExportLog(log, format, kTestYear, out, skipped);
  return out.str();
}

struct Ignored : DropReporter {
  void Dropped(const LogDrop&) override {}
};

// The CSV as the deletion writes its days, from each day's decoded values.
std::string RowsOfValues(FaultyFileSystem& fs) {
  LogFiles log = LogFiles::OpenExisting(fs, LogAccess::ReadOnly);
  Ignored ignored;
  DayReader reader(log, ignored);
  std::string rows, dayPart;
  AppendCsvHeader(rows);
  LoggedDay day;
  DayValues values;
  std::vector<std::string> unreadable;
  while (reader.Next(day)) {
    ValuesOf(day, kTestYear, values, unreadable);
    AppendCsvDay(rows, values, day, dayPart);
  }
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzLog log = LogFromBytes(data, size);
  std::vector<std::string> jsonSkipped, csvSkipped;
  const std::string json = Export(log.fs, ExportFormat::Json, jsonSkipped);
  const std::string csv = Export(log.fs, ExportFormat::Csv, csvSkipped);
  FUZZ_CHECK(jsonSkipped == csvSkipped);

  nlohmann::json days;
  try {
    days = nlohmann::json::parse(json);
  } catch (const nlohmann::json::exception& error) {
    std::fprintf(stderr, "the JSON export does not parse: %s\n", error.what());
    FUZZ_CHECK(false);
  }
  FUZZ_CHECK(days.is_array());
  FUZZ_CHECK(days.size() == log.dayBytes / kDayRecordLength);
  FUZZ_CHECK(nlohmann::ordered_json::parse(json).dump(2) + "\n" == json);
  FUZZ_CHECK(csv == RowsOfValues(log.fs));

  const std::vector<Record> records = ReadCsv(csv);
  FUZZ_CHECK(!records.empty());
  const std::size_t fields = records.front().size();
  FUZZ_CHECK(records.front().front() == "day");
  std::size_t row = 1;
  for (const auto& day : days) {
    const std::size_t rows = std::max<std::size_t>(day["lines"].size(), 1);
    for (std::size_t k = 0; k < rows; ++k, ++row) {
      FUZZ_CHECK(row < records.size());
      FUZZ_CHECK(records[row].size() == fields);
      FUZZ_CHECK(records[row].front() == std::to_string(day["day"].get<int>()));
    }
  }
  FUZZ_CHECK(row == records.size());
  return 0;
}
