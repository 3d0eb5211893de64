/*
 * Runs the look-up screen against copies of one prepared log. Each script gets its own fixture and
 * directory, so nothing one run does carries over to the next or back into the sample.
 */
#include "support/look_up_typing.h"

#include "review/look_up.h"
#include "support/day_typing.h"
#include "support/test_year.h"

namespace lunker {

SampleLog::SampleLog()
    : fs_(std::make_unique<PosixFileSystem>(dir.str())),
      log_(std::make_unique<Log>(*fs_, kTestYear)) {}

StoredDay SampleLog::Add(const std::string& location, const std::string& date,
                         const std::vector<DetailRecord>& details,
                         const std::vector<std::string>& remarks) {
  return StoreSampleDay(*log_, location, date, details, remarks);
}

std::unique_ptr<ScreenFixture> SampleLog::After(int mode, std::string_view keys) {
  auto f = std::make_unique<ScreenFixture>();
  // The copy comes before the reopening so that the fixture's log is read from the sample's files,
  // and the keys are queued before the look-up starts to consume them.
  f->dir.CopyFrom(dir.path());
  f->ReopenLog();
  f->Type(keys);
  RunLookUp(*f, mode);
  return f;
}

std::vector<std::string> SampleLog::OptionsSeen(int mode, std::string_view keys, int steps) {
  std::vector<std::string> seen;
  // With keys "A" and two steps the scripts are "A", "A " and "A  ", each run from the beginning.
  for (int k = 0; k <= steps; ++k) {
    seen.push_back(OptionShown(*After(mode, std::string(keys) + std::string(k, ' '))));
  }
  return seen;
}

bool RunLookUp(ScreenFixture& f, int mode) {
  return f.Run([&] { LookUp(f.session(), mode); });
}

std::string RowOf(const std::vector<std::pair<int, std::string>>& parts) {
  std::string row(80, ' ');
  // Columns count from 1, so column 5 is offset 4. The row stays 80 wide as long as each text ends
  // by column 80; a later part overwrites an earlier one.
  for (const auto& [column, text] : parts) row.replace(column - 1, text.size(), text);
  return row;
}

}  // namespace lunker
