#include "store/log_files.h"

#include <errno.h>

#include <algorithm>
#include <cassert>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <unordered_set>

#include "base/system_error.h"

namespace lunker {

namespace {

constexpr std::int32_t kMaxRecord = std::numeric_limits<std::int32_t>::max();  // links are 32 bits

template <class Image>
std::optional<Image> ReadImage(File& file, std::int32_t n, std::int32_t count) {
  if (n < 1 || n > count) return std::nullopt;
  Image image{};
  std::uint64_t offset = static_cast<std::uint64_t>(n - 1) * image.size();
  // A file cut short behind our back holds no such record any more.
  if (file.ReadAt(offset, image) != image.size()) return std::nullopt;
  return image;
}

template <class Image>
void WriteImage(File& file, std::int32_t n, const Image& image) {
  file.WriteAt(static_cast<std::uint64_t>(n - 1) * image.size(), image);
}

// Bytes rewritten in place. A write cut short would leave the record half
// old and half new, so the old bytes are put back before the failure goes on.
void RewriteBytes(File& file, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> old(bytes.size());
  const bool readBack = file.ReadAt(offset, old) == old.size();
  try {
    file.WriteAt(offset, bytes);
  } catch (const SystemError&) {
    if (readBack) {
      try {
        file.WriteAt(offset, old);
      } catch (const SystemError&) {
      }
    }
    throw;
  }
}

template <class Image>
void RewriteImage(File& file, std::int32_t n, const Image& image) {
  RewriteBytes(file, static_cast<std::uint64_t>(n - 1) * image.size(), image);
}

// A new record n at the end of its file. A write cut short (a full disk) would
// leave part of a record behind it, so the file is cut back to its whole
// records before the failure goes on; where even that fails, the part is
// what a reader ignores and the next record written there replaces.
template <class Image>
void AppendImage(File& file, std::int32_t n, const Image& image) {
  try {
    WriteImage(file, n, image);
  } catch (const SystemError&) {
    try {
      file.Truncate(static_cast<std::uint64_t>(n - 1) * image.size());
    } catch (const SystemError&) {
    }
    throw;
  }
}

// Records from count + 1 on, written in one piece, and cut back off again if
// the write fails, as AppendImage does for one.
void AppendBytes(File& file, std::int32_t count, std::size_t length,
                 const std::vector<std::uint8_t>& bytes) {
  const std::uint64_t offset = static_cast<std::uint64_t>(count) * length;
  try {
    file.WriteAt(offset, bytes);
  } catch (const SystemError&) {
    try {
      file.Truncate(offset);
    } catch (const SystemError&) {
    }
    throw;
  }
}

// That many new records must still get numbers a 32-bit link can hold. Only a
// day typed into a file on the brink of its last number can fail this: it is
// reported like a full disk, and the day can be given up.
void RequireNumbers(const File& file, std::int32_t count, std::size_t lines) {
  if (lines > static_cast<std::size_t>(kMaxRecord - count)) {
    throw SystemError(file.Name(), "no record numbers left");
  }
}

// Writes lines as new records from count + 1 on, each linked to the next and
// the last with link 0, and returns the first number (0 for none). No sync;
// count rises with each record written, so a failure leaves it honest.
std::int32_t WriteNewDetails(File& file, std::int32_t& count, std::int32_t dayRecord,
                             const std::vector<DetailRecord>& lines) {
  const std::int32_t first = lines.empty() ? 0 : count + 1;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    DetailRecord line = lines[k];
    const std::int32_t n = count + 1;
    line.dayRecord = dayRecord;
    line.nextDetail = k + 1 < lines.size() ? n + 1 : 0;
    AppendImage(file, n, Encode(line));
    count = n;
  }
  return first;
}

std::int32_t WriteNewRemarks(File& file, std::int32_t& count, std::int32_t dayRecord,
                             const std::vector<std::string>& lines) {
  const std::int32_t first = lines.empty() ? 0 : count + 1;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::int32_t n = count + 1;
    const RemarksRecord line{FitText(lines[k], kRemarksTextWidth), dayRecord,
                             k + 1 < lines.size() ? n + 1 : 0};
    AppendImage(file, n, Encode(line));
    count = n;
  }
  return first;
}

