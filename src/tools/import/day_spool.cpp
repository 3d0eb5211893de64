/*
 * Sound days pass through here in order, as their encoded records laid end to end. Put gathers
 * them in pending_ and Flush moves that buffer to the file once it reaches kPiece. ForEachStored
 * cuts the bytes back into days, and ForEach decodes those for callers that want fields. The file
 * has no index or marks between days, so the layout Put writes and the one ForEachStored reads
 * must change together.
 */
#include "tools/import/day_spool.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "base/system_error.h"

namespace lunker {

namespace {

constexpr std::size_t kPiece = std::size_t{1} << 20;

template <class Image>
void Append(std::vector<std::uint8_t>& bytes, const Image& image) {
  bytes.insert(bytes.end(), image.begin(), image.end());
}

// The count goes out in the machine's own byte order, which is enough for a file that only this
// process reads.
void PutCount(std::vector<std::uint8_t>& bytes, std::uint32_t n) {
  const std::uint8_t* at = reinterpret_cast<const std::uint8_t*>(&n);
  bytes.insert(bytes.end(), at, at + sizeof n);
}

}  // namespace

DaySpool::DaySpool(std::string name) : name_(std::move(name)) {
  const char* directory = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  directory_ = directory && *directory ? directory : "/tmp";
  std::string pattern =
      (std::filesystem::path(directory_) / "lunkerledger-import-XXXXXX").string();
  // mkostemp writes the name it chose over the X's in pattern, so the unlink below removes the
  // real file. From then on the descriptor alone keeps the data alive, and closing it frees the
  // space.
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) {
    throw SystemError(name_, "the checked days cannot be kept (" + directory_ + ": " +
                                 std::strerror(errno) + ")");
  }
  ::unlink(pattern.c_str());
}

DaySpool::~DaySpool() {
  if (fd_ >= 0) ::close(fd_);
}

// A day as its stored records, links left to the commit: the day record,
// how many lines of each kind, and their records.
void DaySpool::Put(const NewDay& day) {
  Append(pending_, Encode(day.day));
  // The counts stand before the records because the reader needs them to know how many of each
  // kind follow.
  PutCount(pending_, static_cast<std::uint32_t>(day.details.size()));
  PutCount(pending_, static_cast<std::uint32_t>(day.remarks.size()));
  for (const DetailRecord& line : day.details) Append(pending_, Encode(line));
  for (const std::string& text : day.remarks)
    Append(pending_, Encode(RemarksRecord{FitText(text, kRemarksTextWidth), 0, 0}));
  // Checked only after a whole day, so a piece can run past kPiece by part of a day.
  if (pending_.size() >= kPiece) Flush();
}

void DaySpool::Flush() {
  for (std::size_t done = 0; done < pending_.size();) {
    const ssize_t put = ::write(fd_, pending_.data() + done, pending_.size() - done);
    if (put < 0 && errno == EINTR) continue;
    // A write that returns 0 sets no errno, so it is reported as a full disk.
    if (put <= 0) {
      throw SystemError(name_, "the checked days cannot be kept (" + directory_ + ": " +
                                   std::strerror(put < 0 ? errno : ENOSPC) + ")");
    }
    // A write may take only part of the bytes; the next round goes on from there.
    done += static_cast<std::size_t>(put);
  }
  // Stays true once set, even when a later call finds nothing pending.
  written_ = written_ || !pending_.empty();
  pending_.clear();
}

// One NewDay serves every round, so take must copy what it wants to keep.
void DaySpool::ForEach(const std::function<void(const NewDay&)>& take) {
  NewDay day;
  ForEachStored([&](const NewDayImages& stored) {
    day.day = DecodeDayRecord(stored.day);
    day.details.resize(stored.details.size());
    for (std::size_t k = 0; k < stored.details.size(); ++k)
      day.details[k] = DecodeDetailRecord(stored.details[k]);
    day.remarks.resize(stored.remarks.size());
    for (std::size_t k = 0; k < stored.remarks.size(); ++k)
      day.remarks[k] = DecodeRemarksRecord(stored.remarks[k]).text;
    take(day);
  });
}

void DaySpool::ForEachStored(const std::function<void(const NewDayImages&)>& take) {
  const auto failed = [this](int error) {
    return SystemError(name_, "the checked days cannot be read back (" + directory_ + ": " +
                                  std::strerror(error) + ")");
  };
  std::vector<std::uint8_t> bytes;
  std::size_t at = 0;
  bool end = false;
  if (written_) {
    Flush();
    if (::lseek(fd_, 0, SEEK_SET) < 0) throw failed(errno);
  } else {
    // Less than a piece never went to the file at all.
    bytes.swap(pending_);
    end = true;
  }
  // Whether n more bytes are there from at on, reading on as needed.
  const auto have = [&](std::size_t n) {
    while (bytes.size() - at < n && !end) {
      // Dropping the bytes already used keeps the buffer to an unread tail plus one piece. With
      // 100 bytes left and 4096 read, it is cut back to 4196.
      bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
      at = 0;
      const std::size_t old = bytes.size();
      bytes.resize(old + kPiece);
      const ssize_t got = ::read(fd_, bytes.data() + old, kPiece);
      // Saved before the resize, which could change errno.
      const int error = errno;
      bytes.resize(old + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
      if (got < 0 && error == EINTR) continue;
      if (got < 0) throw failed(error);
      end = got == 0;
    }
    return bytes.size() - at >= n;
  };
  const auto need = [&](std::size_t n) {
    if (!have(n)) throw failed(EIO);  // a day cut short: the file was changed
  };
  NewDayImages day;
  // Running out here is the normal end, between two days; running out inside a day is an error.
  while (have(1)) {
    need(kDayRecordLength + 8);
    std::copy_n(bytes.data() + at, kDayRecordLength, day.day.begin());
    at += kDayRecordLength;
    std::uint32_t details = 0, remarks = 0;
    // Copied out bytewise, since at need not be aligned for a 32-bit number.
    std::memcpy(&details, bytes.data() + at, 4);
    std::memcpy(&remarks, bytes.data() + at + 4, 4);
    at += 8;
    day.details.resize(details);
    day.remarks.resize(remarks);
    for (DetailImage& line : day.details) {
      need(kDetailRecordLength);
      std::copy_n(bytes.data() + at, kDetailRecordLength, line.begin());
      at += kDetailRecordLength;
    }
    for (RemarksImage& remark : day.remarks) {
      need(kRemarksRecordLength);
      std::copy_n(bytes.data() + at, kRemarksRecordLength, remark.begin());
      at += kRemarksRecordLength;
    }
    take(day);
  }
}

}  // namespace lunker
