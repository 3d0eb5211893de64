/*
 * Looks for damage in a log and repairs it. CheckLog goes through partial records at the file
 * ends, index entries against the day file, and the detail and remarks chains, gathering problems
 * and notes in a CheckResult. RepairLog works from that result, which must describe the log as it
 * now stands: it plans link changes in memory, writes the records that changed, cuts partial
 * records, then rebuilds the index or completes an interrupted store. Records are numbered from 1,
 * and a link of 0 points to none. DraftNote reports apart from this on a day typed but not stored.
 */
#include "tools/check/check.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "base/system_error.h"
#include "base/text.h"
#include "store/draft.h"
#include "store/log_files.h"
#include "store/records.h"

namespace lunker {

namespace {

std::string Quoted(std::string_view stored) { return "\"" + TrimmedUtf8(stored) + "\""; }

const char* RecordWord(LogPart part) {
  return part == LogPart::Detail ? "detail record " : "remarks record ";
}
const char* LinkWord(LogPart part) { return part == LogPart::Detail ? "detail" : "remarks"; }
const char* FileWord(LogPart part) {
  return part == LogPart::Detail ? "the detail file" : "the remarks file";
}

std::int32_t FirstLink(const DayRecord& day, LogPart part) {
  return part == LogPart::Detail ? day.firstDetail : day.firstRemark;
}

// The day a chain record names as its own, which need not be a day whose chain reaches it. None
// when the record cannot be read.
std::optional<std::int32_t> BackLink(LogFiles& log, LogPart part, std::int32_t n) {
  if (part == LogPart::Detail) {
    if (auto record = log.ReadDetail(n)) return record->dayRecord;
  } else if (auto record = log.ReadRemark(n)) {
    return record->dayRecord;
  }
  return std::nullopt;
}

std::string JoinNumbers(const std::vector<std::int32_t>& numbers) {
  std::string text;
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    // 3, 7 and 9 come out as "3, 7 and 9", two numbers get just the "and", and a single one stands
    // alone.
    if (k > 0) text += k + 1 == numbers.size() ? " and " : ", ";
    text += std::to_string(numbers[k]);
  }
  return text;
}

// Every day's chain in one chain file, walked once, and who reaches what.
struct ChainMap {
  LogPart part;
  std::vector<ChainWalk> walks;                     // walks[d - 1] is day d's
  std::vector<std::vector<std::int32_t>> reachers;  // per record, the days in day order

  ChainMap(LogFiles& log, LogPart chainPart) : part(chainPart) {
    // One slot more than there are records, so record r sits at index r and slot 0 stays empty.
    reachers.resize(static_cast<std::size_t>(log.Count(part)) + 1);
    // Days are walked in ascending order, so each list in reachers is sorted and its front is the
    // lowest day. Owner needs that for its fallback.
    for (std::int32_t d = 1; d <= log.Count(LogPart::Day); ++d) {
      walks.push_back(log.Walk(part, FirstLink(*log.ReadDay(d), part)));
      for (std::int32_t r : walks.back().records) {
        reachers[static_cast<std::size_t>(r)].push_back(d);
      }
    }
  }