bool Existing(std::int32_t n, std::int32_t count) { return n >= 1 && n <= count; }

// Follows links from first until one leads outside the file or back to a
// record already taken, so a chain is never longer than the records it reaches.
// ends, when given, learns where and why the walk stopped.
template <class Record, class Read, class Next>
std::vector<std::pair<std::int32_t, Record>> WalkChain(std::int32_t first, Read read, Next next,
                                                       ChainWalk* ends = nullptr) {
  std::vector<std::pair<std::int32_t, Record>> chain;
  std::unordered_set<std::int32_t> visited;
  std::int32_t n = first;
  ChainEnd end = ChainEnd::Last;
  while (n != 0) {
    if (!visited.insert(n).second) {
      end = ChainEnd::Cycle;
      break;
    }
    // Outside the file, or in a file cut short while it is read.
    std::optional<Record> record = read(n);
    if (!record) {
      end = ChainEnd::Outside;
      break;
    }
    const std::int32_t link = next(*record);
    chain.emplace_back(n, std::move(*record));
    n = link;
  }
  if (ends) {
    ends->records.clear();
    for (const auto& link : chain) ends->records.push_back(link.first);
    ends->end = end;
    ends->badLink = end == ChainEnd::Last ? 0 : n;
    ends->badFrom = end == ChainEnd::Last || chain.empty() ? 0 : chain.back().first;
  }
  return chain;
}

// Errors of opening an existing file for writing that still let it be read.
bool OnlyReadable(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// A file that is not there yet is created in the log's own folder. One made
// by another start in the meantime is opened instead; the lock then decides.
std::unique_ptr<File> CreateLogFile(FileSystem& fs, const char* name, bool& created) {
  try {
    created = true;
    return fs.Create(name);
  } catch (const SystemError& error) {
    if (error.error() != EEXIST) throw;
  }
  created = false;
  if (auto file = fs.OpenExisting(name)) return file;
  throw SystemError(name, "a link to a file that does not exist");
}

}  // namespace

LogFiles::LogFiles(LogFiles&&) noexcept = default;
LogFiles& LogFiles::operator=(LogFiles&&) noexcept = default;
LogFiles::~LogFiles() = default;

const char* FileNameOf(LogPart part) {
  switch (part) {
    case LogPart::Day:
      return kDayFileName;
    case LogPart::Detail:
      return kDetailFileName;
    case LogPart::Remarks:
      return kRemarksFileName;
    case LogPart::Index:
      return kIndexFileName;
  }
  return "";
}

std::size_t RecordLengthOf(LogPart part) {
  switch (part) {
    case LogPart::Day:
      return kDayRecordLength;
    case LogPart::Detail:
      return kDetailRecordLength;
    case LogPart::Remarks:
      return kRemarksRecordLength;
    case LogPart::Index:
      return kIndexEntryLength;
  }
  return 1;
}

namespace {

std::string NameList(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
  return list;
}

}  // namespace

MissingLogFile::MissingLogFile(std::vector<std::string> names)
    : SystemError(NameList(names), names.size() == 1 ? "no such file (not a complete log here)"
                                                     : "no such files (not a complete log here)"),
      names_(std::move(names)) {}

