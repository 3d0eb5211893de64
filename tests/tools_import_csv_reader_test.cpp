// The CSV reader takes its input in blocks: a field, a doubled quote, a line
// end or a CR LF cut by the edge of a block reads as it would whole.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/import/csv_reader.h"

namespace lunker {
namespace {

struct Read {
  std::vector<std::vector<std::string>> rows;
  std::vector<long> lines;
  std::string fault;
};

Read ReadAll(const std::string& text) {
  std::istringstream in(text);
  CsvReader reader(in);
  Read read;
  std::vector<CsvField> row;
  for (;;) {
    const CsvReader::Result result = reader.Next(row);
    if (result == CsvReader::Result::End) break;
    if (result == CsvReader::Result::Fault) {
      read.fault = std::to_string(reader.faultLine()) + ": " + reader.fault();
      break;
    }
    std::vector<std::string> texts;
    for (const CsvField& field : row) texts.push_back(field.text);
    read.rows.push_back(texts);
    read.lines.push_back(reader.rowLine());
  }
  return read;
}

TEST(ToolsImportCsvReader, WhatABlockEdgeCutsReadsAsWhole) {
  // The tail row lands its every byte on the edge of the first block in turn.
  const std::string tail = "ab,\"c\"\"d\ne\",f\r\n\"\",g\n";
  for (std::size_t shift = 0; shift <= tail.size(); ++shift) {
    SCOPED_TRACE("shift " + std::to_string(shift));
    const std::size_t edge = 1 << 16;  // the reader's block
    std::string text = std::string(edge - 1 - shift, 'x') + "\n";  // the tail from edge - shift
    text += tail;
    const Read read = ReadAll(text);
    EXPECT_EQ(read.fault, "");
    ASSERT_EQ(read.rows.size(), 3u);
    EXPECT_EQ(read.rows[0], std::vector<std::string>{std::string(edge - 1 - shift, 'x')});
    EXPECT_EQ(read.rows[1], (std::vector<std::string>{"ab", "c\"d\ne", "f"}));
    EXPECT_EQ(read.rows[2], (std::vector<std::string>{"", "g"}));
    EXPECT_EQ(read.lines, (std::vector<long>{1, 2, 4}));
  }
}

TEST(ToolsImportCsvReader, AFieldOverTheLimitIsRefusedAcrossBlocks) {
  const std::string longest(CsvReader::kMaxFieldBytes, 'y');
  EXPECT_EQ(ReadAll(longest + "\n").rows.at(0).at(0), longest);
  EXPECT_EQ(ReadAll("\"" + longest + "\"\n").rows.at(0).at(0), longest);
  EXPECT_EQ(ReadAll("a\n" + longest + "y\n").fault,
            "2: a field longer than " + std::to_string(CsvReader::kMaxFieldBytes) + " bytes");
  EXPECT_EQ(ReadAll("a\n\"\n" + longest + "\"\n").fault,
            "2: a field longer than " + std::to_string(CsvReader::kMaxFieldBytes) + " bytes");
  EXPECT_EQ(ReadAll("a\n\"" + std::string(1 << 17, 'z')).fault, "2: a quoted field is never closed");
}

}  // namespace
}  // namespace lunker
