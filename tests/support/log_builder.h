#pragma once
// A log put together record by record for the tools' tests: each day's catch
// lines and remarks chained in order, the index filed, written to a directory
// or to an in-memory disk.

#include <filesystem>
#include <string>
#include <vector>

#include "store/records.h"

namespace lunker {

class FaultyFileSystem;

class LogBuilder {
 public:
  // Adds a day; its links are set here. Returns its day number.
  int Day(DayRecord day, std::vector<DetailRecord> lines = {},
          const std::vector<std::string>& remarks = {});

  void WriteTo(const std::filesystem::path& dir) const;
  void PutInto(FaultyFileSystem& fs) const;

  std::vector<DayRecord>& days() { return days_; }
  std::vector<DetailRecord>& lines() { return lines_; }

 private:
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> Files() const;

  std::vector<DayRecord> days_;
  std::vector<DetailRecord> lines_;
  std::vector<RemarksRecord> remarks_;
};

// A day at a place and date (MMDDYY), the rest blank.
DayRecord DayAt(const std::string& location, const std::string& date);
// A catch line of quantity fish of species.
DetailRecord Catch(const std::string& species, int quantity);

}  // namespace lunker