void LogFiles::OpenOrCreateFiles(FileSystem& fs) {
  struct Slot {
    const char* name;
    std::unique_ptr<File>& file;
  };
  Slot slots[] = {{kDayFileName, dayFile_},
                  {kDetailFileName, detailFile_},
                  {kRemarksFileName, remarksFile_},
                  {kIndexFileName, indexFile_}};

  // Every existing file opens first, the day file's lock before anything is
  // created, so that a second instance or an unusable file leaves the folder
  // exactly as it found it.
  std::vector<std::string> missing;
  for (Slot& slot : slots) {
    slot.file = fs.OpenExisting(slot.name);
    if (slot.file && &slot.file == &dayFile_) slot.file->LockExclusive();
    if (!slot.file) missing.emplace_back(slot.name);
  }
  // Part of a log is never completed: new files there would take record
  // numbers the old days already link to.
  if (!missing.empty() && missing.size() < std::size(slots)) {
    for (Slot& slot : slots) slot.file.reset();
    throw MissingLogFile(std::move(missing));
  }

  std::vector<const char*> created;
  try {
    for (Slot& slot : slots) {
      if (slot.file) continue;
      bool made = false;
      slot.file = CreateLogFile(fs, slot.name, made);
      // The lock comes before the file counts as ours: a day file another
      // start locked first is not removed below.
      if (&slot.file == &dayFile_) slot.file->LockExclusive();
      if (made) created.push_back(slot.name);
    }
    // New files survive a power cut only once the folder holds them.
    if (!created.empty()) fs.SyncDirectory();
  } catch (const SystemError&) {
    for (Slot& slot : slots) slot.file.reset();
    for (auto name = created.rbegin(); name != created.rend(); ++name) fs.Remove(*name);
    throw;
  }
}

void LogFiles::OpenExistingFiles(FileSystem& fs, bool writable) {
  std::vector<std::string> missing;
  for (LogPart part : kLogParts) {
    std::unique_ptr<File>& file = part == LogPart::Day       ? dayFile_
                                  : part == LogPart::Detail  ? detailFile_
                                  : part == LogPart::Remarks ? remarksFile_
                                                             : indexFile_;
    file = fs.OpenExisting(FileNameOf(part), writable);
    if (!file) {
      missing.emplace_back(FileNameOf(part));
      continue;
    }
    // The day file carries the lock; nothing is read before it is held. A
    // read-only descriptor takes it too, so a writer stays out meanwhile.
    if (part == LogPart::Day) file->LockExclusive();
  }
  if (!missing.empty()) {
    dayFile_.reset();
    detailFile_.reset();
    remarksFile_.reset();
    indexFile_.reset();
    throw MissingLogFile(std::move(missing));
  }
}

void LogFiles::Measure() {
  for (LogPart part : kLogParts) {
    const std::uint64_t size = FileOf(part).Size();
    const std::uint64_t records = size / RecordLengthOf(part);
    const auto count = static_cast<std::int32_t>(std::min<std::uint64_t>(records, kMaxRecord));
    switch (part) {
      case LogPart::Day:
        dayCount_ = count;
        break;
      case LogPart::Detail:
        detailCount_ = count;
        break;
      case LogPart::Remarks:
        remarksCount_ = count;
        break;
      case LogPart::Index:
        indexCount_ = count;
        break;
    }
    trailing_[static_cast<std::size_t>(part)] = size % RecordLengthOf(part);
  }
  openedEmpty_ = dayCount_ == 0;
}

LogFiles LogFiles::OpenExisting(FileSystem& fs, LogAccess access) {
  assert(access != LogAccess::OpenOrCreate);
  LogFiles files;
  files.OpenExistingFiles(fs, access == LogAccess::Repair);
  files.readOnly_ = access != LogAccess::Repair;
  files.Measure();
  return files;
}

LogFiles LogFiles::Open(FileSystem& fs, LocationIndex& index, LogAccess access) {
  LogFiles files;
  if (access != LogAccess::OpenOrCreate) {
    files = OpenExisting(fs, access);
  } else {
    try {
      LogFiles writing;
      writing.OpenOrCreateFiles(fs);
      files = std::move(writing);
    } catch (const SystemError& error) {
      // A log that is all there but cannot be written is read instead; the
      // files opened for writing are closed by now, so the lock is free.
      if (!OnlyReadable(error.error())) throw;
      const SystemError cannotWrite = error;
      try {
        files.OpenExistingFiles(fs, false);
      } catch (const MissingLogFile& missing) {
        // No log at all: the creation of a new one failed. Part of one is
        // refused as such, written to or not.
        if (missing.noLog()) throw cannotWrite;
        throw;
      }
      files.readOnly_ = true;
    }
    files.Measure();
  }

  // Entries past the capacity cannot be held; only the first ones are loaded.
  auto loaded = static_cast<std::size_t>(
      std::min<std::int32_t>(files.indexCount_, LocationIndex::kCapacity - index.count()));
  index.AppendFromFile(*files.indexFile_, loaded);
  return files;
}

