/*
 * Turns a day being typed into a run of log records and back, and keeps those bytes in one file
 * that is swapped in whole. EncodeDraft numbers the records from the log's counts; DecodeDraft
 * follows the links to learn how many records to expect, and refuses bytes that would not encode
 * to the same image again. WriteDraft works under a temporary name, so the bytes must be synced
 * before the rename. ReadDraft answers bad content and failed reads alike with an Unreadable state
 * and a reason, while SetDraftAside moves the file to a dated name.
 */
#include "store/draft.h"

#include <errno.h>
#include <time.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <initializer_list>
#include <span>
#include <string_view>

#include "base/system_error.h"
#include "base/text.h"

namespace lunker {

namespace {

// Far more lines than a day can hold; a larger file is no draft of ours.
constexpr std::uint64_t kLargestDraft = std::uint64_t{64} << 20;

template <std::size_t N>
void Append(std::vector<std::uint8_t>& bytes, const std::array<std::uint8_t, N>& image) {
  bytes.insert(bytes.end(), image.begin(), image.end());
}

// What the day entry lets into a text field: codes 32 to 125, and the code
// page 437 letters 128 to 254 typed beyond ASCII.
bool TypedText(std::string_view text) {
  // The cast matters where char is signed: code 130 would otherwise be negative and fail both
  // ranges. An empty text passes.
  return std::all_of(text.begin(), text.end(), [](char c) {
    const auto code = static_cast<unsigned char>(c);
    return (code >= 32 && code <= 125) || (code >= 128 && code <= 254);
  });
}

bool TypedTexts(std::initializer_list<std::string_view> texts) {
  return std::all_of(texts.begin(), texts.end(), TypedText);
}

bool Trend(char c) { return c == '+' || c == '-' || c == ' '; }

// A record can survive decoding and encoding unchanged and still hold characters outside these
// sets, so DecodeDraft asks for this check as well as the byte comparison.
bool SoundDay(const DayRecord& day) {
  const bool dateChars = std::all_of(day.date.begin(), day.date.end(), [](char c) {
    return c == ' ' || std::isdigit(static_cast<unsigned char>(c));
  });
  return dateChars && Trend(day.baroTrend) && Trend(day.levelTrend) &&
         TypedTexts({day.location, day.sky, day.windDirection, day.windVelocity, day.waterTemp,
                     day.waterColor, day.majorHi, day.majorLo, day.minorHi, day.minorLo, day.moon,
                     day.comment});
}

bool SoundDetail(const DetailRecord& line) {
  return TypedTexts({line.area, line.species, line.fishSize, line.method, line.tackle, line.lure,
                     line.lureColor, line.lureSize});
}

// Cuts records off the front of the draft's bytes, each checked whole.
class DraftCursor {
 public:
  explicit DraftCursor(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

  template <std::size_t N>
  bool Take(std::array<std::uint8_t, N>& image) {
    // offset_ never passes the size, so the subtraction cannot wrap. A record that does not fit
    // leaves both the cursor and image untouched.
    if (bytes_.size() - offset_ < N) return false;
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset_), N, image.begin());
    offset_ += N;
    return true;
  }
  bool AtEnd() const { return offset_ == bytes_.size(); }

 private:
  // Held by reference: the bytes must outlive the cursor.
  const std::vector<std::uint8_t>& bytes_;
  std::size_t offset_ = 0;
};

// Starts from a fresh reading, so nothing decoded before the failure reaches the caller.
DraftReading Unreadable(std::string reason) {
  DraftReading reading;
  reading.state = DraftReading::State::Unreadable;
  reading.reason = std::move(reason);
  return reading;
}

// A name for the draft set aside that no file holds yet.
std::string AsideName(FileSystem& fs, std::time_t when) {
  struct tm local {};
  char stamp[32] = "";
  // If the local time cannot be had, stamp stays empty and the name ends in the dot.
  if (localtime_r(&when, &local)) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = std::string(kDraftFileName) + "." + stamp;
  std::string name = base;
  // Each file found is closed again at once; only its existence counts. With the base name and its
  // "-2" taken, the result ends in "-3".
  for (int k = 2; fs.OpenExisting(name, false); ++k) name = base + "-" + std::to_string(k);
  return name;
}

}  // namespace

