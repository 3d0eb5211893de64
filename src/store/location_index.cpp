#include "store/location_index.h"

#include <cstring>
#include <utility>

namespace lunker {

namespace {

int Compare(const IndexKey& a, const IndexKey& b) {
  return std::memcmp(a.bytes.data(), b.bytes.data(), kIndexKeyLength);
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
  if (low < 1) low = 1;
  if (high > count()) high = count();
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
    bool allEqual = true;
    for (;;) {
      while (i < j) {
        int c = Compare(key(i), pivot);
        if (c > 0) break;
        allEqual = allEqual && c == 0;
        ++i;
      }
      while (i < j && Compare(key(j), pivot) >= 0) --j;
      if (i >= j) break;
      allEqual = false;
      swap(i, j);
    }

    if (allEqual && i == high) {
      // Every key equals the pivot: each further pass would leave the range as
      // it is except for moving the drawn pivot to the top, so do just that.
      for (int top = high - 1; top - low >= 2; --top) swap(top, PickPivot(low, top));
      return;
    }

    swap(i, high);
    // The smaller side first, as the original does; the larger is looped on
    // rather than recursed into, so the stack stays shallow.
    if (i - low < high - i) {
      SortIndex(low, i - 1);
      low = i + 1;
    } else {
      SortIndex(i + 1, high);
      high = i - 1;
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