File& LogFiles::FileOf(LogPart part) {
  switch (part) {
    case LogPart::Day:
      return *dayFile_;
    case LogPart::Detail:
      return *detailFile_;
    case LogPart::Remarks:
      return *remarksFile_;
    case LogPart::Index:
      break;
  }
  return *indexFile_;
}

std::int32_t LogFiles::Count(LogPart part) const {
  switch (part) {
    case LogPart::Day:
      return dayCount_;
    case LogPart::Detail:
      return detailCount_;
    case LogPart::Remarks:
      return remarksCount_;
    case LogPart::Index:
      break;
  }
  return indexCount_;
}

std::uint64_t LogFiles::TrailingBytes(LogPart part) const {
  return trailing_[static_cast<std::size_t>(part)];
}

void LogFiles::RequireWritable(const File& file) const {
  if (readOnly_) throw SystemError(file.Name(), "the log can only be read");
}

bool LogFiles::ReadRaw(LogPart part, std::int32_t n, std::span<std::uint8_t> out) {
  if (!Holds(part, n) || out.size() != RecordLengthOf(part)) return false;
  const std::uint64_t offset = static_cast<std::uint64_t>(n - 1) * out.size();
  return FileOf(part).ReadAt(offset, out) == out.size();
}

std::int32_t LogFiles::ReadRawRecords(LogPart part, std::int32_t first,
                                      std::span<std::uint8_t> out) {
  if (!Holds(part, first)) return 0;
  const std::size_t length = RecordLengthOf(part);
  const std::size_t room =
      std::min<std::size_t>(out.size() / length, static_cast<std::size_t>(Count(part) - first) + 1);
  const std::uint64_t offset = static_cast<std::uint64_t>(first - 1) * length;
  return static_cast<std::int32_t>(FileOf(part).ReadAt(offset, out.first(room * length)) / length);
}

std::vector<std::uint8_t> LogFiles::Bytes(LogPart part) {
  File& file = FileOf(part);
  std::vector<std::uint8_t> bytes(file.Size());
  bytes.resize(file.ReadAt(0, bytes));
  return bytes;
}

ChainWalk LogFiles::Walk(LogPart part, std::int32_t first) {
  ChainWalk walk;
  if (part == LogPart::Detail) {
    WalkChain<DetailRecord>(
        first, [this](std::int32_t n) { return ReadDetail(n); },
        [](const DetailRecord& r) { return r.nextDetail; }, &walk);
  } else {
    assert(part == LogPart::Remarks);
    WalkChain<RemarksRecord>(
        first, [this](std::int32_t n) { return ReadRemark(n); },
        [](const RemarksRecord& r) { return r.nextRemark; }, &walk);
  }
  return walk;
}

void LogFiles::RewriteRecord(LogPart part, std::int32_t n, std::span<const std::uint8_t> image) {
  if (!Holds(part, n) || image.size() != RecordLengthOf(part)) {
    throw std::out_of_range(std::string(FileNameOf(part)) + ": no such record to rewrite");
  }
  File& file = FileOf(part);
  RequireWritable(file);
  RewriteBytes(file, static_cast<std::uint64_t>(n - 1) * image.size(), image);
  file.Sync();
}

void LogFiles::CutPartialRecord(LogPart part) {
  File& file = FileOf(part);
  RequireWritable(file);
  file.Truncate(static_cast<std::uint64_t>(Count(part)) * RecordLengthOf(part));
  file.Sync();
  trailing_[static_cast<std::size_t>(part)] = 0;
}

bool LogFiles::LogFull() const {
  return dayCount_ >= kMaxDays || indexCount_ >= kMaxDays || detailCount_ >= kMaxRecord ||
         remarksCount_ >= kMaxRecord;
}