  // The one day that keeps a record more than one day reaches: the day it
  // names itself when that day reaches it, else the first one.
  std::int32_t Owner(LogFiles& log, std::int32_t r) const {
    // A record reached from days 2 and 4 belongs to 4 if it names 4, but to 2 if it names 9. The 0
    // for a record no day reaches matches no day.
    const auto& days = reachers[static_cast<std::size_t>(r)];
    if (days.empty()) return 0;
    auto named = BackLink(log, part, r);
    if (named && std::find(days.begin(), days.end(), *named) != days.end()) return *named;
    return days.front();
  }
};

void CheckPartialRecords(LogFiles& log, CheckResult& result) {
  for (LogPart part : kLogParts) {
    const std::uint64_t trailing = log.TrailingBytes(part);
    if (trailing == 0) continue;
    // Count leaves the partial record out, so its number is Count + 1: two whole remarks records
    // with 34 bytes after them read "record 3 is partial (34 of 83 bytes)". The sum is made in 64
    // bits so that the largest count cannot overflow.
    result.problems.push_back(std::string(FileNameOf(part)) + ": record " +
                              std::to_string(static_cast<std::int64_t>(log.Count(part)) + 1) +
                              " is partial (" + std::to_string(trailing) + " of " +
                              std::to_string(RecordLengthOf(part)) + " bytes)");
  }
}

void CheckIndex(LogFiles& log, CheckResult& result) {
  // Partial-record problems may be in the list already. Comparing with this size at the end shows
  // whether the index check itself added any, and only those set indexDamaged and lead to a
  // rebuild; its notes do not.
  const std::size_t before = result.problems.size();
  const std::int32_t days = log.Count(LogPart::Day);
  // entriesOf[d] lists the entries that name day d, with slot 0 unused, so missing and double
  // entries both show in its size.
  std::vector<std::vector<std::int32_t>> entriesOf(static_cast<std::size_t>(days) + 1);
  for (std::int32_t i = 1; i <= log.Count(LogPart::Index); ++i) {
    const IndexEntry entry = *log.ReadIndexEntry(i);
    const std::int32_t d = entry.dayRecord;
    const std::string where = "index entry " + std::to_string(i) + ": ";
    // This must come before the two uses of d below: a number outside the day file would index
    // past entriesOf and leave ReadDay without a record to give.
    if (!log.Holds(LogPart::Day, d)) {
      result.problems.push_back(where + "names day " + std::to_string(d) +
                                ", outside the day file (" + std::to_string(days) + " days)");
      continue;
    }
    entriesOf[static_cast<std::size_t>(d)].push_back(i);
    // Made by the same function RepairIndex writes with, so the check and the rebuild agree on
    // what a right entry is.
    const IndexEntry expected = IndexEntryOf(*log.ReadDay(d), d);
    // Compared as keys, so a month stored with a leading blank matches its "0" form.
    const std::string have = KeyFromFileEntry(entry).Text();
    const std::string want = KeyFromFileEntry(expected).Text();
    // These three parts cover the 29-byte key without a gap: location at 0, year at 25, month at
    // 27. Comparing them one by one lets the message name the part that differs.
    const struct {
      const char* name;
      std::size_t at, width;
    } parts[] = {{"location", 0, kLocationWidth},
                 {"year", kLocationWidth, kYearWidth},
                 {"month", kLocationWidth + kYearWidth, kMonthWidth}};
    std::string differences;
    for (const auto& p : parts) {
      if (have.compare(p.at, p.width, want, p.at, p.width) == 0) continue;
      if (!differences.empty()) differences += ", ";
      differences += std::string(p.name) + " " + Quoted(have.substr(p.at, p.width)) +
                     " differs from day " + std::to_string(d) + "'s " +
                     Quoted(want.substr(p.at, p.width));
    }
    if (!differences.empty()) result.problems.push_back(where + differences);
  }
  // A stop between a day's sync and its index entry's is no damage: the next
  // start of the program writes the entry, and a repair does the same.
  result.interruptedDay = log.InterruptedStoreDay();
  for (std::int32_t d = 1; d <= days; ++d) {
    const auto& entries = entriesOf[static_cast<std::size_t>(d)];
    const std::string where = "day " + std::to_string(d) + ": ";
    // From the interrupted day on, days get a note instead of a problem, so they do not mark the
    // index as damaged. With 10 days and interruptedDay 9, days 9 and 10 are noted, while day 8
    // without an entry is still a problem.
    if (result.interruptedDay != 0 && d >= result.interruptedDay) {
      result.notes.push_back(where +
                             "stored whole but not yet indexed (a store cut short); the next "
                             "start of the program completes it");
    } else if (entries.empty() && d > kMaxDays) {
      // Told apart from the plain case below because a rebuild stops at kMaxDays and gives such a
      // day no entry either.
      result.problems.push_back(where + "no index entry (the index names days up to " +
                                std::to_string(kMaxDays) + " only)");
    } else if (entries.empty()) {
      result.problems.push_back(where + "no index entry");
    } else if (entries.size() > 1) {
      result.problems.push_back(where + std::to_string(entries.size()) + " index entries (" +
                                JoinNumbers(entries) + ")");
    }
  }
  if (result.problems.size() > before) result.indexDamaged = true;
}

void CheckChains(LogFiles& log, LogPart part, CheckResult& result) {
  const ChainMap map(log, part);
  for (std::size_t k = 0; k < map.walks.size(); ++k) {
    const ChainWalk& walk = map.walks[k];
    if (walk.end == ChainEnd::Last) continue;
    const std::string day = std::to_string(k + 1);
    const std::string link = std::to_string(walk.badLink);
    // badFrom 0 means the bad link is the day's own first link; otherwise it is the record that
    // holds it. A chain of day 12 broken in detail record 40 thus reads "detail record 40: next
    // link 900 is outside the detail file", with "in day 12's chain" added at the end. For a first
    // link the day already stands at the front.
    std::string line =
        walk.badFrom == 0 ? "day " + day + ": first " + LinkWord(part) + " link " + link
                          : RecordWord(part) + std::to_string(walk.badFrom) + ": next link " + link;
    if (walk.end == ChainEnd::Outside) {
      line += " is outside " + std::string(FileWord(part)) + " (" +
              std::to_string(log.Count(part)) + " records)";
    } else {
      line += " leads back into the chain (a cycle)";
    }
    if (walk.badFrom != 0) line += ", in day " + day + "'s chain";
    result.problems.push_back(line);
  }

  // Counted for a single note, not listed as problems. The repair walks chains only, so it leaves
  // these records alone.
  std::int64_t unreached = 0;
  for (std::int32_t r = 1; r <= log.Count(part); ++r) {
    const auto& days = map.reachers[static_cast<std::size_t>(r)];
    if (days.empty()) {
      ++unreached;
      continue;
    }
    const std::string where = RecordWord(part) + std::to_string(r) + ": ";
    if (days.size() > 1) {
      result.problems.push_back(where + "reached from days " + JoinNumbers(days));
    }
    // A record that cannot be read counts as naming day 0, which is in no list, and so is
    // reported. A shared record that names one of its days gets just the line above; one that
    // names some other day gets both.
    const std::int32_t named = BackLink(log, part, r).value_or(0);
    if (std::find(days.begin(), days.end(), named) == days.end()) {
      result.problems.push_back(where + "reached from day " + std::to_string(days.front()) +
                                " but names day " + std::to_string(named));
    }
  }
  if (unreached > 0) {
    result.notes.push_back(std::to_string(unreached) + " " + LinkWord(part) + " record" +
                           (unreached == 1 ? " is" : "s are") +
                           " reached by no chain (dead space, left as it is)");
  }
}

}  // namespace

