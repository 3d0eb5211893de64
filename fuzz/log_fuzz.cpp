// A log from arbitrary bytes: counting, loading and sorting the index, and
// walking every day's chains must neither crash nor hang, and must agree with
// the files' lengths and links.
#include <cstdint>
#include <set>

#include "fuzz_support.h"
#include "store/location_index.h"
#include "store/log_files.h"
#include "support/test_year.h"

using namespace lunker;

namespace {

template <typename Chain>
void CheckChain(const Chain& chain, std::int32_t count) {
  FUZZ_CHECK(static_cast<std::int64_t>(chain.size()) <= count);
  // A walk ends at its first revisit, so no record comes twice.
  std::set<std::int32_t> seen;
  for (const auto& [number, record] : chain) {
    FUZZ_CHECK(number >= 1 && number <= count);
    FUZZ_CHECK(seen.insert(number).second);
  }
}

void WalkDay(LogFiles& files, std::int32_t d) {
  auto day = files.ReadDay(d);
  FUZZ_CHECK(day.has_value() == files.HoldsDay(d));
  if (!day) return;
  auto details = files.DetailChain(day->firstDetail);
  CheckChain(details, files.detailCount());
  if (!details.empty()) FUZZ_CHECK(details.front().first == day->firstDetail);
  auto remarks = files.RemarksChain(day->firstRemark);
  CheckChain(remarks, files.remarksCount());
  if (!remarks.empty()) FUZZ_CHECK(remarks.front().first == day->firstRemark);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzLog log = LogFromBytes(data, size);
  LocationIndex index(kTestYear);
  LogFiles files = LogFiles::Open(log.fs, index);

  FUZZ_CHECK(files.dayCount() == static_cast<std::int32_t>(log.dayBytes / kDayRecordLength));
  FUZZ_CHECK(files.detailCount() ==
             static_cast<std::int32_t>(log.detailBytes / kDetailRecordLength));
  FUZZ_CHECK(files.remarksCount() ==
             static_cast<std::int32_t>(log.remarksBytes / kRemarksRecordLength));
  FUZZ_CHECK(files.indexCount() == static_cast<std::int32_t>(log.indexBytes / kIndexEntryLength));
  FUZZ_CHECK(files.openedEmpty() == (files.dayCount() == 0));
  FUZZ_CHECK(index.count() == std::min(files.indexCount(), LocationIndex::kCapacity));

  // The index as loaded holds the file's entries in file order.
  for (int p = 1; p <= index.count(); ++p) {
    auto entry = files.ReadIndexEntry(p);
    FUZZ_CHECK(entry.has_value());
    FUZZ_CHECK(index.at(p).key == KeyFromFileEntry(*entry));
    FUZZ_CHECK(index.at(p).dayRecord == entry->dayRecord);
  }

  index.SortIndex();
  for (int p = 2; p <= index.count(); ++p) {
    FUZZ_CHECK(index.order().Compare(index.at(p - 1).key, index.at(p).key) <= 0);
  }

  for (int p = 1; p <= index.count(); ++p) WalkDay(files, index.at(p).dayRecord);
  for (std::int32_t d = 0; d <= files.dayCount() + 1; ++d) WalkDay(files, d);
  return 0;
}
