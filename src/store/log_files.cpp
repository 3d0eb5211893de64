#include "store/log_files.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace lunker {

namespace {

constexpr std::int32_t kMaxDays = 32767;  // the index file's day number is 16 bits

std::int32_t CountRecords(File& file, std::size_t length) {
  std::uint64_t records = file.Size() / length;
  return static_cast<std::int32_t>(
      std::min<std::uint64_t>(records, std::numeric_limits<std::int32_t>::max()));
}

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

// Whether that many new records still get numbers a 32-bit link can hold.
bool NumbersLeft(std::int32_t count, std::size_t lines) {
  return lines <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() - count);
}

// Writes lines as new records from count + 1 on, each linked to the next and
// the last with link 0, and returns the first number (0 for none). No sync.
std::int32_t WriteNewDetails(File& file, std::int32_t& count, std::int32_t dayRecord,
                             const std::vector<DetailRecord>& lines) {
  const std::int32_t first = lines.empty() ? 0 : count + 1;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    DetailRecord line = lines[k];
    const std::int32_t n = count + 1;
    line.dayRecord = dayRecord;
    line.nextDetail = k + 1 < lines.size() ? n + 1 : 0;
    WriteImage(file, n, Encode(line));
    count = n;
  }
  return first;
}

std::int32_t WriteNewRemarks(File& file, std::int32_t& count, std::int32_t dayRecord,
                             const std::vector<std::string>& lines) {
  const std::int32_t first = lines.empty() ? 0 : count + 1;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::int32_t n = count + 1;
    const RemarksRecord line{FitText(lines[k], kRemarksTextLength), dayRecord,
                             k + 1 < lines.size() ? n + 1 : 0};
    WriteImage(file, n, Encode(line));
    count = n;
  }
  return first;
}

void RequireExisting(std::int32_t n, std::int32_t count, const char* what) {
  if (n < 1 || n > count) throw std::out_of_range(std::string(what) + ": no such record");
}

// A month stored with a leading blank goes to the index file as "0" + digit.
std::string IndexMonth(std::string_view dateMonth) {
  IndexEntry entry;
  entry.month = FitText(dateMonth, 2);
  std::string key = KeyFromFileEntry(entry).Text();
  return key.substr(27, 2);
}

}  // namespace

LogFiles::LogFiles(LogFiles&&) noexcept = default;
LogFiles& LogFiles::operator=(LogFiles&&) noexcept = default;
LogFiles::~LogFiles() = default;

bool LogFiles::LogFull() const { return dayCount_ >= kMaxDays || indexCount_ >= kMaxDays; }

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

void LogFiles::WriteDay(std::int32_t n, const DayRecord& record) {
  RequireExisting(n, dayCount_, kDayFileName);
  WriteImage(*dayFile_, n, Encode(record));
  dayFile_->Sync();
}

void LogFiles::WriteDetail(std::int32_t n, const DetailRecord& record) {
  RequireExisting(n, detailCount_, kDetailFileName);
  WriteImage(*detailFile_, n, Encode(record));
  detailFile_->Sync();
}

void LogFiles::WriteRemark(std::int32_t n, const RemarksRecord& record) {
  RequireExisting(n, remarksCount_, kRemarksFileName);
  WriteImage(*remarksFile_, n, Encode(record));
  remarksFile_->Sync();
}

void LogFiles::WriteIndexEntry(std::int32_t n, const IndexEntry& entry) {
  RequireExisting(n, indexCount_, kIndexFileName);
  WriteImage(*indexFile_, n, Encode(entry));
  indexFile_->Sync();
}

std::vector<std::pair<std::int32_t, DetailRecord>> LogFiles::DetailChain(std::int32_t first) {
  std::vector<std::pair<std::int32_t, DetailRecord>> chain;
  std::int32_t n = first;
  while (static_cast<std::int32_t>(chain.size()) < detailCount_) {
    auto record = ReadDetail(n);
    if (!record) break;
    std::int32_t next = record->nextDetail;
    chain.emplace_back(n, std::move(*record));
    n = next;
  }
  return chain;
}

std::vector<std::pair<std::int32_t, RemarksRecord>> LogFiles::RemarksChain(std::int32_t first) {
  std::vector<std::pair<std::int32_t, RemarksRecord>> chain;
  std::int32_t n = first;
  while (static_cast<std::int32_t>(chain.size()) < remarksCount_) {
    auto record = ReadRemark(n);
    if (!record) break;
    std::int32_t next = record->nextRemark;
    chain.emplace_back(n, std::move(*record));
    n = next;
  }
  return chain;
}

