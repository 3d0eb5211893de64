#include "store/log_rewrite.h"

#include <errno.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <span>

#include "base/system_error.h"
#include "store/day_reader.h"
#include "store/draft.h"
#include "store/location_index.h"
#include "store/record_window.h"

namespace lunker {

namespace {

constexpr std::string_view kRecordHeading = "LUNKERLEDGER rewrite";
// A commit record names five files at most; anything longer is not one.
constexpr std::size_t kLongestRecord = 4096;

std::uint64_t Checksum(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string Hex(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// The only names a commit record may rename from.
std::vector<std::string> TemporaryNames() {
  std::vector<std::string> names;
  for (LogPart part : kLogParts) names.push_back(TemporaryNameOf(part));
  names.emplace_back(kAsideTemporaryName);
  return names;
}

// A file set beside the log: a plain name of its own in the log's directory,
// never one of the log's files, so a commit record found on the disk can
// rename nothing else.
bool AsideNameAllowed(std::string_view name) {
  if (name.size() < 9 || name.size() > 100 || name.substr(0, 8) != "LUNKLDG.") return false;
  for (char c : name) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_'))
      return false;
  }
  if (name == kRewriteRecordName || name.ends_with(".new")) return false;
  for (LogPart part : kLogParts) {
    if (name == FileNameOf(part)) return false;
  }
  return true;
}

// An open file under another name: the new day file, renamed into place while
// open, keeps its lock and is named as the day file in every message.
class RenamedFile : public File {
 public:
  RenamedFile(std::unique_ptr<File> file, std::string name)
      : file_(std::move(file)), name_(std::move(name)) {}
  const std::string& Name() const override { return name_; }
  std::uint64_t Size() override { return file_->Size(); }
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
    return file_->ReadAt(offset, out);
  }
  void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data) override {
    file_->WriteAt(offset, data);
  }
  void Sync() override { file_->Sync(); }
  void LockExclusive() override { file_->LockExclusive(); }
  void Truncate(std::uint64_t size) override { file_->Truncate(size); }
  std::optional<std::int64_t> ModifiedTime() override { return file_->ModifiedTime(); }

 private:
  std::unique_ptr<File> file_;
  std::string name_;
};

// Writes a new file from its start in large pieces.
class Appender {
 public:
  Appender(File& file, std::size_t length) : file_(file), length_(length) {
    buffer_.reserve(kPiece);
  }
  void Add(std::span<const std::uint8_t> bytes) {
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    if (buffer_.size() >= kPiece) Flush();
    ++count_;
  }
  void Flush() {
    if (buffer_.empty()) return;
    file_.WriteAt(written_, buffer_);
    written_ += buffer_.size();
    buffer_.clear();
  }
  std::int32_t count() const { return count_; }
  std::size_t length() const { return length_; }

 private:
  static constexpr std::size_t kPiece = 1 << 20;
  File& file_;
  std::size_t length_;
  std::vector<std::uint8_t> buffer_;
  std::uint64_t written_ = 0;
  std::int32_t count_ = 0;
};

class FileSink : public AsideSink {
 public:
  explicit FileSink(File& file) : appender_(file, 1) {}
  void Write(std::string_view bytes) override {
    appender_.Add(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  }
  void Flush() { appender_.Flush(); }

 private:
  Appender appender_;
};

// Which records of a file a rewrite keeps, and each kept one's new number:
// its rank among them. A bit a record and a count for every 64, so that
// memory stays a small part of the file's size.
class Renumbering {
 public:
  explicit Renumbering(std::int32_t count) : bits_(static_cast<std::size_t>(count) / 64 + 1, 0) {}
  void Mark(std::int32_t n) { bits_[Word(n)] |= Bit(n); }
  bool Marked(std::int32_t n) const { return (bits_[Word(n)] & Bit(n)) != 0; }
  // Once every mark is made.
  void Count() {
    before_.assign(bits_.size() + 1, 0);
    for (std::size_t w = 0; w < bits_.size(); ++w)
      before_[w + 1] = before_[w] + std::popcount(bits_[w]);
  }
  std::int32_t marked() const { return before_.empty() ? 0 : before_.back(); }
  // The new number of kept record n; 0 stays 0, a link to nothing.
  std::int32_t New(std::int32_t n) const {
    if (n == 0) return 0;
    const std::uint64_t upTo = Bit(n) | (Bit(n) - 1);
    return before_[Word(n)] + std::popcount(bits_[Word(n)] & upTo);
  }

