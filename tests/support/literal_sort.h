#pragma once
// The index sort exactly as its algorithm is written, step by step: every
// partition pass restarts both scans from the ends, and both halves recurse.
// It is quadratic per partition and serves only as the reference that the
// store's sort must match, permutation and pivot draws included.

#include <cstdint>
#include <utility>
#include <vector>

#include "store/location_index.h"

namespace lunker {

class LiteralSort {
 public:
  // The keys compare as the index orders them in currentYear.
  LiteralSort(std::vector<LocationEntry>& entries, int currentYear)
      : entries_(entries), order_(currentYear) {}

  // Positions count from 1, as in the index.
  void SortIndex(int low, int high) {
    if (low >= high) return;
    if (high - low == 1) {
      if (Key(low, high) > 0) Swap(low, high);
      return;
    }
    int p = PickPivot(low, high);
    Swap(high, p);
    int i;
    for (;;) {
      i = low;
      int j = high;
      while (i < j && Key(i, high) <= 0) ++i;
      while (i < j && Key(j, high) >= 0) --j;
      if (i < j) {
        Swap(i, j);
        continue;
      }
      break;
    }
    Swap(i, high);
    if (i - low < high - i) {
      SortIndex(low, i - 1);
      SortIndex(i + 1, high);
    } else {
      SortIndex(i + 1, high);
      SortIndex(low, i - 1);
    }
  }

  int PickPivot(int low, int high) {
    x = static_cast<std::uint32_t>((std::uint64_t{x} * 16598013u + 12820163u) % (1u << 24));
    return low + static_cast<int>(std::uint64_t{x} * static_cast<std::uint64_t>(high - low + 1) /
                                  (1u << 24));
  }

  std::uint32_t x = 327680;

 private:
  int Key(int a, int b) const { return order_.Compare(entries_[a - 1].key, entries_[b - 1].key); }
  void Swap(int a, int b) { std::swap(entries_[a - 1], entries_[b - 1]); }

  std::vector<LocationEntry>& entries_;
  KeyOrder order_;
};

}  // namespace lunker
