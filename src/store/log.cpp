#include "store/log.h"

namespace lunker {

namespace {

template <class Record>
std::int32_t LastOf(const std::vector<std::pair<std::int32_t, Record>>& chain) {
  return chain.empty() ? 0 : chain.back().first;
}

}  // namespace

Log::Log(FileSystem& fs, LogAccess access) : files_(LogFiles::Open(fs, index_, access)) {
  if (!files_.readOnly()) files_.CompleteInterruptedStore(index_);
}

bool Log::Full() const { return files_.LogFull() || index_.Full(); }

StoredDay Log::StoreNewDay(const NewDay& newDay) { return files_.StoreNewDay(index_, newDay); }

std::int32_t Log::AppendDetailLines(std::int32_t day, const std::vector<DetailRecord>& lines) {
  auto record = files_.ReadDay(day);
  if (!record || lines.empty()) return 0;
  const std::int32_t last = LastOf(files_.DetailChain(record->firstDetail));
  if (last == 0) {
    // A day without lines gets its first: the lines, then the day's link to them.
    const std::int32_t first = files_.AppendDetailLines(day, 0, lines);
    record->firstDetail = first;
    files_.WriteDay(day, *record);
    return first;
  }
  return files_.AppendDetailLines(day, last, lines);
}

std::int32_t Log::AppendRemarksLines(std::int32_t day, const std::vector<std::string>& lines) {
  auto record = files_.ReadDay(day);
  if (!record || lines.empty()) return 0;
  const std::int32_t last = LastOf(files_.RemarksChain(record->firstRemark));
  if (last == 0) {
    const std::int32_t first = files_.AppendRemarksLines(day, 0, lines);
    record->firstRemark = first;
    files_.WriteDay(day, *record);
    return first;
  }
  return files_.AppendRemarksLines(day, last, lines);
}

bool Log::ChangeDayKey(std::int32_t day, std::string_view location, std::string_view year,
                       std::string_view month) {
  const IndexEntry updated{FitText(location, kLocationWidth), FitText(year, kYearWidth),
                           IndexMonth(month), 0};
  const IndexKey key = KeyFromFileEntry(updated);
  bool changed = false;
  for (std::int32_t n = 1; n <= files_.indexCount(); ++n) {
    auto entry = files_.ReadIndexEntry(n);
    if (!entry || entry->dayRecord != day) continue;
    changed = KeyFromFileEntry(*entry) != key;
    files_.WriteIndexEntry(
        n, IndexEntry{updated.location, updated.year, updated.month, entry->dayRecord});
    break;
  }
  for (int position = 1; position <= index_.count(); ++position) {
    if (index_.at(position).dayRecord != day) continue;
    changed = changed || index_.at(position).key != key;
    index_.SetKey(position, key);
    break;
  }
  index_.SortIndex();
  return changed;
}

}  // namespace lunker