std::optional<DayRecord> LogFiles::ReadDay(std::int32_t n) {
  auto image = ReadImage<DayImage>(*dayFile_, n, dayCount_);
  if (!image) return std::nullopt;
  return DecodeDayRecord(*image);
}

std::optional<DetailRecord> LogFiles::ReadDetail(std::int32_t n) {
  auto image = ReadImage<DetailImage>(*detailFile_, n, detailCount_);
  if (!image) return std::nullopt;
  return DecodeDetailRecord(*image);
}

std::optional<RemarksRecord> LogFiles::ReadRemark(std::int32_t n) {
  auto image = ReadImage<RemarksImage>(*remarksFile_, n, remarksCount_);
  if (!image) return std::nullopt;
  return DecodeRemarksRecord(*image);
}

std::optional<IndexEntry> LogFiles::ReadIndexEntry(std::int32_t n) {
  auto image = ReadImage<IndexImage>(*indexFile_, n, indexCount_);
  if (!image) return std::nullopt;
  return DecodeIndexEntry(*image);
}

// A rewrite names a record its caller has read; without checks it would grow
// the file behind the count, so even a release build writes nothing then.
void LogFiles::WriteDay(std::int32_t n, const DayRecord& record) {
  assert(Existing(n, dayCount_));
  if (!Existing(n, dayCount_)) return;
  RequireWritable(*dayFile_);
  RewriteImage(*dayFile_, n, Encode(record));
  dayFile_->Sync();
}

void LogFiles::WriteDetail(std::int32_t n, const DetailRecord& record) {
  assert(Existing(n, detailCount_));
  if (!Existing(n, detailCount_)) return;
  RequireWritable(*detailFile_);
  RewriteImage(*detailFile_, n, Encode(record));
  detailFile_->Sync();
}

void LogFiles::WriteRemark(std::int32_t n, const RemarksRecord& record) {
  assert(Existing(n, remarksCount_));
  if (!Existing(n, remarksCount_)) return;
  RequireWritable(*remarksFile_);
  RewriteImage(*remarksFile_, n, Encode(record));
  remarksFile_->Sync();
}

void LogFiles::WriteIndexEntry(std::int32_t n, const IndexEntry& entry) {
  assert(Existing(n, indexCount_));
  if (!Existing(n, indexCount_)) return;
  RequireWritable(*indexFile_);
  RewriteImage(*indexFile_, n, Encode(entry));
  indexFile_->Sync();
}

std::vector<std::pair<std::int32_t, DetailRecord>> LogFiles::DetailChain(std::int32_t first) {
  return WalkChain<DetailRecord>(
      first, [this](std::int32_t n) { return ReadDetail(n); },
      [](const DetailRecord& r) { return r.nextDetail; });
}

std::vector<std::pair<std::int32_t, RemarksRecord>> LogFiles::RemarksChain(std::int32_t first) {
  return WalkChain<RemarksRecord>(
      first, [this](std::int32_t n) { return ReadRemark(n); },
      [](const RemarksRecord& r) { return r.nextRemark; });
}

StoredDay LogFiles::StoreNewDay(LocationIndex& index, const NewDay& newDay) {
  // Checked before the day is typed; a failed try that used up the last
  // numbers can still get here, and is reported like a full disk.
  RequireWritable(*dayFile_);
  if (LogFull() || index.Full()) throw SystemError(kDayFileName, "the log is full");
  const std::int32_t days = dayCount_, details = detailCount_, remarks = remarksCount_,
                     entries = indexCount_;
  Touched touched;
  try {
    return WriteNewDay(index, newDay, touched);
  } catch (const SystemError&) {
    // A day not stored whole leaves nothing behind: each file this try wrote to
    // goes back to the records it held, so no day stands without its index
    // entry and a retry writes the day at the same numbers. What cannot be cut
    // back is past the counts, where readers do not look and the next day
    // stored replaces it.
    const auto cutBack = [](bool written, File& file, std::int32_t count, std::size_t length) {
      if (!written) return;
      try {
        file.Truncate(static_cast<std::uint64_t>(count) * length);
      } catch (const SystemError&) {
      }
    };
    cutBack(touched.day, *dayFile_, days, kDayRecordLength);
    cutBack(touched.detail, *detailFile_, details, kDetailRecordLength);
    cutBack(touched.remarks, *remarksFile_, remarks, kRemarksRecordLength);
    cutBack(touched.index, *indexFile_, entries, kIndexEntryLength);
    dayCount_ = days;
    detailCount_ = details;
    remarksCount_ = remarks;
    indexCount_ = entries;
    throw;
  }
}