std::vector<std::uint8_t> EncodeDraft(const NewDay& typed, const DraftCounts& counts) {
  const std::int32_t d = counts.days + 1;
  // Link 0 means no chain. With 10 details in the log, three lines get the numbers 11, 12 and 13,
  // and their links read 12, 13, 0.
  const std::int32_t firstDetail = typed.details.empty() ? 0 : counts.details + 1;
  const std::int32_t firstRemark = typed.remarks.empty() ? 0 : counts.remarks + 1;
  DayRecord day = typed.day;
  day.firstDetail = firstDetail;
  day.firstRemark = firstRemark;

  std::vector<std::uint8_t> bytes;
  bytes.reserve(kDayRecordLength + typed.details.size() * kDetailRecordLength +
                typed.remarks.size() * kRemarksRecordLength);
  Append(bytes, Encode(day));
  for (std::size_t k = 0; k < typed.details.size(); ++k) {
    DetailRecord line = typed.details[k];
    const auto n = static_cast<std::int32_t>(firstDetail + static_cast<std::int32_t>(k));
    line.dayRecord = d;
    line.nextDetail = k + 1 < typed.details.size() ? n + 1 : 0;
    Append(bytes, Encode(line));
  }
  for (std::size_t k = 0; k < typed.remarks.size(); ++k) {
    const auto n = static_cast<std::int32_t>(firstRemark + static_cast<std::int32_t>(k));
    // Fitted to the field's width first, since the typed text comes straight from the caller.
    const RemarksRecord line{FitText(typed.remarks[k], kRemarksTextWidth), d,
                             k + 1 < typed.remarks.size() ? n + 1 : 0};
    Append(bytes, Encode(line));
  }
  return bytes;
}

DraftReading DecodeDraft(const std::vector<std::uint8_t>& bytes, const DraftCounts& counts) {
  DraftCursor cursor(bytes);
  DayImage dayImage{};
  if (!cursor.Take(dayImage)) return Unreadable("cut short");
  DraftReading reading;
  reading.state = DraftReading::State::Whole;
  DayRecord& day = reading.day.day;
  day = DecodeDayRecord(dayImage);
  // Anything the day entry would not have written, reserved bytes included.
  if (Encode(day) != dayImage || !SoundDay(day)) return Unreadable("its day record is damaged");
  // The links are kept in the reading before the day's own are cleared, because the loops below
  // start from them.
  reading.firstDetail = day.firstDetail;
  reading.firstRemark = day.firstRemark;
  day.firstDetail = day.firstRemark = 0;

  std::int32_t& d = reading.dayRecord;
  // Every line names the same day, and that day is this log's next.
  const auto owner = [&d](std::int32_t named) {
    // The first line seen sets d and later ones must match it. A first line naming 0 leaves d at 0
    // and is refused by the lower bound.
    if (d == 0) d = named;
    return named == d && named >= 1;
  };
  // One is taken from the link rather than added to the count, which could overflow at the largest
  // count. With 10 details in the log, 11 passes and 12 does not; 0, for no lines, passes too.
  if (reading.firstDetail < 0 || reading.firstDetail - 1 > counts.details ||
      reading.firstRemark < 0 || reading.firstRemark - 1 > counts.remarks) {
    return Unreadable("it was not written for this log");
  }
  // Wide enough that no number past the last a link can hold wraps round.
  for (std::int64_t n = reading.firstDetail; n != 0; ++n) {
    // Each pass uses up a whole record or returns, so the length of the bytes bounds the loop
    // whatever the links say.
    DetailImage image{};
    if (!cursor.Take(image)) return Unreadable("cut short");
    DetailRecord line = DecodeDetailRecord(image);
    if (Encode(line) != image || !SoundDetail(line) || !owner(line.dayRecord) ||
        (line.nextDetail != 0 && line.nextDetail != n + 1)) {
      return Unreadable("a catch line is damaged");
    }
    const bool last = line.nextDetail == 0;
    // Cleared only after the checks and after last is taken, so that the day comes back as typed,
    // without numbers from the log.
    line.dayRecord = line.nextDetail = 0;
    reading.day.details.push_back(std::move(line));
    if (last) break;
  }
  // Shares d with the loop above: a remarks line must name the same day as the catch lines.
  for (std::int64_t n = reading.firstRemark; n != 0; ++n) {
    RemarksImage image{};
    if (!cursor.Take(image)) return Unreadable("cut short");
    const RemarksRecord line = DecodeRemarksRecord(image);
    if (Encode(line) != image || !TypedText(line.text) || !owner(line.dayRecord) ||
        (line.nextRemark != 0 && line.nextRemark != n + 1)) {
      return Unreadable("a remarks line is damaged");
    }
    reading.day.remarks.push_back(line.text);
    if (line.nextRemark == 0) break;
  }
  if (!cursor.AtEnd()) return Unreadable("it is damaged: bytes after its last record");
  // Checked once the lines have supplied d. Without lines d is still 0 and this passes. A number
  // below the next free one also passes, as when the log has grown since the draft was written.
  if (d - 1 > counts.days) return Unreadable("it was not written for this log");
  return reading;
}

