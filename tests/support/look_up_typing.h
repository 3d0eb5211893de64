#pragma once
// A small log built once and copied into a fresh screen fixture for every
// script, so that a test can look at the look-up after each of many key runs.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/log.h"
#include "store/records.h"
#include "support/screen_fixture.h"
#include "support/temp_dir.h"

namespace lunker {

class SampleLog {
 public:
  SampleLog();
  Log& log() { return *log_; }
  // Stores ExpectedDay() at location and date with these lines.
  StoredDay Add(const std::string& location, const std::string& date,
                const std::vector<DetailRecord>& details = {},
                const std::vector<std::string>& remarks = {});
  StoredDay Add(const NewDay& day) { return log_->StoreNewDay(day); }

  // A screen fixture on a copy of this log, with keys typed and the look-up
  // run in mode until the script ends.
  std::unique_ptr<ScreenFixture> After(int mode, std::string_view keys);
  // The option shown on the prompt line after keys and then 0, 1, ... steps more
  // keys (each a blank), steps + 1 texts in all.
  std::vector<std::string> OptionsSeen(int mode, std::string_view keys, int steps);

  TempDir dir;

 private:
  std::unique_ptr<PosixFileSystem> fs_;
  std::unique_ptr<Log> log_;
};

// True when the look-up returned, false when the script ran out first.
bool RunLookUp(ScreenFixture& f, int mode);

// The option text on the prompt line.
inline std::string OptionShown(const ScreenFixture& f) { return f.TextAt(22, 44, 17); }

// An 80-column row holding each text at its column.
std::string RowOf(const std::vector<std::pair<int, std::string>>& parts);

}  // namespace lunker
