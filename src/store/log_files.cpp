#include "store/log_files.h"

#include <errno.h>

#include <algorithm>
#include <cassert>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <unordered_set>

#include "base/system_error.h"
#include "store/log_rewrite.h"
#include "store/day_commit.h"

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

void ReplaceIndexFile(FileSystem& fs, const std::vector<std::uint8_t>& oldBytes,
                      const std::vector<std::uint8_t>& entries) {
  const std::string temporary = std::string(kIndexFileName) + ".new";
  for (const auto& [name, bytes] :
       {std::pair{std::string(kIndexBackupName), &oldBytes}, std::pair{temporary, &entries}}) {
    // A stale copy goes first, so the new one is made in the log's own
    // directory, never through a link left in its place.
    fs.Remove(name);
    auto file = fs.Create(name);
    if (!bytes->empty()) file->WriteAt(0, *bytes);
    file->Sync();
  }
  fs.Rename(temporary, kIndexFileName);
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
    if (slot.file && &slot.file == &dayFile_) {
      slot.file->LockExclusive();
      // A rewrite cut short is settled before the other files are opened.
      SettleRewriteOnOpen(fs, true);
    }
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
    createdAll_ = created.size() == std::size(slots);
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
    if (part != LogPart::Day) {
      file = writable ? fs.OpenExisting(FileNameOf(part), true) : OpenToRead(fs, part);
      if (!file) missing.emplace_back(FileNameOf(part));
      continue;
    }
    file = fs.OpenExisting(FileNameOf(part), writable);
    if (!file) {
      missing.emplace_back(FileNameOf(part));
      continue;
    }
    // The day file carries the lock; nothing is read before it is held. A
    // read-only descriptor takes it too, so a writer stays out meanwhile.
    file->LockExclusive();
    SettleRewriteOnOpen(fs, writable);
    if (rewriteState_ != RewriteState::Committed) continue;
    if (auto rewritten = fs.OpenExisting(TemporaryNameOf(LogPart::Day), false)) {
      lockHolder_ = std::move(file);
      file = std::move(rewritten);
    }
  }
  if (!missing.empty()) {
    dayFile_.reset();
    detailFile_.reset();
    remarksFile_.reset();
    indexFile_.reset();
    throw MissingLogFile(std::move(missing));
  }
}

void LogFiles::SettleRewriteOnOpen(FileSystem& fs, bool writable) {
  RewriteSettlement settled = SettleRewrite(fs, writable);
  rewriteState_ = settled.state;
  // The new day file, locked, now bears the day file's name.
  if (settled.dayFile) dayFile_ = std::move(settled.dayFile);
}

std::unique_ptr<File> LogFiles::OpenToRead(FileSystem& fs, LogPart part) const {
  if (rewriteState_ == RewriteState::Committed) {
    if (auto file = fs.OpenExisting(TemporaryNameOf(part), false)) return file;
  }
  return fs.OpenExisting(FileNameOf(part), false);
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

bool LogFiles::RemoveIfNewAndEmpty(FileSystem& fs) {
  if (!createdAll_ || readOnly_) return false;
  for (LogPart part : kLogParts) {
    if (FileOf(part).Size() != 0) return false;
  }
  // Still under the lock: the day file, which holds it, goes last.
  for (LogPart part : {LogPart::Index, LogPart::Remarks, LogPart::Detail, LogPart::Day})
    fs.Remove(FileNameOf(part));
  readOnly_ = true;
  createdAll_ = false;
  return true;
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
  // A batch of one: a failure takes it back whole, so a retry stores the day
  // at the same numbers and no index entry names a day not whole.
  DayCommit commit(*this, DayCommit::Writes::PerRecord);
  const std::int32_t d = commit.Add(newDay);
  commit.Commit();
  const IndexKey key = KeyFromIndexImage(commit.entries().front());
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
  DayCommit commit(*this);
  const std::int32_t first = dayCount_ + 1;
  for (const NewDay& day : days) {
    const std::int32_t d = commit.Add(day);
    if (progress && (d - first + 1) % 4096 == 0) progress(d - first + 1);
  }
  if (progress) progress(commit.days());
  commit.Commit();
  AppendKeys(index, commit);
}

void LogFiles::AppendKeys(LocationIndex& index, const DayCommit& commit) {
  const std::int32_t first = dayCount_ - commit.days() + 1;
  for (std::size_t k = 0; k < commit.entries().size(); ++k) {
    index.Append(LocationEntry{KeyFromIndexImage(commit.entries()[k]),
                               static_cast<std::int16_t>(first + static_cast<std::int32_t>(k))});
  }
}

}  // namespace lunker