LogFiles OpenLogFiles(FileSystem& fs, LocationIndex& index, const std::function<void()>& welcome) {
  LogFiles files;
  // The lock comes before anything is created, so that a second instance
  // leaves the folder exactly as it found it.
  files.dayFile_ = fs.Open(kDayFileName);
  files.dayFile_->LockExclusive();
  files.dayCount_ = CountRecords(*files.dayFile_, kDayRecordLength);
  if (files.dayCount_ == 0 && welcome) welcome();

  files.detailFile_ = fs.Open(kDetailFileName);
  files.detailCount_ = CountRecords(*files.detailFile_, kDetailRecordLength);
  files.remarksFile_ = fs.Open(kRemarksFileName);
  files.remarksCount_ = CountRecords(*files.remarksFile_, kRemarksRecordLength);
  files.indexFile_ = fs.Open(kIndexFileName);
  files.indexCount_ = CountRecords(*files.indexFile_, kIndexEntryLength);

  // Entries past the capacity cannot be held; only the first ones are loaded.
  auto loaded = static_cast<std::size_t>(
      std::min<std::int32_t>(files.indexCount_, LocationIndex::kCapacity - index.count()));
  if (loaded > 0) {
    std::vector<std::uint8_t> bytes(loaded * kIndexEntryLength);
    std::size_t got = files.indexFile_->ReadAt(0, bytes);
    std::size_t whole = std::min(got / kIndexEntryLength, loaded);
    for (std::size_t k = 0; k < whole; ++k) {
      std::span<const std::uint8_t, kIndexEntryLength> image(bytes.data() + k * kIndexEntryLength,
                                                             kIndexEntryLength);
      auto dayRecord = static_cast<std::int16_t>(image[29] | (image[30] << 8));
      index.Append(LocationEntry{KeyFromIndexImage(image), dayRecord});
    }
  }
  return files;
}

StoredDay StoreNewDay(LogFiles& files, LocationIndex& index, const NewDay& newDay) {
  if (files.LogFull() || index.Full()) throw std::logic_error("StoreNewDay: the log is full");
  if (!NumbersLeft(files.detailCount_, newDay.details.size()) ||
      !NumbersLeft(files.remarksCount_, newDay.remarks.size())) {
    throw std::logic_error("StoreNewDay: no record numbers left");
  }
  const std::int32_t d = files.dayCount_ + 1;

  // Lines first, so that no link is ever written before the record it names.
  DayRecord day = newDay.day;
  day.firstDetail = WriteNewDetails(*files.detailFile_, files.detailCount_, d, newDay.details);
  day.firstRemark = WriteNewRemarks(*files.remarksFile_, files.remarksCount_, d, newDay.remarks);
  if (!newDay.details.empty()) files.detailFile_->Sync();
  if (!newDay.remarks.empty()) files.remarksFile_->Sync();

  WriteImage(*files.dayFile_, d, Encode(day));
  files.dayCount_ = d;
  files.dayFile_->Sync();

  std::string date = FitText(day.date, 6);
  IndexEntry entry{FitText(day.location, 25), date.substr(4, 2), IndexMonth(date.substr(0, 2)),
                   static_cast<std::int16_t>(d)};
  std::int32_t i = files.indexCount_ + 1;
  WriteImage(*files.indexFile_, i, Encode(entry));
  files.indexCount_ = i;
  files.indexFile_->Sync();

  IndexKey key = MakeIndexKey(entry.location, entry.year, entry.month);
  index.InsertIndexEntry(key, static_cast<std::int16_t>(d));
  return {d, key};
}

std::int32_t AppendDetailLines(LogFiles& files, std::int32_t dayRecord, std::int32_t lastDetail,
                               const std::vector<DetailRecord>& lines) {
  if (lines.empty()) return 0;
  // 0 names no old last line: the caller links the day to the first new one.
  std::optional<DetailRecord> last;
  if (lastDetail != 0) {
    last = files.ReadDetail(lastDetail);
    if (!last) throw std::out_of_range("AppendDetailLines: no such last detail line");
  }
  if (!NumbersLeft(files.detailCount_, lines.size())) {
    throw std::logic_error("AppendDetailLines: no record numbers left");
  }
  const std::int32_t first =
      WriteNewDetails(*files.detailFile_, files.detailCount_, dayRecord, lines);
  files.detailFile_->Sync();
  if (last) {
    last->nextDetail = first;
    files.WriteDetail(lastDetail, *last);
  }
  return first;
}

std::int32_t AppendRemarksLines(LogFiles& files, std::int32_t dayRecord, std::int32_t lastRemark,
                                const std::vector<std::string>& lines) {
  if (lines.empty()) return 0;
  // 0 names no old last line: the caller links the day to the first new one.
  std::optional<RemarksRecord> last;
  if (lastRemark != 0) {
    last = files.ReadRemark(lastRemark);
    if (!last) throw std::out_of_range("AppendRemarksLines: no such last remarks line");
  }
  if (!NumbersLeft(files.remarksCount_, lines.size())) {
    throw std::logic_error("AppendRemarksLines: no record numbers left");
  }
  const std::int32_t first =
      WriteNewRemarks(*files.remarksFile_, files.remarksCount_, dayRecord, lines);
  files.remarksFile_->Sync();
  if (last) {
    last->nextRemark = first;
    files.WriteRemark(lastRemark, *last);
  }
  return first;
}

}  // namespace lunker