std::string CheckResult::Summary(const LogFiles& log) const {
  if (!sound()) {
    return std::to_string(problems.size()) + (problems.size() == 1 ? " problem" : " problems") +
           " found";
  }
  return "sound: " + std::to_string(log.Count(LogPart::Day)) + " days, " +
         std::to_string(log.Count(LogPart::Detail)) + " detail records, " +
         std::to_string(log.Count(LogPart::Remarks)) + " remarks records, " +
         std::to_string(log.Count(LogPart::Index)) + " index entries";
}

std::optional<std::string> DraftNote(FileSystem& fs, const LogFiles& log) {
  const DraftReading draft = ReadDraft(fs, {log.dayCount(), log.detailCount(), log.remarksCount()});
  switch (draft.state) {
    case DraftReading::State::Absent:
      return std::nullopt;
    case DraftReading::State::Whole:
      return std::string(kDraftFileName) +
             ": a day typed but not stored; the program offers it at its next start";
    // Leaves the switch for the return below it. Without a default label, a compiler can warn when
    // a new state is not handled here.
    case DraftReading::State::Unreadable:
      break;
  }
  // The program never offers such a draft; it renames it aside.
  return std::string(kDraftFileName) + ": a day typed but not stored that cannot be read whole (" +
         draft.reason + "); the program sets it aside at its next start";
}

// The order shapes only the order of the report: each check reads the log for itself, and
// CheckIndex allows for problems already listed.
CheckResult CheckLog(LogFiles& log) {
  CheckResult result;
  CheckPartialRecords(log, result);
  CheckIndex(log, result);
  CheckChains(log, LogPart::Detail, result);
  CheckChains(log, LogPart::Remarks, result);
  return result;
}