void WriteDraft(FileSystem& fs, const std::vector<std::uint8_t>& bytes) {
  std::unique_ptr<File> file;
  try {
    file = fs.Create(kDraftNewName);
  } catch (const SystemError& error) {
    // Only a leftover of the same name is cleared away; other failures go to the caller.
    if (error.error() != EEXIST) throw;
    // Left by a write cut off (a kill, a power cut): never the draft itself.
    fs.Remove(kDraftNewName);
    file = fs.Create(kDraftNewName);
  }
  try {
    file->WriteAt(0, bytes);
    file->Sync();
    // Closed before the rename, so the file gets its final name with no descriptor open on it
    // here.
    file.reset();
    // Durable on return: the directory is synced with the new name in it.
    fs.Rename(kDraftNewName, kDraftFileName);
  } catch (const SystemError&) {
    // Tidies up the temporary file, then passes on the first error. The result of Remove is
    // ignored so that it cannot hide that error.
    file.reset();
    fs.Remove(kDraftNewName);
    throw;
  }
}

DraftReading ReadDraft(FileSystem& fs, const DraftCounts& counts) {
  try {
    std::unique_ptr<File> file = fs.OpenExisting(kDraftFileName, false);
    if (!file) return {};
    const std::uint64_t size = file->Size();
    // Checked before the buffer is allocated, so an absurd size costs no memory.
    if (size > kLargestDraft) return Unreadable("it is far too large for a day");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // Fewer bytes than Size reported means the file shrank in between.
    if (file->ReadAt(0, bytes) != bytes.size()) return Unreadable("cut short");
    return DecodeDraft(bytes, counts);
  } catch (const SystemError& error) {
    return Unreadable(error.what());
  }
}

bool RemoveDraft(FileSystem& fs) { return fs.Remove(kDraftFileName); }

std::string SetDraftAside(FileSystem& fs) {
  std::time_t when = std::time(nullptr);
  try {
    // Opened for reading only, and closed again before the rename below. A missing file or an
    // unknown time leaves the current time in place.
    if (auto file = fs.OpenExisting(kDraftFileName, false)) {
      if (auto written = file->ModifiedTime()) when = *written;
    }
  } catch (const SystemError&) {
    // Unreadable as it is: named by the time it is set aside instead.
  }
  const std::string name = AsideName(fs, when);
  fs.Rename(kDraftFileName, name);
  return name;
}

}  // namespace lunker