 private:
  static std::size_t Word(std::int32_t n) { return static_cast<std::size_t>(n) / 64; }
  static std::uint64_t Bit(std::int32_t n) { return std::uint64_t{1} << (n % 64); }
  std::vector<std::uint64_t> bits_;
  std::vector<std::int32_t> before_;
};

template <std::size_t Length>
std::array<std::uint8_t, Length> Copy(const std::uint8_t* bytes) {
  std::array<std::uint8_t, Length> image;
  std::memcpy(image.data(), bytes, Length);
  return image;
}

std::string Number(std::int64_t n) { return std::to_string(n); }

// Every record may be reached once in the whole log: a second time is a
// record two days share, damage the repair mends first.
void MarkOnce(Renumbering& reached, std::int32_t n, std::int32_t d, const char* what) {
  if (reached.Marked(n)) {
    throw DamagedLog("day " + Number(d) + ": " + what + " record " + Number(n) +
                     " is reached a second time");
  }
  reached.Mark(n);
}

// What the reader leaves out is damage a rewrite will not copy, but for the
// partial records after a file's last whole one, which it leaves out.
class DamageReporter : public DropReporter {
 public:
  void Dropped(const LogDrop& drop) override {
    if (drop.kind != LogDrop::Kind::PartialRecord) throw DamagedLog(drop.Sentence());
  }
};

void RemoveTemporaries(FileSystem& fs) {
  for (const std::string& name : TemporaryNames()) fs.Remove(name);
}

}  // namespace

std::string TemporaryNameOf(LogPart part) { return std::string(FileNameOf(part)) + ".new"; }

std::string RewriteNote(RewriteState state) {
  switch (state) {
    case RewriteState::None:
      return "";
    case RewriteState::ThrownAway:
      return "a rewrite of the log was cut short before it was committed: its new files were "
             "thrown away, the log is as it was before";
    case RewriteState::RolledForward:
      return "a rewrite of the log was cut short after it was committed: it has been completed";
    case RewriteState::Uncommitted:
      return "a rewrite of the log was cut short before it was committed: the log as it was "
             "before is read; the next use that may write throws the rewrite away";
    case RewriteState::Committed:
      return "a rewrite of the log was cut short after it was committed: the rewritten log is "
             "read; the next use that may write completes the rewrite";
  }
  return "";
}

std::string CommitRecordText(const std::vector<std::pair<std::string, std::string>>& names) {
  std::string text = std::string(kRecordHeading) + "\n";
  for (const auto& [from, to] : names) text += from + " " + to + "\n";
  return text + "end " + Hex(Checksum(text)) + "\n";
}

std::optional<std::vector<std::pair<std::string, std::string>>> ParseCommitRecord(
    std::string_view text) {
  const std::size_t end = text.rfind("end ");
  if (end == std::string_view::npos || (end > 0 && text[end - 1] != '\n')) return std::nullopt;
  if (text.substr(end) != "end " + Hex(Checksum(text.substr(0, end))) + "\n") return std::nullopt;
  std::string_view body = text.substr(0, end);
  if (!body.starts_with(std::string(kRecordHeading) + "\n")) return std::nullopt;
  body.remove_prefix(kRecordHeading.size() + 1);
  std::vector<std::pair<std::string, std::string>> names;
  const std::vector<std::string> temporaries = TemporaryNames();
  while (!body.empty()) {
    const std::size_t newline = body.find('\n');
    const std::string_view line = body.substr(0, newline);
    body.remove_prefix(newline + 1);
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return std::nullopt;
    const std::string from(line.substr(0, blank)), to(line.substr(blank + 1));
    const auto known = std::find(temporaries.begin(), temporaries.end(), from);
    if (known == temporaries.end()) return std::nullopt;
    const auto k = static_cast<std::size_t>(known - temporaries.begin());
    const bool fits =
        k < std::size(kLogParts) ? to == FileNameOf(kLogParts[k]) : AsideNameAllowed(to);
    if (!fits) return std::nullopt;
    for (const auto& [seen, unused] : names) {
      if (seen == from) return std::nullopt;
    }
    names.emplace_back(from, to);
  }
  return names;
}

RewriteSettlement SettleRewrite(FileSystem& fs, bool writable) {
  std::unique_ptr<File> record = fs.OpenExisting(kRewriteRecordName, false);
  if (!record) {
    if (!writable) {
      for (const std::string& name : TemporaryNames()) {
        if (fs.OpenExisting(name, false)) return {RewriteState::Uncommitted, nullptr};
      }
      return {};
    }
    bool removed = false;
    for (const std::string& name : TemporaryNames()) removed = fs.Remove(name) || removed;
    if (!removed) return {};
    fs.SyncDirectory();
    return {RewriteState::ThrownAway, nullptr};
  }

  std::string text(std::min<std::uint64_t>(record->Size(), kLongestRecord + 1), '\0');
  text.resize(
      record->ReadAt(0, std::span(reinterpret_cast<std::uint8_t*>(text.data()), text.size())));
  record.reset();
  const auto names = text.size() > kLongestRecord ? std::nullopt : ParseCommitRecord(text);
  if (!names) {
    if (!writable) return {RewriteState::Uncommitted, nullptr};
    RemoveTemporaries(fs);
    fs.Remove(kRewriteRecordName);
    fs.SyncDirectory();
    return {RewriteState::ThrownAway, nullptr};
  }
  if (!writable) return {RewriteState::Committed, nullptr};

  RewriteSettlement settled{RewriteState::RolledForward, nullptr};
  // The new day file is locked before it takes the day file's name, so that
  // no one else opens the log half renamed.
  const std::string newDay = TemporaryNameOf(LogPart::Day);
  if (auto file = fs.OpenExisting(newDay, true)) {
    file->LockExclusive();
    settled.dayFile = std::make_unique<RenamedFile>(std::move(file), kDayFileName);
  }
  for (const auto& [from, to] : *names) {
    try {
      fs.Rename(from, to);
    } catch (const SystemError& error) {
      if (error.error() != ENOENT) throw;  // renamed before the cut
    }
  }
  fs.Remove(kRewriteRecordName);
  fs.SyncDirectory();
  return settled;
}

RewriteOutcome RewriteLog(FileSystem& fs, LogFiles log, const RewritePlan& plan) {
  if (log.readOnly()) throw SystemError(kDayFileName, "the log can only be read");
  if (fs.OpenExisting(kDraftFileName, false)) {
    throw RewriteRefused(std::string("a day typed but not stored waits in ") + kDraftFileName +
                         ": start lunkerledger to store or discard it first");
  }
  const std::int32_t days = log.dayCount();
  if (days > kMaxDays) {
    throw DamagedLog("the day file holds " + Number(days) + " days, more than the index can name");
  }
  // The last days of a store cut short before their index entries count as
  // indexed, as the next open would make them.
  const std::int32_t interrupted = log.InterruptedStoreDay();
  const std::int32_t indexed = interrupted != 0 ? interrupted - 1 : days;
  if (log.indexCount() != indexed) {
    throw DamagedLog("the index holds " + Number(log.indexCount()) + " entries for " +
                     Number(days) + " days");
  }
  std::vector<IndexKey> keyOf(static_cast<std::size_t>(indexed) + 1);
  std::vector<bool> indexedDay(static_cast<std::size_t>(indexed) + 1);
  {
    RecordWindow entries(log, LogPart::Index, 1024);
    for (std::int32_t i = 1; i <= indexed; ++i) {
      const std::uint8_t* bytes = entries.Record(i);
      if (bytes == nullptr) throw SystemError(kIndexFileName, EIO, "read");
      const IndexEntry entry = DecodeIndexEntry(
          std::span<const std::uint8_t, kIndexEntryLength>(bytes, kIndexEntryLength));
      const std::int32_t d = entry.dayRecord;
      if (d < 1 || d > indexed || indexedDay[static_cast<std::size_t>(d)]) {
        throw DamagedLog(
            "index entry " + Number(i) + " names day " + Number(d) +
            (d >= 1 && d <= indexed ? ", which another entry names" : ", no such day"));
      }
      indexedDay[static_cast<std::size_t>(d)] = true;
      keyOf[static_cast<std::size_t>(d)] = KeyFromFileEntry(entry);
    }
  }

  RemoveTemporaries(fs);
  fs.Remove(kRewriteRecordName);
  struct Output {
    LogPart part;
    std::unique_ptr<File> file;
  };
  std::vector<Output> outputs;
  std::unique_ptr<File> asideFile;
  bool committed = false;
  int renamed = 0;
  RewriteOutcome outcome;
  std::vector<std::pair<std::string, std::string>> names;
  try {
    for (LogPart part : kLogParts) {
      outputs.push_back({part, fs.Create(TemporaryNameOf(part))});
      names.emplace_back(TemporaryNameOf(part), FileNameOf(part));
      // Locked from the start, so that once it has the day file's name no
      // one else can open the log before we are done.
      if (part == LogPart::Day) outputs.back().file->LockExclusive();
    }
    std::optional<FileSink> aside;
    if (!plan.asideName.empty()) {
      if (!AsideNameAllowed(plan.asideName)) {
        throw SystemError(plan.asideName, EINVAL, "create");
      }
      if (fs.OpenExisting(plan.asideName, false)) {
        throw SystemError(plan.asideName, EEXIST, "create");
      }
      asideFile = fs.Create(kAsideTemporaryName);
      names.emplace_back(kAsideTemporaryName, plan.asideName);
      aside.emplace(*asideFile);
      if (plan.begin) plan.begin(*aside);
    }

    // Pass 1: every day read with its chains by the store's reader, each
    // record reached once and each catch line naming its day; the days
    // dropped set aside, and what is kept marked.
    DamageReporter damage;
    DayReader reader(log, damage);
    RecordWindow dayIn(log, LogPart::Day, 1024), detailIn(log, LogPart::Detail, 1024),
        remarksIn(log, LogPart::Remarks, 1024);
    Renumbering detailReached(log.detailCount()), remarkReached(log.remarksCount());
    Renumbering detailKept(log.detailCount()), remarkKept(log.remarksCount());
    std::vector<std::int32_t> newDay(static_cast<std::size_t>(days) + 1, 0);
    std::int32_t kept = 0;
    LoggedDay logged;
    while (reader.Next(logged)) {
      const std::int32_t d = logged.number;
      if (d <= indexed &&
          !(keyOf[static_cast<std::size_t>(d)] == KeyFromFileEntry(IndexEntryOf(logged.day, d)))) {
        throw DamagedLog("day " + Number(d) + ": its index entry's key differs from the day's");
      }
      for (std::size_t k = 0; k < logged.lines.size(); ++k) {
        MarkOnce(detailReached, logged.lineRecords[k], d, "detail");
        if (logged.lines[k].dayRecord != d) {
          throw DamagedLog("detail record " + Number(logged.lineRecords[k]) +
                           ": reached from day " + Number(d) + " but names day " +
                           Number(logged.lines[k].dayRecord));
        }
      }
      for (std::int32_t n : logged.remarkRecords) MarkOnce(remarkReached, n, d, "remarks");
      if (plan.drop && plan.drop(d)) {
        ++outcome.dropped;
        if (aside && plan.aside) plan.aside(logged, *aside);
        continue;
      }
      newDay[static_cast<std::size_t>(d)] = ++kept;
      for (std::int32_t n : logged.lineRecords) detailKept.Mark(n);
      for (std::int32_t n : logged.remarkRecords) remarkKept.Mark(n);
    }
    detailKept.Count();
    remarkKept.Count();
    detailReached.Count();
    remarkReached.Count();
    outcome.deadDetails = log.detailCount() - detailReached.marked();
    outcome.deadRemarks = log.remarksCount() - remarkReached.marked();

    // Pass 2 to 4: each file streamed in its order, the kept records written
    // with their links to the new numbers and every other byte as it was.
    Appender dayOut(*outputs[0].file, kDayRecordLength);
    for (std::int32_t d = 1; d <= days; ++d) {
      if (newDay[static_cast<std::size_t>(d)] == 0) continue;
      const std::uint8_t* bytes = dayIn.Record(d);
      if (bytes == nullptr) throw SystemError(kDayFileName, EIO, "read");
      DayImage image = Copy<kDayRecordLength>(bytes);
      const DayRecord day = DecodeDayRecord(image);
      SetDayLinks(image, detailKept.New(day.firstDetail), remarkKept.New(day.firstRemark));
      dayOut.Add(image);
    }
    Appender detailOut(*outputs[1].file, kDetailRecordLength);
    for (std::int32_t n = 1; n <= log.detailCount(); ++n) {
      if (!detailKept.Marked(n)) continue;
      const std::uint8_t* bytes = detailIn.Record(n);
      if (bytes == nullptr) throw SystemError(kDetailFileName, EIO, "read");
      DetailImage image = Copy<kDetailRecordLength>(bytes);
      const DetailRecord line = DecodeDetailRecord(image);
      SetDetailLinks(image, newDay[static_cast<std::size_t>(line.dayRecord)],
                     detailKept.New(line.nextDetail));
      detailOut.Add(image);
    }
    Appender remarksOut(*outputs[2].file, kRemarksRecordLength);
    for (std::int32_t n = 1; n <= log.remarksCount(); ++n) {
      if (!remarkKept.Marked(n)) continue;
      const std::uint8_t* bytes = remarksIn.Record(n);
      if (bytes == nullptr) throw SystemError(kRemarksFileName, EIO, "read");
      RemarksImage image = Copy<kRemarksRecordLength>(bytes);
      const RemarksRecord line = DecodeRemarksRecord(image);
      if (line.dayRecord < 1 || line.dayRecord > days ||
          newDay[static_cast<std::size_t>(line.dayRecord)] == 0) {
        throw DamagedLog("remarks record " + Number(n) + ": names day " + Number(line.dayRecord) +
                         ", not the day that reaches it");
      }
      SetRemarksLinks(image, newDay[static_cast<std::size_t>(line.dayRecord)],
                      remarkKept.New(line.nextRemark));
      remarksOut.Add(image);
    }
    outcome.days = dayOut.count();
    outcome.details = detailOut.count();
    outcome.remarks = remarksOut.count();

    // Pass 5: the index in its old order, each entry as it was but for its
    // day's new number; the days a store cut short before their entries get
    // theirs, as the next open would have written them.
    Appender indexOut(*outputs[3].file, kIndexEntryLength);
    {
      RecordWindow entries(log, LogPart::Index, 1024);
      for (std::int32_t i = 1; i <= indexed; ++i) {
        const std::uint8_t* bytes = entries.Record(i);
        if (bytes == nullptr) throw SystemError(kIndexFileName, EIO, "read");
        IndexImage image = Copy<kIndexEntryLength>(bytes);
        const std::int32_t d = newDay[static_cast<std::size_t>(DecodeIndexEntry(image).dayRecord)];
        if (d == 0) continue;
        SetIndexDay(image, static_cast<std::int16_t>(d));
        indexOut.Add(image);
      }
    }
    for (std::int32_t d = indexed + 1; d <= days; ++d) {
      const std::int32_t n = newDay[static_cast<std::size_t>(d)];
      if (n == 0) continue;
      const std::uint8_t* bytes = dayIn.Record(d);
      if (bytes == nullptr) throw SystemError(kDayFileName, EIO, "read");
      indexOut.Add(Encode(IndexEntryOf(DecodeDayRecord(Copy<kDayRecordLength>(bytes)), n)));
    }
    for (Appender* out : {&dayOut, &detailOut, &remarksOut, &indexOut}) out->Flush();
    if (aside) aside->Flush();

    // Stage 1: the new files durable, and their names.
    for (Output& output : outputs) output.file->Sync();
    if (asideFile) asideFile->Sync();
    fs.SyncDirectory();
    // Stage 2: the commit.
    {
      const std::string text = CommitRecordText(names);
      auto record = fs.Create(kRewriteRecordName);
      record->WriteAt(0,
                      std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
      record->Sync();
      fs.SyncDirectory();
    }
    committed = true;
    // Stage 3: the renames, each durable on return.
    for (const auto& [from, to] : names) {
      fs.Rename(from, to);
      ++renamed;
    }
  } catch (...) {
    outputs.clear();
    asideFile.reset();
    try {
      // Before any rename the old log is whole: a commit made is taken back,
      // and the new files are removed only once it is gone for good.
      bool takenBack = !committed;
      if (!committed && fs.Remove(kRewriteRecordName)) fs.SyncDirectory();
      if (committed && renamed == 0 && fs.Remove(kRewriteRecordName)) {
        fs.SyncDirectory();
        takenBack = true;
      }
      if (takenBack) {
        RemoveTemporaries(fs);
        fs.SyncDirectory();
      }
      // After a rename the log is the new one; the next open makes the rest.
    } catch (const SystemError&) {
      // What cannot be removed now is thrown away or completed by the next open.
    }
    throw;
  }
  // Stage 4: done. A record that cannot be removed now is removed by the next open.
  try {
    if (fs.Remove(kRewriteRecordName)) fs.SyncDirectory();
  } catch (const SystemError&) {
  }
  return outcome;
}

}  // namespace lunker