StoredDay LogFiles::WriteNewDay(LocationIndex& index, const NewDay& newDay, Touched& touched) {
  RequireNumbers(*detailFile_, detailCount_, newDay.details.size());
  RequireNumbers(*remarksFile_, remarksCount_, newDay.remarks.size());
  const std::int32_t d = dayCount_ + 1;

  // Lines first, so that no link is ever written before the record it names.
  DayRecord day = newDay.day;
  touched.detail = !newDay.details.empty();
  day.firstDetail = WriteNewDetails(*detailFile_, detailCount_, d, newDay.details);
  touched.remarks = !newDay.remarks.empty();
  day.firstRemark = WriteNewRemarks(*remarksFile_, remarksCount_, d, newDay.remarks);
  if (!newDay.details.empty()) detailFile_->Sync();
  if (!newDay.remarks.empty()) remarksFile_->Sync();

  // The day and its index entry count only once synced: after a failure a
  // second try writes them again at the same numbers, and the index never
  // holds two entries for one day typed once.
  touched.day = true;
  AppendImage(*dayFile_, d, Encode(day));
  dayFile_->Sync();
  dayCount_ = d;

  const IndexEntry entry = IndexEntryOf(day, d);
  const std::int32_t i = indexCount_ + 1;
  touched.index = true;
  AppendImage(*indexFile_, i, Encode(entry));
  indexFile_->Sync();
  indexCount_ = i;

  const IndexKey key = KeyFromFileEntry(entry);
  index.InsertIndexEntry(key, static_cast<std::int16_t>(d));
  return {d, key};
}

std::int32_t LogFiles::AppendDetailLines(std::int32_t dayRecord, std::int32_t lastDetail,
                                         const std::vector<DetailRecord>& lines) {
  if (lines.empty()) return 0;
  RequireWritable(*detailFile_);
  // 0 names no old last line: the caller links the day to the first new one.
  std::optional<DetailRecord> last;
  if (lastDetail != 0) {
    last = ReadDetail(lastDetail);
    assert(last);
    if (!last) return 0;
  }
  RequireNumbers(*detailFile_, detailCount_, lines.size());
  const std::int32_t first = WriteNewDetails(*detailFile_, detailCount_, dayRecord, lines);
  detailFile_->Sync();
  if (last) {
    last->nextDetail = first;
    WriteDetail(lastDetail, *last);
  }
  return first;
}

std::int32_t LogFiles::AppendRemarksLines(std::int32_t dayRecord, std::int32_t lastRemark,
                                          const std::vector<std::string>& lines) {
  if (lines.empty()) return 0;
  RequireWritable(*remarksFile_);
  std::optional<RemarksRecord> last;
  if (lastRemark != 0) {
    last = ReadRemark(lastRemark);
    assert(last);
    if (!last) return 0;
  }
  RequireNumbers(*remarksFile_, remarksCount_, lines.size());
  const std::int32_t first = WriteNewRemarks(*remarksFile_, remarksCount_, dayRecord, lines);
  remarksFile_->Sync();
  if (last) {
    last->nextRemark = first;
    WriteRemark(lastRemark, *last);
  }
  return first;
}