namespace {

// Rewrites of records, gathered first so that each record is written once.
struct ChainRepair {
  // Keyed by record number and filled at the first use, so several changes to one record meet in
  // the same copy. A std::map keeps its elements in place while others are added, so the
  // references and pointers handed out by DayAt and LinksAt stay valid.
  std::map<std::int32_t, DayRecord> days;
  std::map<std::int32_t, DetailRecord> details;
  std::map<std::int32_t, RemarksRecord> remarks;
  std::vector<std::string> actions;

  DayRecord& DayAt(LogFiles& log, std::int32_t d) {
    auto it = days.find(d);
    if (it == days.end()) it = days.emplace(d, *log.ReadDay(d)).first;
    return it->second;
  }
  // The link and back link of record r of a chain file.
  std::pair<std::int32_t*, std::int32_t*> LinksAt(LogFiles& log, LogPart part, std::int32_t r) {
    // The pair holds the next link first and the back link second. Both point into the gathered
    // copy, so a change made through them reaches the file only when WriteChanged runs.
    if (part == LogPart::Detail) {
      auto it = details.find(r);
      if (it == details.end()) it = details.emplace(r, *log.ReadDetail(r)).first;
      return {&it->second.nextDetail, &it->second.dayRecord};
    }
    auto it = remarks.find(r);
    if (it == remarks.end()) it = remarks.emplace(r, *log.ReadRemark(r)).first;
    return {&it->second.nextRemark, &it->second.dayRecord};
  }

  // Ends day d's chain after record from, or empties it when from is 0. Only the link is cleared;
  // the records behind it stay in the file, reached by no chain unless another day keeps them.
  void Cut(LogFiles& log, LogPart part, std::int32_t d, std::int32_t from) {
    if (from == 0) {
      DayRecord& day = DayAt(log, d);
      (part == LogPart::Detail ? day.firstDetail : day.firstRemark) = 0;
      actions.push_back("day " + std::to_string(d) + ": first " + LinkWord(part) + " link cleared");
    } else {
      *LinksAt(log, part, from).first = 0;
      actions.push_back(RecordWord(part) + std::to_string(from) + ": next link cleared");
    }
  }

  // Say day 1 reaches records 3, 5, 6 and day 2 reaches 5, 6, where 3 names day 1 and the others
  // name day 2. Day 1 keeps only 3, whose next link is cleared, and day 2 keeps both of its
  // records. Owner reads the stored log and not the planned changes, so the order in which days
  // are handled does not alter who keeps what.
  void Plan(LogFiles& log, LogPart part) {
    const ChainMap map(log, part);
    for (std::size_t k = 0; k < map.walks.size(); ++k) {
      const auto d = static_cast<std::int32_t>(k + 1);
      const ChainWalk& walk = map.walks[k];
      // A day keeps its chain up to the first record another day keeps.
      std::size_t kept = 0;
      while (kept < walk.records.size() && map.Owner(log, walk.records[kept]) == d) ++kept;
      // A bad link lies at the end of the walk, so a cut at another day's record already takes it
      // out of this chain. That is why the two cases exclude each other.
      if (kept < walk.records.size()) {
        Cut(log, part, d, kept == 0 ? 0 : walk.records[kept - 1]);
      } else if (walk.end != ChainEnd::Last) {
        Cut(log, part, d, walk.badFrom);
      }
      // Only kept records get this day as their back link. One beyond the cut must not be touched
      // here, or it would name a day that no longer reaches it.
      for (std::size_t j = 0; j < kept; ++j) {
        const std::int32_t r = walk.records[j];
        std::int32_t* back = LinksAt(log, part, r).second;
        if (*back == d) continue;
        actions.push_back(RecordWord(part) + std::to_string(r) + ": day " + std::to_string(*back) +
                          " changed to " + std::to_string(d) + ", the day that reaches it");
        *back = d;
      }
    }
  }

