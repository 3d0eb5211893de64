#include "store/location_index.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace lunker {

namespace {

std::uint64_t BigEndian64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  return v;
}

// Unsigned byte order, eight bytes at a time: the sort spends most of its time here.
int Compare(const IndexKey& a, const IndexKey& b) {
  const std::uint8_t* pa = a.bytes.data();
  const std::uint8_t* pb = b.bytes.data();
  for (std::size_t offset = 0; offset + 8 <= kIndexKeyLength; offset += 8) {
    std::uint64_t x = BigEndian64(pa + offset);
    std::uint64_t y = BigEndian64(pb + offset);
    if (x != y) return x < y ? -1 : 1;
  }
  constexpr std::size_t kTail = kIndexKeyLength / 8 * 8;
  return std::memcmp(pa + kTail, pb + kTail, kIndexKeyLength - kTail);
}

}  // namespace

bool LocationIndex::Append(const LocationEntry& entry) {
  if (Full()) return false;
  entries_.push_back(entry);
  return true;
}

int LocationIndex::PickPivot(int low, int high) {
  x_ = static_cast<std::uint32_t>((std::uint64_t{x_} * 16598013u + 12820163u) & 0xFFFFFFu);
  auto span = static_cast<std::uint64_t>(high - low + 1);
  return low + static_cast<int>((std::uint64_t{x_} * span) >> 24);
}

// The quicksort keeps the permutation of the log's original algorithm, pivot
// draws and ties included, but each partition scans on from where the last swap
// left off instead of restarting at both ends: the restarted scans would pass
// only over positions already classified, so the swaps are the same ones.
void LocationIndex::SortIndex(int low, int high) {
  Sort(std::max(low, 1), std::min(high, count()), nullptr, nullptr);
}

void LocationIndex::Sort(int low, int high, const IndexKey* lowest, const IndexKey* highest) {
  auto key = [this](int position) -> const IndexKey& { return entries_[position - 1].key; };
  auto swap = [this](int a, int b) { std::swap(entries_[a - 1], entries_[b - 1]); };

  while (low < high) {
    if (high - low == 1) {
      if (Compare(key(low), key(high)) > 0) swap(low, high);
      return;
    }
    swap(high, PickPivot(low, high));
    const IndexKey& pivot = key(high);

    int i = low;
    int j = high;
    if (highest != nullptr && Compare(pivot, *highest) == 0) {
      // No key exceeds the pivot: the upward scan would pass them all.
      i = high;
    } else if (lowest != nullptr && Compare(pivot, *lowest) == 0) {
      // No key is below the pivot: the downward scan would meet i without a swap.
      while (i < j && Compare(key(i), pivot) <= 0) ++i;
    } else {
      for (;;) {
        while (i < j && Compare(key(i), pivot) <= 0) ++i;
        while (i < j && Compare(key(j), pivot) >= 0) --j;
        if (i >= j) break;
        swap(i, j);
      }
    }
    swap(i, high);

    // Keys left of i are at most key(i), keys right of it at least key(i); with
    // many equal keys these bounds spare the scans that could change nothing.
    // The smaller side first, as the original does; the larger is looped on
    // rather than recursed into, so the stack stays shallow. A pivot's final
    // position lies outside every later range, so the bound pointers stay valid.
    const IndexKey* middle = &key(i);
    if (i - low < high - i) {
      Sort(low, i - 1, lowest, middle);
      low = i + 1;
      lowest = middle;
    } else {
      Sort(i + 1, high, middle, highest);
      high = i - 1;
      highest = middle;
    }
  }
}

bool LocationIndex::InsertIndexEntry(const IndexKey& key, std::int16_t dayRecord) {
  if (Full()) return false;
  // After the last key smaller than the new one: before every equal key.
  int n = count();
  while (n > 0 && Compare(entries_[n - 1].key, key) >= 0) --n;
  entries_.insert(entries_.begin() + n, LocationEntry{key, dayRecord});
  return true;
}

}  // namespace lunker