std::int32_t LogFiles::InterruptedStoreDay() {
  const std::int32_t days = dayCount_;
  if (days < 1 || days > kMaxDays || indexCount_ >= days) return 0;
  // Only days past every entry, named by none: anything else is damage for
  // the check to report, not a store cut short.
  const std::int32_t first = indexCount_ + 1;
  if (indexCount_ + (days - first + 1) > LocationIndex::kCapacity) return 0;
  // Read from the file, not the loaded index, so that the tools, which load
  // none, see the same state the start-up does.
  for (std::int32_t n = 1; n <= indexCount_; ++n) {
    const std::optional<IndexEntry> entry = ReadIndexEntry(n);
    if (!entry || entry->dayRecord >= first) return 0;
  }
  return first;
}

bool LogFiles::CompleteInterruptedStore(LocationIndex& index) {
  const std::int32_t first = InterruptedStoreDay();
  if (first == 0 || index.count() + (dayCount_ - first + 1) > LocationIndex::kCapacity)
    return false;
  std::vector<IndexEntry> entries;
  std::vector<std::uint8_t> bytes;
  for (std::int32_t d = first; d <= dayCount_; ++d) {
    const std::optional<DayRecord> day = ReadDay(d);
    if (!day) return false;
    entries.push_back(IndexEntryOf(*day, d));
    const IndexImage image = Encode(entries.back());
    bytes.insert(bytes.end(), image.begin(), image.end());
  }
  // A log that can only be read lists the days all the same, from entries
  // kept in memory alone.
  if (!readOnly_) {
    AppendBytes(*indexFile_, indexCount_, kIndexEntryLength, bytes);
    indexFile_->Sync();
    indexCount_ = dayCount_;
    // The entries replace a partial record the stop may have left behind them.
    trailing_[static_cast<std::size_t>(LogPart::Index)] = 0;
  }
  for (std::size_t k = 0; k < entries.size(); ++k) {
    index.Append(LocationEntry{KeyFromFileEntry(entries[k]), static_cast<std::int16_t>(first + k)});
  }
  return !readOnly_;
}

bool LogFiles::RoomFor(std::size_t days, std::size_t details, std::size_t remarks) const {
  const auto left = [](std::int32_t count, std::int32_t most) {
    return static_cast<std::size_t>(std::max(most - count, 0));
  };
  return days <= left(std::max(dayCount_, indexCount_), kMaxDays) &&
         details <= left(detailCount_, kMaxRecord) && remarks <= left(remarksCount_, kMaxRecord);
}

