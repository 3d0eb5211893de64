/*
 * Produces random logs on disk, intact or deliberately damaged, for checks that must hold on any
 * content. Intact logs are stored through the real store on an in-memory disk and then copied out
 * as files. Padding with filler days and damaging both work directly on those files' bytes, so
 * they need a log already written. All random choices draw from the caller's generator, so a run
 * can be repeated from its seed.
 */
#include "support/random_log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>

#include "store/log.h"
#include "store/log_files.h"
#include "store/records.h"
#include "support/faulty_file_system.h"
#include "support/temp_dir.h"
#include "support/test_year.h"

namespace lunker {

namespace {

int Pick(std::mt19937& random, int low, int high) {
  // Both bounds are included, and low must not exceed high, which is why callers check for empty
  // files before picking a position.
  return std::uniform_int_distribution<int>(low, high)(random);
}

// Text as the entry screens let it through: codes 32 to 125.
std::string RandomText(std::mt19937& random, int longest) {
  // The length itself is random from 0 to longest, so the text may be empty or nothing but blanks.
  std::string text(static_cast<std::size_t>(Pick(random, 0, longest)), ' ');
  for (char& c : text) c = static_cast<char>(Pick(random, 32, 125));
  return text;
}

// MMDDYY with one-digit parts after a blank, as day entry stores them.
std::string RandomDate(std::mt19937& random) {
  // June 15, 1989 becomes " 61589". Days stop at 28 so that the date exists in every month, and
  // years 80 to 99 need no padding.
  const auto part = [](int n) { return (n < 10 ? " " : "") + std::to_string(n); };
  return part(Pick(random, 1, 12)) + part(Pick(random, 1, 28)) +
         (std::to_string(Pick(random, 80, 99)));
}

std::string RandomTime(std::mt19937& random) {
  // One time in three the field is left empty.
  if (Pick(random, 0, 2) == 0) return "";
  const int hour = Pick(random, 1, 24), minute = Pick(random, 0, 59);
  // The number runs from 100 to 2459, so it has three or four digits and the padding length below
  // cannot go negative: 7:05 gives 705 and then " 705".
  std::string text = std::to_string(hour * 100 + minute);
  return std::string(4 - text.size(), ' ') + text;
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Record n (from 1) of a file's bytes, decoded, changed by edit and encoded back.
template <std::size_t Length, class Decoder, class Edit>
void EditRecord(std::vector<std::uint8_t>& bytes, std::size_t n, Decoder decode, Edit edit) {
  // The decoded record is a copy, so the edit takes effect only when its image is written back
  // over the same bytes. The caller must keep n between 1 and the number of whole records; a
  // partial tail is left alone.
  auto record =
      decode(std::span<const std::uint8_t, Length>(bytes.data() + (n - 1) * Length, Length));
  edit(record);
  const auto image = Encode(record);
  std::copy(image.begin(), image.end(),
            bytes.begin() + static_cast<std::ptrdiff_t>((n - 1) * Length));
}

}  // namespace

void WriteRandomLog(const std::filesystem::path& dir, std::mt19937& random, int days) {
  static const char* const kPlaces[] = {"LAKE X", "BIG LAKE", "RIVER BEND", "LAKE", "POND 7"};
  FaultyFileSystem disk;
  {
    // The inner block ends the log's life before its files' bytes are read from the disk below.
    Log log(disk, kTestYear);
    for (int k = 0; k < days; ++k) {
      NewDay day;
      DayRecord& d = day.day;
      // Half the days come from a few places and one month, so equal keys abound.
      const bool common = Pick(random, 0, 1) == 0;
      d.location = common ? kPlaces[Pick(random, 0, 4)] : RandomText(random, 25);
      for (char& c : d.location) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      // A blank or empty location is replaced, so every stored day has a place name.
      if (d.location.find_first_not_of(' ') == std::string::npos) d.location = "SHORE";
      d.date = common ? " 61589" : RandomDate(random);
      d.airTemp = static_cast<std::int16_t>(Pick(random, -20, 110));
      d.sky = RandomText(random, 15);
      // Hundredths of an inch, from 25.00 to 33.00, or 0 for half of the days.
      d.barometer = static_cast<std::int16_t>(Pick(random, 0, 1) ? Pick(random, 2500, 3300) : 0);
      d.baroTrend = " +-"[Pick(random, 0, 2)];
      d.windDirection = RandomText(random, 2);
      d.windVelocity = RandomText(random, 2);
      d.waterTemp = RandomText(random, 2);
      // The whole 16-bit range, extremes included, to exercise the field's full width.
      d.waterLevel = static_cast<std::int16_t>(Pick(random, -32768, 32767));
      d.levelTrend = " +-"[Pick(random, 0, 2)];
      d.waterColor = RandomText(random, 10);
      d.majorHi = RandomTime(random);
      d.majorLo = RandomTime(random);
      d.minorHi = RandomTime(random);
      d.minorLo = RandomTime(random);
      d.moon = RandomText(random, 2);
      d.comment = RandomText(random, 25);
      // About half of the days get no catch lines, so days without a chain occur next to days with
      // one to five lines.
      for (int n = Pick(random, 0, 1) ? Pick(random, 1, 5) : 0; n > 0; --n) {
        DetailRecord line;
        line.area = RandomText(random, 30);
        // Either 0 or an HHMM number from 100 to 2459.
        line.time = static_cast<std::int16_t>(
            Pick(random, 0, 1) ? Pick(random, 1, 24) * 100 + Pick(random, 0, 59) : 0);
        line.species = Pick(random, 0, 1) ? "BASS" : RandomText(random, 10);
        // Negative quantities are drawn on purpose, as are negative depths below.
        line.quantity = static_cast<std::int16_t>(Pick(random, -5, 40));
        line.fishSize = RandomText(random, 5);
        line.method = RandomText(random, 15);
        line.depth = static_cast<std::int16_t>(Pick(random, -10, 300));
        line.tackle = RandomText(random, 15);
        line.lure = RandomText(random, 15);
        line.lureColor = RandomText(random, 15);
        line.lureSize = RandomText(random, 5);
        day.details.push_back(line);
      }
      for (int n = Pick(random, 0, 1) ? Pick(random, 1, 4) : 0; n > 0; --n) {
        day.remarks.push_back(RandomText(random, 75));
      }
      log.StoreNewDay(day);
    }
  }
  for (const char* name : {kDayFileName, kDetailFileName, kRemarksFileName, kIndexFileName}) {
    WriteBytes(dir / name, disk.Bytes(name));
  }
}

// Pads the log until it holds the given number of days in total, which is not the number to add; a
// log already that long gains none. Records are appended without going through the store, so both
// files must end on a record boundary for the new numbers to match their positions.
void FillLog(const std::filesystem::path& dir, int days) {
  auto dayBytes = ReadBytes(dir / kDayFileName);
  auto indexBytes = ReadBytes(dir / kIndexFileName);
  for (auto d = static_cast<int>(dayBytes.size() / kDayRecordLength) + 1; d <= days; ++d) {
    DayRecord day;
    // Seven places and nine months repeat together every 63 days, so day 64 has the same key as
    // day 1 and long logs contain many equal keys.
    day.location = "FILLER " + std::to_string(d % 7);
    // The month is always one digit from 1 to 9. Day 10 gives " 21590", and the index entry below
    // takes that digit as month "02".
    day.date = " " + std::to_string(1 + d % 9) + "1590";
    day.comment = "day " + std::to_string(d);
    const DayImage dayImage = Encode(day);
    dayBytes.insert(dayBytes.end(), dayImage.begin(), dayImage.end());
    // The entry holds its day number in 16 bits, which limits the total to 32767 days. Entries are
    // appended in day order, not in key order.
    const IndexImage entry = Encode(
        IndexEntry{day.location, "90", "0" + day.date.substr(1, 1), static_cast<std::int16_t>(d)});
    indexBytes.insert(indexBytes.end(), entry.begin(), entry.end());
  }
  WriteBytes(dir / kDayFileName, dayBytes);
  WriteBytes(dir / kIndexFileName, indexBytes);
}

// Applies two to five random kinds of damage to the files in memory, then writes all of them back.
// The result describes what was done, for use in failure messages.
std::vector<std::string> DamageLog(const std::filesystem::path& dir, std::mt19937& random) {
  auto days = ReadBytes(dir / kDayFileName);
  auto details = ReadBytes(dir / kDetailFileName);
  auto remarks = ReadBytes(dir / kRemarksFileName);
  auto index = ReadBytes(dir / kIndexFileName);
  // Counts of whole records as they were before any damage. They stay valid as limits because the
  // cases below only change bytes in place or add some, never remove any.
  const std::size_t dayCount = days.size() / kDayRecordLength;
  const std::size_t detailCount = details.size() / kDetailRecordLength;
  const std::size_t remarksCount = remarks.size() / kRemarksRecordLength;
  const std::size_t indexCount = index.size() / kIndexEntryLength;
  // Numbers far beyond anything the run can append, so that they stay dangling.
  const std::int32_t kFar[] = {-1, -70000, 1000000, 2147483647};
  const auto far = [&] { return kFar[Pick(random, 0, 3)]; };

  std::vector<std::string> done;
  for (int k = Pick(random, 2, 5); k > 0; --k) {
    // A case that finds nothing to work on breaks out without a note, so the list may be shorter
    // than the number of rounds, or even empty.
    switch (Pick(random, 0, 6)) {
      case 0: {  // a few flipped bytes anywhere
        std::vector<std::uint8_t>* files[] = {&days, &details, &remarks, &index};
        std::vector<std::uint8_t>& bytes = *files[Pick(random, 0, 3)];
        if (bytes.empty()) break;
        for (int n = Pick(random, 1, 8); n > 0; --n) {
          // The mask is never 0, so each step changes its byte, though a later step may hit the
          // same byte and undo it.
          bytes[static_cast<std::size_t>(Pick(random, 0, static_cast<int>(bytes.size()) - 1))] ^=
              static_cast<std::uint8_t>(Pick(random, 1, 255));
        }
        done.push_back("flipped bytes");
        break;
      }
      case 1: {  // a day's first link outside its file
        if (dayCount == 0) break;
        const std::size_t d = static_cast<std::size_t>(Pick(random, 1, static_cast<int>(dayCount)));
        const bool detail = Pick(random, 0, 1) == 0;
        EditRecord<kDayRecordLength>(days, d, DecodeDayRecord, [&](DayRecord& r) {
          (detail ? r.firstDetail : r.firstRemark) = far();
        });
        done.push_back("day " + std::to_string(d) + " links outside its file");
        break;
      }
      case 2: {  // a line linking outside its file, back to itself or to an earlier line
        if (detailCount == 0) break;
        const std::size_t n =
            static_cast<std::size_t>(Pick(random, 1, static_cast<int>(detailCount)));
        const int how = Pick(random, 0, 2);
        EditRecord<kDetailRecordLength>(details, n, DecodeDetailRecord, [&](DetailRecord& r) {
          r.nextDetail = how == 0 ? far() : static_cast<std::int32_t>(how == 1 ? n : (n + 1) / 2);
        });
        done.push_back("detail " + std::to_string(n) + " relinked");
        break;
      }
      case 3: {  // a remarks line pointing at itself, or belonging to another day
        if (remarksCount == 0) break;
        const std::size_t n =
            static_cast<std::size_t>(Pick(random, 1, static_cast<int>(remarksCount)));
        // The self-link keeps a reader from ever reaching the end of the chain, while the other
        // choice leaves the links intact and makes only the owner disagree.
        const bool cycle = Pick(random, 0, 1) == 0;
        EditRecord<kRemarksRecordLength>(remarks, n, DecodeRemarksRecord, [&](RemarksRecord& r) {
          if (cycle)
            r.nextRemark = static_cast<std::int32_t>(n);
          else
            r.dayRecord = r.dayRecord + 1;
        });
        done.push_back("remarks " + std::to_string(n) + (cycle ? " in a cycle" : " moved"));
        break;
      }
      case 4: {  // an index entry naming no day
        // Day numbers start at 1, so both 0 and -3 name nothing.
        IndexEntry entry{"GHOST", "89", "06",
                         static_cast<std::int16_t>(Pick(random, 0, 1) ? 0 : -3)};
        const auto image = Encode(entry);
        // Inserted after the original whole entries and before any partial tail, so the new entry
        // stays aligned on a record boundary.
        index.insert(index.begin() + static_cast<std::ptrdiff_t>(indexCount * kIndexEntryLength),
                     image.begin(), image.end());
        done.push_back("index entry naming no day");
        break;
      }
      case 5: {  // an entry naming a day another entry names already
        if (indexCount == 0) break;
        const std::size_t n =
            static_cast<std::size_t>(Pick(random, 1, static_cast<int>(indexCount)));
        // Copied out first, since inserting a vector's own range into itself is not allowed. The
        // first indexCount positions are never shifted, as insertions happen only behind them.
        const std::vector<std::uint8_t> copy(
            index.begin() + static_cast<std::ptrdiff_t>((n - 1) * kIndexEntryLength),
            index.begin() + static_cast<std::ptrdiff_t>(n * kIndexEntryLength));
        // Recomputed from the present size, so the copy goes after entries added in earlier rounds
        // but still before a partial tail.
        index.insert(index.begin() + static_cast<std::ptrdiff_t>(index.size() / kIndexEntryLength *
                                                                 kIndexEntryLength),
                     copy.begin(), copy.end());
        done.push_back("index entry " + std::to_string(n) + " twice");
        break;
      }
      default: {  // a partial record at the end of a file
        std::vector<std::uint8_t>* files[] = {&days, &details, &remarks, &index};
        const std::size_t lengths[] = {kDayRecordLength, kDetailRecordLength, kRemarksRecordLength,
                                       kIndexEntryLength};
        const int f = Pick(random, 0, 3);
        std::vector<std::uint8_t>& bytes = *files[f];
        // A file that already has a partial tail is left alone, since more bytes could complete it
        // into a whole record.
        if (bytes.size() % lengths[f] != 0) break;
        // At most one byte short of a full record, so the addition can never count as one.
        for (int n = Pick(random, 1, static_cast<int>(lengths[f]) - 1); n > 0; --n) {
          bytes.push_back(static_cast<std::uint8_t>(Pick(random, 0, 255)));
        }
        done.push_back("partial trailing record");
        break;
      }
    }
  }
  WriteBytes(dir / kDayFileName, days);
  WriteBytes(dir / kDetailFileName, details);
  WriteBytes(dir / kRemarksFileName, remarks);
  WriteBytes(dir / kIndexFileName, index);
  return done;
}

void ForSomeRandomLogs(int days, const std::function<void(const std::filesystem::path&)>& check) {
  // Seed 1 gives an intact log, while 2 and 4 are even and get damaged ones. Each seed has its own
  // directory and generator, so a failing one can be rerun alone with the same result.
  for (const unsigned seed : {1u, 2u, 4u}) {
    TempDir dir;
    std::mt19937 random(seed);
    WriteRandomLog(dir.path(), random, days);
    if (seed % 2 == 0) DamageLog(dir.path(), random);
    // Adds the seed to any assertion failure raised inside the check.
    SCOPED_TRACE("seed " + std::to_string(seed));
    check(dir.path());
  }
}

}  // namespace lunker
