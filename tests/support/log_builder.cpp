/*
 * Collects day, catch line and remarks records in memory and encodes them as the bytes of a log's
 * files. Adding a day assigns its record numbers and links at once, while the index is derived
 * only when the files are produced, so changes a test makes through the accessors in between reach
 * it. The same bytes go either to a real directory or onto the in-memory disk.
 */
#include "support/log_builder.h"

#include <fstream>

#include "store/log_files.h"
#include "support/faulty_file_system.h"

namespace lunker {

int LogBuilder::Day(DayRecord day, std::vector<DetailRecord> lines,
                    const std::vector<std::string>& remarks) {
  // Record numbers count from 1, leaving 0 free to mean no link.
  const auto d = static_cast<std::int32_t>(days_.size() + 1);
  day.firstDetail = lines.empty() ? 0 : static_cast<std::int32_t>(lines_.size() + 1);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    lines[k].dayRecord = d;
    lines[k].nextDetail = k + 1 < lines.size() ? static_cast<std::int32_t>(lines_.size() + 2) : 0;
    lines_.push_back(lines[k]);
  }
  day.firstRemark = remarks.empty() ? 0 : static_cast<std::int32_t>(remarks_.size() + 1);
  for (std::size_t k = 0; k < remarks.size(); ++k) {
    const auto next = k + 1 < remarks.size() ? static_cast<std::int32_t>(remarks_.size() + 2) : 0;
    remarks_.push_back({remarks[k], d, next});
  }
  days_.push_back(day);
  return d;
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> LogBuilder::Files() const {
  auto bytes = [](const auto& records) {
    std::vector<std::uint8_t> out;
    for (const auto& record : records) {
      const auto image = Encode(record);
      out.insert(out.end(), image.begin(), image.end());
    }
    return out;
  };
  std::vector<IndexEntry> index;
  // Entries stand in day order, entry k naming day k, and are not sorted by key.
  for (std::size_t k = 0; k < days_.size(); ++k)
    index.push_back(IndexEntryOf(days_[k], static_cast<std::int32_t>(k + 1)));
  return {{kDayFileName, bytes(days_)},
          {kDetailFileName, bytes(lines_)},
          {kRemarksFileName, bytes(remarks_)},
          {kIndexFileName, bytes(index)}};
}

void LogBuilder::WriteTo(const std::filesystem::path& dir) const {
  for (const auto& [name, bytes] : Files()) {
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
}

void LogBuilder::PutInto(FaultyFileSystem& fs) const {
  for (const auto& [name, bytes] : Files()) fs.Put(name, bytes);
}

DayRecord DayAt(const std::string& location, const std::string& date) {
  DayRecord day;
  day.location = location;
  day.date = date;
  return day;
}

DetailRecord Catch(const std::string& species, int quantity) {
  DetailRecord line;
  line.species = species;
  line.quantity = static_cast<std::int16_t>(quantity);
  return line;
}

}  // namespace lunker
