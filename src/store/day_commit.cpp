#include "store/day_commit.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <span>
#include <utility>

#include "base/system_error.h"

namespace lunker {

namespace {

constexpr std::int32_t kMaxRecord = std::numeric_limits<std::int32_t>::max();  // links are 32 bits

// Lines are written in pieces of about this size, so that a commit of any
// number of days holds only their day records and index entries whole.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

template <class Image>
void Put(std::vector<std::uint8_t>& bytes, const Image& image) {
  bytes.insert(bytes.end(), image.begin(), image.end());
}

}  // namespace

DayCommit::DayCommit(LogFiles& files, Writes writes) : files_(files), writes_(writes) {
  files_.RequireWritable(*files_.dayFile_);
  for (LogPart part : kLogParts) {
    StageOf(part).part = part;
    StageOf(part).count = files_.Count(part);
  }
  lastDetail_ = files_.detailCount_;
  lastRemark_ = files_.remarksCount_;
}

DayCommit::~DayCommit() {
  if (!finished_) TakeBack();
}

std::int32_t DayCommit::days() const { return static_cast<std::int32_t>(entries_.size()); }

std::int32_t DayCommit::Add(const NewDay& day) {
  return AddBuilt(day, day.details.size(), day.remarks.size());
}

std::int32_t DayCommit::Add(const NewDayImages& day) {
  return AddBuilt(day, day.details.size(), day.remarks.size());
}

template <class Day>
std::int32_t DayCommit::AddBuilt(const Day& day, std::size_t details, std::size_t remarks) {
  assert(!finished_);
  try {
    if (std::max(files_.dayCount_, files_.indexCount_) + days() >= kMaxDays) {
      throw SystemError(kDayFileName, "the log is full");
    }
    // A day typed into a file on the brink of its last number fails here:
    // reported like a full disk, and the day can be given up.
    const auto requireNumbers = [](LogPart part, std::int32_t last, std::size_t lines) {
      if (lines > static_cast<std::size_t>(kMaxRecord - last))
        throw SystemError(FileNameOf(part), "no record numbers left");
    };
    requireNumbers(LogPart::Detail, lastDetail_, details);
    requireNumbers(LogPart::Remarks, lastRemark_, remarks);
    Build(day);
    for (LogPart part : {LogPart::Detail, LogPart::Remarks}) {
      if (StageOf(part).built.size() >= kPieceBytes) Write(StageOf(part));
    }
  } catch (const SystemError&) {
    TakeBack();
    throw;
  }
  return files_.dayCount_ + days();
}

// Every link is known before anything is written: the lines go at the next
// free numbers, each naming the next and its day, and the day names its first.
void DayCommit::Build(const NewDay& newDay) {
  const std::int32_t d = files_.dayCount_ + days() + 1;
  // The records are built in storage kept from day to day.
  DayRecord& day = day_;
  day = newDay.day;
  day.firstDetail = newDay.details.empty() ? 0 : lastDetail_ + 1;
  for (std::size_t k = 0; k < newDay.details.size(); ++k) {
    line_ = newDay.details[k];
    const std::int32_t n = ++lastDetail_;
    line_.dayRecord = d;
    line_.nextDetail = k + 1 < newDay.details.size() ? n + 1 : 0;
    Put(StageOf(LogPart::Detail).built, Encode(line_));
  }
  day.firstRemark = newDay.remarks.empty() ? 0 : lastRemark_ + 1;
  for (std::size_t k = 0; k < newDay.remarks.size(); ++k) {
    const std::int32_t n = ++lastRemark_;
    const std::string& text = newDay.remarks[k];
    remark_.text.assign(text, 0, std::min(text.size(), kRemarksTextWidth));
    remark_.text.resize(kRemarksTextWidth, ' ');
    remark_.dayRecord = d;
    remark_.nextRemark = k + 1 < newDay.remarks.size() ? n + 1 : 0;
    Put(StageOf(LogPart::Remarks).built, Encode(remark_));
  }
  Put(StageOf(LogPart::Day).built, Encode(day));
  entries_.push_back(Encode(IndexEntryOf(day, d)));
}

// As above, the records' bytes kept but for their links.
void DayCommit::Build(const NewDayImages& newDay) {
  const std::int32_t d = files_.dayCount_ + days() + 1;
  const std::int32_t firstDetail = newDay.details.empty() ? 0 : lastDetail_ + 1;
  for (std::size_t k = 0; k < newDay.details.size(); ++k) {
    DetailImage line = newDay.details[k];
    const std::int32_t n = ++lastDetail_;
    SetDetailLinks(line, d, k + 1 < newDay.details.size() ? n + 1 : 0);
    Put(StageOf(LogPart::Detail).built, line);
  }
  const std::int32_t firstRemark = newDay.remarks.empty() ? 0 : lastRemark_ + 1;
  for (std::size_t k = 0; k < newDay.remarks.size(); ++k) {
    RemarksImage remark = newDay.remarks[k];
    const std::int32_t n = ++lastRemark_;
    SetRemarksLinks(remark, d, k + 1 < newDay.remarks.size() ? n + 1 : 0);
    Put(StageOf(LogPart::Remarks).built, remark);
  }
  DayImage day = newDay.day;
  SetDayLinks(day, firstDetail, firstRemark);
  Put(StageOf(LogPart::Day).built, day);
  entries_.push_back(Encode(IndexEntryOf(DecodeDayRecord(day), d)));
}

// The records built so far, at the end of what the stage has written.
void DayCommit::Write(Stage& stage) {
  if (stage.built.empty()) return;
  File& file = files_.FileOf(stage.part);
  const std::uint64_t whole = static_cast<std::uint64_t>(stage.count) * RecordLengthOf(stage.part);
  if (!stage.touched) {
    // A partial record past the count is what the new records replace; it is
    // kept aside in case they have to be taken back.
    const std::uint64_t size = file.Size();
    if (size > whole) {
      stage.tail.resize(size - whole);
      stage.tail.resize(file.ReadAt(whole, stage.tail));
    }
    stage.touched = true;
  }
  const std::size_t piece =
      writes_ == Writes::PerRecord ? RecordLengthOf(stage.part) : stage.built.size();
  for (std::size_t at = 0; at < stage.built.size(); at += piece) {
    const std::size_t size = std::min(piece, stage.built.size() - at);
    file.WriteAt(whole + stage.written, std::span(stage.built.data() + at, size));
    stage.written += size;
  }
  stage.built.clear();
}

void DayCommit::Sync(Stage& stage) {
  if (stage.touched) files_.FileOf(stage.part).Sync();
}

void DayCommit::Commit() {
  if (finished_) return;
  try {
    Stage& details = StageOf(LogPart::Detail);
    Stage& remarks = StageOf(LogPart::Remarks);
    Write(details);
    Write(remarks);
    Sync(details);
    Sync(remarks);
    // Only now may a day name its lines, and only then an entry its day.
    Write(StageOf(LogPart::Day));
    Sync(StageOf(LogPart::Day));
    Stage& index = StageOf(LogPart::Index);
    for (const IndexImage& entry : entries_) Put(index.built, entry);
    Write(index);
    Sync(index);
  } catch (const SystemError&) {
    TakeBack();
    throw;
  }
  finished_ = true;
  files_.dayCount_ += days();
  files_.indexCount_ += days();
  files_.detailCount_ = lastDetail_;
  files_.remarksCount_ = lastRemark_;
  // The new records took the place of any partial record behind the old ones.
  for (const Stage& stage : stages_) {
    if (stage.touched) files_.trailing_[static_cast<std::size_t>(stage.part)] = 0;
  }
}

// Each file written to goes back to what it held, the last stage first, so
// that a stop part-way through leaves the days all there or none of them: no
// day stands without its lines, and a retry writes at the same numbers. What
// cannot be taken back lies past the counts, where readers do not look and
// the next day stored replaces it.
void DayCommit::TakeBack() noexcept {
  for (LogPart part : {LogPart::Index, LogPart::Day, LogPart::Remarks, LogPart::Detail}) {
    Stage& stage = StageOf(part);
    if (!stage.touched) continue;
    File& file = files_.FileOf(part);
    const std::uint64_t whole = static_cast<std::uint64_t>(stage.count) * RecordLengthOf(part);
    try {
      file.Truncate(whole);
      if (!stage.tail.empty()) file.WriteAt(whole, stage.tail);
      file.Sync();
    } catch (const SystemError&) {
    }
  }
  // The commit is empty again: nothing of it remains to be taken back.
  for (Stage& stage : stages_) {
    Stage empty;
    empty.part = stage.part;
    empty.count = stage.count;
    stage = std::move(empty);
  }
  lastDetail_ = StageOf(LogPart::Detail).count;
  lastRemark_ = StageOf(LogPart::Remarks).count;
  entries_.clear();
}

}  // namespace lunker