void LogFiles::StoreNewDays(LocationIndex& index, const std::vector<NewDay>& days,
                            const std::function<void(std::int32_t)>& progress) {
  if (days.empty()) return;
  RequireWritable(*dayFile_);
  std::size_t details = 0, remarks = 0;
  for (const NewDay& day : days) {
    details += day.details.size();
    remarks += day.remarks.size();
  }
  if (!RoomFor(days.size(), details, remarks) ||
      days.size() > static_cast<std::size_t>(LocationIndex::kCapacity - index.count())) {
    throw SystemError(kDayFileName, "the log is full");
  }

  // Every image is built first, so the writes are a few large ones per file.
  std::vector<std::uint8_t> detailBytes, remarksBytes, dayBytes, entryBytes;
  detailBytes.reserve(details * kDetailRecordLength);
  remarksBytes.reserve(remarks * kRemarksRecordLength);
  dayBytes.reserve(days.size() * kDayRecordLength);
  entryBytes.reserve(days.size() * kIndexEntryLength);
  std::vector<IndexEntry> entries;
  entries.reserve(days.size());
  const auto add = [](std::vector<std::uint8_t>& bytes, const auto& image) {
    bytes.insert(bytes.end(), image.begin(), image.end());
  };
  std::int32_t nextDetail = detailCount_ + 1, nextRemark = remarksCount_ + 1;
  for (std::size_t k = 0; k < days.size(); ++k) {
    const NewDay& newDay = days[k];
    const std::int32_t d = dayCount_ + 1 + static_cast<std::int32_t>(k);
    DayRecord day = newDay.day;
    day.firstDetail = newDay.details.empty() ? 0 : nextDetail;
    for (std::size_t j = 0; j < newDay.details.size(); ++j, ++nextDetail) {
      DetailRecord line = newDay.details[j];
      line.dayRecord = d;
      line.nextDetail = j + 1 < newDay.details.size() ? nextDetail + 1 : 0;
      add(detailBytes, Encode(line));
    }
    day.firstRemark = newDay.remarks.empty() ? 0 : nextRemark;
    for (std::size_t j = 0; j < newDay.remarks.size(); ++j, ++nextRemark) {
      add(remarksBytes, Encode(RemarksRecord{FitText(newDay.remarks[j], kRemarksTextWidth), d,
                                             j + 1 < newDay.remarks.size() ? nextRemark + 1 : 0}));
    }
    add(dayBytes, Encode(day));
    entries.push_back(IndexEntryOf(day, d));
    add(entryBytes, Encode(entries.back()));
  }

  // What each file holds now, so that a failure can put every byte back.
  struct Stage {
    File& file;
    std::int32_t& count;
    std::size_t length;
    const std::vector<std::uint8_t>& bytes;
    LogPart part;
    std::vector<std::uint8_t> tail{};
    bool touched = false;
  };
  Stage stages[] = {
      {*detailFile_, detailCount_, kDetailRecordLength, detailBytes, LogPart::Detail},
      {*remarksFile_, remarksCount_, kRemarksRecordLength, remarksBytes, LogPart::Remarks},
      {*dayFile_, dayCount_, kDayRecordLength, dayBytes, LogPart::Day},
      {*indexFile_, indexCount_, kIndexEntryLength, entryBytes, LogPart::Index}};
  const std::int32_t counts[] = {detailCount_, remarksCount_, dayCount_, indexCount_};
  try {
    for (Stage& stage : stages) {
      // A partial record past the count is what the new records replace; it is
      // kept aside in case they have to be taken back.
      const std::uint64_t whole = static_cast<std::uint64_t>(stage.count) * stage.length;
      const std::uint64_t size = stage.file.Size();
      if (size > whole) {
        stage.tail.resize(size - whole);
        stage.tail.resize(stage.file.ReadAt(whole, stage.tail));
      }
    }
    for (Stage& stage : stages) {
      if (stage.bytes.empty()) continue;
      stage.touched = true;
      const std::uint64_t base = static_cast<std::uint64_t>(stage.count) * stage.length;
      const bool dayFile = &stage.file == dayFile_.get();
      // Pieces of a few thousand records, so that progress can be told.
      const std::size_t piece = stage.length * 4096;
      for (std::size_t offset = 0; offset < stage.bytes.size(); offset += piece) {
        const std::size_t size = std::min(piece, stage.bytes.size() - offset);
        stage.file.WriteAt(base + offset, std::span(stage.bytes.data() + offset, size));
        if (dayFile && progress)
          progress(static_cast<std::int32_t>((offset + size) / stage.length));
      }
      stage.file.Sync();
    }
  } catch (const SystemError&) {
    for (std::size_t k = 0; k < std::size(stages); ++k) {
      Stage& stage = stages[k];
      if (!stage.touched) continue;
      const std::uint64_t whole = static_cast<std::uint64_t>(counts[k]) * stage.length;
      try {
        stage.file.Truncate(whole);
        if (!stage.tail.empty()) stage.file.WriteAt(whole, stage.tail);
        stage.file.Sync();
      } catch (const SystemError&) {
        // What cannot be taken back lies past the counts, where readers do not look.
      }
    }
    throw;
  }
  // The new records took the place of any partial record behind the old ones.
  for (const Stage& stage : stages) {
    if (stage.touched) trailing_[static_cast<std::size_t>(stage.part)] = 0;
  }
  dayCount_ += static_cast<std::int32_t>(days.size());
  indexCount_ += static_cast<std::int32_t>(days.size());
  detailCount_ = nextDetail - 1;
  remarksCount_ = nextRemark - 1;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    index.Append(LocationEntry{KeyFromFileEntry(entries[k]), entries[k].dayRecord});
  }
}

}  // namespace lunker