  // Only records that change are written; the others were read for nothing.
  template <class Record>
  static void WriteChanged(LogFiles& log, LogPart part,
                           const std::map<std::int32_t, Record>& records,
                           Record (*read)(LogFiles&, std::int32_t)) {
    // Both sides go through Encode, which writes reserved bytes as zero, so a difference in those
    // bytes alone does not cause a write. A record written for another reason gets them zeroed.
    for (const auto& [n, record] : records) {
      const auto image = Encode(record);
      if (image == Encode(read(log, n))) continue;
      log.RewriteRecord(part, n, image);
    }
  }
};

void RepairIndex(FileSystem& fs, LogFiles& log, std::vector<std::string>& actions) {
  // Byte for byte, a partial record at its end included.
  std::vector<std::uint8_t> oldBytes = log.Bytes(LogPart::Index);

  std::vector<std::uint8_t> fresh;
  // Days past kMaxDays are left out, as their number does not fit an entry's 16 bits. Entries
  // follow day order, so entry i names day i.
  const std::int32_t days = std::min(log.Count(LogPart::Day), kMaxDays);
  fresh.reserve(static_cast<std::size_t>(days) * kIndexEntryLength);
  for (std::int32_t d = 1; d <= days; ++d) {
    const IndexImage image = Encode(IndexEntryOf(*log.ReadDay(d), d));
    fresh.insert(fresh.end(), image.begin(), image.end());
  }

  // The new index is complete in memory before the file is replaced, so a failure while reading
  // days leaves the old index in place.
  ReplaceIndexFile(fs, oldBytes, fresh);
  actions.push_back(std::string(kIndexFileName) + ": written anew from the day file, " +
                    std::to_string(days) + " entries; the old one kept as " + kIndexBackupName);
}

}  // namespace

std::vector<std::string> RepairLog(FileSystem& fs, LogFiles& log, const CheckResult& check) {
  // An interrupted store is recorded as a note and not as a problem, so it has to be asked for
  // besides sound().
  if (check.sound() && check.interruptedDay == 0) return {};
  // Both plans are made before anything is written, since each reads its chains from the files.
  // They share one ChainRepair, so a day that loses both its first links is rewritten once.
  ChainRepair chains;
  chains.Plan(log, LogPart::Detail);
  chains.Plan(log, LogPart::Remarks);
  // The record type is spelled out because a lambda converts to the function pointer parameter but
  // cannot have Record deduced from it.
  ChainRepair::WriteChanged<DayRecord>(log, LogPart::Day, chains.days,
                                       [](LogFiles& l, std::int32_t n) { return *l.ReadDay(n); });
  ChainRepair::WriteChanged<DetailRecord>(
      log, LogPart::Detail, chains.details,
      [](LogFiles& l, std::int32_t n) { return *l.ReadDetail(n); });
  ChainRepair::WriteChanged<RemarksRecord>(
      log, LogPart::Remarks, chains.remarks,
      [](LogFiles& l, std::int32_t n) { return *l.ReadRemark(n); });
  std::vector<std::string> actions = std::move(chains.actions);

  // Comes before the index is completed below: entries are appended there and have to start where
  // the last whole record ends.
  for (LogPart part : kLogParts) {
    // A rebuilt index has no partial record; the old bytes go to the backup whole.
    if (log.TrailingBytes(part) == 0 || (part == LogPart::Index && check.indexDamaged)) continue;
    log.CutPartialRecord(part);
    actions.push_back(std::string(FileNameOf(part)) + ": partial record " +
                      std::to_string(static_cast<std::int64_t>(log.Count(part)) + 1) + " cut off");
  }
  // A rebuild writes an entry for each day the index can name, the interrupted ones included, so
  // it takes the place of completing the store.
  if (check.indexDamaged) {
    RepairIndex(fs, log, actions);
  } else if (check.interruptedDay != 0) {
    // Completed by the very step the program's start takes, so both agree. The
    // index is only appended to, never ordered, so its year does not matter.
    LocationIndex unused(0);
    if (log.CompleteInterruptedStore(unused)) {
      // The counts are read after the entries were appended, one for each day from first on. With
      // 50 entries, 50 days and first 48, the first new entry is 50 - (50 - 48) = 48.
      const std::int32_t last = log.indexCount(), first = check.interruptedDay;
      const std::int32_t firstEntry = last - (log.dayCount() - first);
      actions.push_back(
          std::string(kIndexFileName) +
          (first == log.dayCount()
               ? ": entry " + std::to_string(last) + " written for day " + std::to_string(first)
               : ": entries " + std::to_string(firstEntry) + " to " + std::to_string(last) +
                     " written for days " + std::to_string(first) + " to " +
                     std::to_string(log.dayCount())) +
          ", completing its interrupted store");
    }
  }
  return actions;
}

}  // namespace lunker
