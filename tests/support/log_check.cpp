/*
 * Reads a log's files straight from disk, decodes their whole records and lists every
 * contradiction it meets between them. The index is checked first, and the days it validly names
 * are then the starting points for walking the detail and remarks chains. Problems come out as
 * text lines that begin with the record concerned, so results can be compared by place. The
 * program's own checker can be run on the same directory for such a comparison.
 */
#include "support/log_check.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <string_view>

#include "store/file_io.h"
#include "store/log_files.h"
#include "store/records.h"
#include "tools/check/check.h"

namespace lunker {

namespace {

// A file that cannot be opened reads as empty, so a missing file counts as one with no records.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whole records of one file, decoded.
template <std::size_t Length, class Record, class Decoder>
std::vector<Record> Records(const std::filesystem::path& path, Decoder decode) {
  const std::vector<std::uint8_t> bytes = ReadBytes(path);
  std::vector<Record> records;
  // The bound drops a partial record at the end. Record n lands at position n - 1 of the result.
  for (std::size_t at = 0; at + Length <= bytes.size(); at += Length) {
    records.push_back(decode(std::span<const std::uint8_t, Length>(bytes.data() + at, Length)));
  }
  return records;
}

std::string Place(const char* file, std::int64_t n) {
  return std::string(file) + " " + std::to_string(n);
}

// The key a day's own fields give, as the index would hold it.
IndexKey DayKey(const DayRecord& day) {
  IndexEntry entry;
  entry.location = day.location;
  // The date is MMDDYY, so "061589" gives year "89" and month "06"; the day of the month takes no
  // part in the key.
  entry.year = day.date.substr(4, 2);
  entry.month = day.date.substr(0, 2);
  return KeyFromFileEntry(entry);
}

// Walks one chain of a day, reporting each way it goes wrong; marks every
// record it reaches in owner (record number -> the first day that reached it).
template <class Record, class Next>
void WalkChain(const char* dayFile, std::int32_t d, const char* file, const char* what,
               std::int32_t first, const std::vector<Record>& records, Next next,
               std::map<std::int32_t, std::int32_t>& owner, std::vector<std::string>& problems) {
  // Each pass either stops or marks a new link as seen, so the walk ends after at most count
  // records even on a damaged chain. The seen map covers this one chain, while owner is shared by
  // all the days walked for the same file.
  const auto count = static_cast<std::int32_t>(records.size());
  std::map<std::int32_t, bool> seen;
  for (std::int32_t link = first; link != 0;) {
    // This test must precede the lookup below, which uses link - 1 as a position.
    if (link < 1 || link > count) {
      problems.push_back(Place(dayFile, d) + ": " + what + " chain leaves " + file + " at link " +
                         std::to_string(link));
      return;
    }
    // Checked before owner is consulted, so a chain that loops is reported once as a cycle and not
    // also as reached twice from its own day.
    if (seen[link]) {
      problems.push_back(Place(dayFile, d) + ": " + what + " chain runs in a cycle at " +
                         std::to_string(link));
      return;
    }
    seen[link] = true;
    const Record& record = records[static_cast<std::size_t>(link - 1)];
    // A wrong owner does not end the walk, as the link itself can still be followed. A chain
    // running into another day's records may therefore give two problems per record: one here and
    // one for being reached twice.
    if (record.dayRecord != d) {
      problems.push_back(Place(file, link) + ": on the " + what + " chain of day " +
                         std::to_string(d) + " but belongs to day " +
                         std::to_string(record.dayRecord));
    }
    // A failed emplace leaves the first day in place, so later reports keep naming the same day.
    const auto [it, fresh] = owner.emplace(link, d);
    if (!fresh) {
      problems.push_back(Place(file, link) + ": reached from day " + std::to_string(it->second) +
                         " and day " + std::to_string(d));
    }
    link = next(record);
  }
}

}  // namespace

std::vector<std::string> LogProblems(const std::filesystem::path& dir) {
  const auto days = Records<kDayRecordLength, DayRecord>(dir / kDayFileName, DecodeDayRecord);
  const auto details =
      Records<kDetailRecordLength, DetailRecord>(dir / kDetailFileName, DecodeDetailRecord);
  const auto remarks =
      Records<kRemarksRecordLength, RemarksRecord>(dir / kRemarksFileName, DecodeRemarksRecord);
  const auto entries =
      Records<kIndexEntryLength, IndexEntry>(dir / kIndexFileName, DecodeIndexEntry);

  std::vector<std::string> problems;
  const auto dayCount = static_cast<std::int32_t>(days.size());
  // Maps each validly named day to the first entry that names it. Entries rejected below never get
  // in, which makes its keys safe positions for the chain walks.
  std::map<std::int32_t, std::int32_t> entryOfDay;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto n = static_cast<std::int32_t>(i + 1);
    const std::int32_t d = entries[i].dayRecord;
    if (d < 1 || d > dayCount) {
      problems.push_back(Place(kIndexFileName, n) + ": names day " + std::to_string(d) +
                         " outside the day file");
      continue;
    }
    // Only the first entry for a day has its key compared; a repeated one is reported as a
    // duplicate and nothing more.
    const auto [it, fresh] = entryOfDay.emplace(d, n);
    if (!fresh) {
      problems.push_back(Place(kIndexFileName, n) + ": names day " + std::to_string(d) +
                         ", already named by entry " + std::to_string(it->second));
      continue;
    }
    if (KeyFromFileEntry(entries[i]) != DayKey(days[static_cast<std::size_t>(d - 1)])) {
      problems.push_back(Place(kIndexFileName, n) + ": key \"" +
                         KeyFromFileEntry(entries[i]).Text() + "\" differs from day " +
                         std::to_string(d) + "'s \"" +
                         DayKey(days[static_cast<std::size_t>(d - 1)]).Text() + "\"");
    }
  }

  // Only days the index reaches can be shown, so only their chains must hold.
  std::map<std::int32_t, std::int32_t> detailOwner, remarkOwner;
  // The map yields days in ascending order, so where two chains share a record it is the
  // higher-numbered day whose walk reports it.
  for (const auto& [d, n] : entryOfDay) {
    const DayRecord& day = days[static_cast<std::size_t>(d - 1)];
    WalkChain(
        kDayFileName, d, kDetailFileName, "detail", day.firstDetail, details,
        [](const DetailRecord& r) { return r.nextDetail; }, detailOwner, problems);
    WalkChain(
        kDayFileName, d, kRemarksFileName, "remarks", day.firstRemark, remarks,
        [](const RemarksRecord& r) { return r.nextRemark; }, remarkOwner, problems);
  }
  return problems;
}

std::string ProblemPlace(const std::string& problem) {
  // Cuts at the first colon; a text without one comes back whole.
  return problem.substr(0, problem.find(':'));
}

std::vector<std::string> CheckToolProblems(const std::filesystem::path& dir) {
  // Declared before the reader, so it is destroyed after it.
  PosixFileSystem fs(dir.string());
  LogFiles reader = LogFiles::OpenExisting(fs, LogAccess::ReadOnly);
  return CheckLog(reader).problems;
}

}  // namespace lunker
