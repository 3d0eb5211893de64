// The check and the repair of a log from arbitrary bytes. The check changes
// no byte; a sound log needs no repair; after a repair the log checks sound
// (save what the repair says it cannot mend), a second repair has nothing
// to do, and every record keeps its text: only links and partial records change.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "store/log_files.h"
#include "store/records.h"
#include "tools/check/check.h"

using namespace lunker;

namespace {

constexpr const char* kFiles[] = {kDayFileName, kDetailFileName, kRemarksFileName, kIndexFileName};

bool SameFiles(const FaultyFileSystem& a, const FaultyFileSystem& b) {
  for (const char* name : kFiles) {
    if (a.Bytes(name) != b.Bytes(name)) return false;
  }
  return true;
}

// The problems left that no repair can mend: days the index cannot name.
bool Unmendable(std::string_view problem) {
  return problem.find("the index names days up to") != std::string_view::npos;
}

template <std::size_t Length, class Decode, class Unlink>
void CheckOnlyLinksChanged(const FaultyFileSystem& before, const FaultyFileSystem& after,
                           const char* name, Decode decode, Unlink unlink) {
  const auto old = before.Bytes(name), now = after.Bytes(name);
  FUZZ_CHECK(now.size() == old.size() - old.size() % Length);
  for (std::size_t at = 0; at + Length <= now.size(); at += Length) {
    auto a = decode(std::span<const std::uint8_t, Length>(old.data() + at, Length));
    auto b = decode(std::span<const std::uint8_t, Length>(now.data() + at, Length));
    unlink(a);
    unlink(b);
    FUZZ_CHECK(Encode(a) == Encode(b));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzLog log = LogFromBytes(data, size);
  const FaultyFileSystem original = log.fs.Clone();

  CheckResult first;
  {
    LogFiles reader = LogFiles::OpenExisting(log.fs, LogAccess::ReadOnly);
    first = CheckLog(reader);
  }
  FUZZ_CHECK(SameFiles(log.fs, original));

  std::vector<std::string> actions;
  {
    LogFiles reader = LogFiles::OpenExisting(log.fs, LogAccess::Repair);
    actions = RepairLog(log.fs, reader, CheckLog(reader));
  }
  // A sound log is left as it was, but for an interrupted store's completion.
  const bool untouched = first.sound() && first.interruptedDay == 0;
  FUZZ_CHECK(actions.empty() == untouched);
  if (untouched) FUZZ_CHECK(SameFiles(log.fs, original));

  {
    LogFiles reader = LogFiles::OpenExisting(log.fs, LogAccess::Repair);
    const CheckResult second = CheckLog(reader);
    for (const std::string& problem : second.problems) {
      if (!Unmendable(problem)) {
        std::fprintf(stderr, "left after the repair: %s\n", problem.c_str());
        FUZZ_CHECK(Unmendable(problem));
      }
    }
    FUZZ_CHECK(!second.indexDamaged || first.indexDamaged);
    if (second.sound()) FUZZ_CHECK(RepairLog(log.fs, reader, second).empty());
  }

  CheckOnlyLinksChanged<kDayRecordLength>(original, log.fs, kDayFileName, DecodeDayRecord,
                                          [](DayRecord& r) { r.firstDetail = r.firstRemark = 0; });
  CheckOnlyLinksChanged<kDetailRecordLength>(
      original, log.fs, kDetailFileName, DecodeDetailRecord,
      [](DetailRecord& r) { r.nextDetail = r.dayRecord = 0; });
  CheckOnlyLinksChanged<kRemarksRecordLength>(
      original, log.fs, kRemarksFileName, DecodeRemarksRecord,
      [](RemarksRecord& r) { r.nextRemark = r.dayRecord = 0; });
  return 0;
}
