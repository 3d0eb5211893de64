#pragma once
// The draft of a day being typed, LUNKLDG.DFT beside the four log files, so
// that a dropped connection, a kill or a power cut loses no finished field.
//
// It holds the day in the log's own record layouts: one day record, then its
// detail records, then its remarks records, each whole, with every link and
// record number as storing the day at that moment would write them. The links
// tell a reader how many records follow (the detail chain runs from
// firstDetail, each to its number + 1, the last 0; the remarks the same), and
// the numbers, which never lie beyond the log's next free ones, that it was
// written against this log. A draft is replaced whole or not at all.

#include <cstdint>
#include <string>
#include <vector>

#include "store/file_io.h"
#include "store/log_files.h"

namespace lunker {

inline constexpr const char* kDraftFileName = "LUNKLDG.DFT";
// The next draft is written and synced under this name, then renamed over the last.
inline constexpr const char* kDraftNewName = "LUNKLDG.DFT.new";

// The log's counts a draft's numbers are given from: the day goes at days + 1.
struct DraftCounts {
  std::int32_t days = 0, details = 0, remarks = 0;
};

// The draft's bytes for typed at the log's next free numbers.
std::vector<std::uint8_t> EncodeDraft(const NewDay& typed, const DraftCounts& counts);

struct DraftReading {
  enum class State { Absent, Whole, Unreadable };
  State state = State::Absent;
  NewDay day;  // Whole: the day as typed, links cleared
  // Whole: the numbers it was drafted at; dayRecord is 0 for a day without
  // lines, whose day record names no number of its own.
  std::int32_t dayRecord = 0, firstDetail = 0, firstRemark = 0;
  std::string reason;  // Unreadable: why, in a few words
};

// Reads bytes as a draft written against a log of counts: whole, or unreadable
// (cut short, damaged, or numbered beyond this log) with the reason.
DraftReading DecodeDraft(const std::vector<std::uint8_t>& bytes, const DraftCounts& counts);

// Replaces the draft whole: a new file (never through a link, O_EXCL) written,
// synced, renamed over the old one, the directory synced. A failure throws
// SystemError and leaves the old draft as it was.
void WriteDraft(FileSystem& fs, const std::vector<std::uint8_t>& bytes);

// The draft's bytes; an empty reading (Absent) when there is none.
DraftReading ReadDraft(FileSystem& fs, const DraftCounts& counts);

// Removes the draft; false when there was none or it could not be removed.
bool RemoveDraft(FileSystem& fs);

// Renames the draft aside to "LUNKLDG.DFT.<YYYYMMDD-HHMMSS>" (the time it was
// last written, else now), never over another file, and returns the new name.
std::string SetDraftAside(FileSystem& fs);

}  // namespace lunker
