/*
 * Joins the record files and the in-memory index, so that a change to the log reaches both. New
 * days go through files_, which is handed index_ or a commit to take the keys from, and batches
 * end with a sort. A corrected key is written to the index file and then to memory. A draft is
 * numbered from the present record counts, which later lets its bytes be compared with those of a
 * stored day.
 */
#include "store/log.h"

#include "base/system_error.h"

namespace lunker {

namespace {

// Returns 0 for an empty chain, which the callers take to mean that no record exists to link from.
template <class Record>
std::int32_t LastOf(const std::vector<std::pair<std::int32_t, Record>>& chain) {
  return chain.empty() ? 0 : chain.back().first;
}

}  // namespace

Log::Log(FileSystem& fs, int currentYear, LogAccess access)
    : fs_(fs),
      currentYear_(currentYear),
      index_(currentYear),
      files_(LogFiles::Open(fs, index_, access)) {
  files_.CompleteInterruptedStore(index_);
}

bool Log::Full() const { return files_.LogFull() || index_.Full(); }

// An owed sort runs before anything is written, so that once the day is
// committed only its insertion into memory is left.
StoredDay Log::StoreNewDay(const NewDay& newDay) {
  index_.Settle();
  return files_.StoreNewDay(index_, newDay);
}

void Log::StoreNewDays(const std::vector<NewDay>& days,
                       const std::function<void(std::int32_t)>& progress) {
  index_.Settle();
  files_.StoreNewDays(index_, days, progress);
  if (!days.empty()) index_.SortIndex();
}

void Log::StoreNewDays(const std::function<void(DayCommit&)>& fill) {
  DayCommit commit(files_);
  fill(commit);
  // Tested before Commit, so a batch too large for the index is refused whole: with room for 3
  // more days, 3 pass and 4 throw.
  if (commit.days() > LocationIndex::kCapacity - index_.count())
    throw SystemError(kDayFileName, "the log is full");
  commit.Commit();
  if (commit.days() == 0) return;
  // The keys follow the commit, so a throw up to that point leaves the index without entries for
  // these days.
  files_.AppendKeys(index_, commit);
  index_.SortIndex();
}

std::int32_t Log::AppendDetailLines(std::int32_t day, const std::vector<DetailRecord>& lines) {
  auto record = files_.ReadDay(day);
  if (!record || lines.empty()) return 0;
  const std::int32_t last = LastOf(files_.DetailChain(record->firstDetail));
  // A first link that points outside the file also gives an empty chain, and is then replaced like
  // a missing one.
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
  // The 0 only fills the day number; the rewrite below keeps the number of the entry it finds.
  const IndexEntry updated{FitText(location, kLocationWidth), FitText(year, kYearWidth),
                           IndexMonth(month), 0};
  // Built by the same conversion as the keys of file entries, so the comparisons below are like
  // with like.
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
  // The file keeps its own order and memory is in key order, so the entry is searched for again by
  // day number instead of reusing n.
  for (int position = 1; position <= index_.count(); ++position) {
    if (index_.at(position).dayRecord != day) continue;
    // Either copy differing counts as a change, even if the file already held the new key.
    changed = changed || index_.at(position).key != key;
    index_.SetKey(position, key);
    break;
  }
  index_.SortIndex();
  return changed;
}

DraftCounts Log::Counts() const {
  return {files_.dayCount(), files_.detailCount(), files_.remarksCount()};
}

void Log::KeepDraft(const NewDay& typed) {
  if (readOnly()) return;
  WriteDraft(fs_, EncodeDraft(typed, Counts()));
}

bool Log::DraftWaiting() {
  if (readOnly()) return false;
  try {
    return fs_.OpenExisting(kDraftFileName, false) != nullptr;
  } catch (const SystemError&) {
    return true;  // something is there, if not a readable file
  }
}

DraftReading Log::ReadDraft() {
  if (readOnly()) return {};
  // Qualified because the member of the same name hides the free function.
  DraftReading draft = lunker::ReadDraft(fs_, Counts());
  if (draft.state == DraftReading::State::Whole && StoredAlready(draft)) {
    RemoveDraft(fs_);
    return {};
  }
  return draft;
}

// The draft's records are those of a stored day byte for byte: the store's
// commit went through and only the draft's removal was cut off. A day without
// lines names no number of its own and is compared with the last day stored.
bool Log::StoredAlready(const DraftReading& draft) {
  const std::int32_t d = draft.dayRecord != 0 ? draft.dayRecord : files_.dayCount();
  if (!files_.HoldsDay(d)) return false;
  // The counts as they stood before the day was stored: for day 12 with first detail 41 they are
  // 11 and 40, so the loop below starts reading at detail 41.
  const DraftCounts at{d - 1, draft.firstDetail == 0 ? 0 : draft.firstDetail - 1,
                       draft.firstRemark == 0 ? 0 : draft.firstRemark - 1};
  std::vector<std::uint8_t> stored;
  const auto append = [&stored](const auto& image) {
    stored.insert(stored.end(), image.begin(), image.end());
  };
  append(Encode(*files_.ReadDay(d)));
  for (std::size_t k = 0; k < draft.day.details.size(); ++k) {
    auto line = files_.ReadDetail(at.details + 1 + static_cast<std::int32_t>(k));
    if (!line) return false;
    append(Encode(*line));
  }
  for (std::size_t k = 0; k < draft.day.remarks.size(); ++k) {
    auto line = files_.ReadRemark(at.remarks + 1 + static_cast<std::int32_t>(k));
    if (!line) return false;
    append(Encode(*line));
  }
  // Encoded with the earlier counts, since the present ones would number the draft's records after
  // those already stored.
  return stored == EncodeDraft(draft.day, at);
}

}  // namespace lunker
