// The index sort against the literal form of its algorithm on any keys: the
// same order of equal keys and the same generator afterwards, also for a second
// sort after one key is corrected, as the correction of a day does.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "store/location_index.h"
#include "support/literal_sort.h"

using namespace lunker;

namespace {

// The literal form is quadratic per partition; longer inputs add little.
constexpr std::size_t kMostEntries = 1500;

// Four places, years on both sides of the century window's edges and years
// that are not two digits, and two months: many equal keys, every order rule.
IndexKey KeyOf(std::uint8_t byte) {
  static const char* const kYears[] = {"95", "26", "29", "30", "36", "37", "9 ", "A1"};
  return MakeIndexKey("LAKE " + std::string(1, static_cast<char>('A' + byte % 4)),
                      kYears[byte / 4 % 8], byte & 32 ? "06" : "11");
}

bool Same(const LocationIndex& index, const std::vector<LocationEntry>& reference) {
  for (int p = 1; p <= index.count(); ++p) {
    const LocationEntry& want = reference[static_cast<std::size_t>(p - 1)];
    if (index.at(p).key != want.key || index.at(p).dayRecord != want.dayRecord) return false;
  }
  return true;
}

}  // namespace

// Byte 0: draws made before the sort (low half) and the current year (high
// half, 2020-2035); byte 1 and 2: the corrected position and
// its new key; every further byte: one entry's key.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const int currentYear = 2020 + data[0] / 16;
  LocationIndex index(currentYear);
  std::vector<LocationEntry> reference;
  LiteralSort literal(reference, currentYear);
  for (int draw = 0; draw < data[0] % 16; ++draw) {
    index.PickPivot(1, 10);
    literal.PickPivot(1, 10);
  }
  for (std::size_t k = 3; k < size && k - 3 < kMostEntries; ++k) {
    LocationEntry entry{KeyOf(data[k]), static_cast<std::int16_t>(k - 2)};
    index.Append(entry);
    reference.push_back(entry);
  }
  const int count = index.count();

  index.SortIndex();
  literal.SortIndex(1, count);
  FUZZ_CHECK(Same(index, reference));

  if (count > 0) {
    const int p = 1 + data[1] % count;
    index.SetKey(p, KeyOf(data[2]));
    reference[static_cast<std::size_t>(p - 1)].key = KeyOf(data[2]);
    index.SortIndex();
    literal.SortIndex(1, count);
    FUZZ_CHECK(Same(index, reference));
  }
  FUZZ_CHECK(index.PickPivot(0, (1 << 24) - 1) == literal.PickPivot(0, (1 << 24) - 1));
  return 0;
}
