#pragma once
// Inputs crafted against the index sort's fixed pivot sequence: the draws are
// replayed from a generator's state and each range's drawn position is given
// the largest key left, so every partition peels off one entry and a plain
// quicksort does quadratic work.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "store/location_index.h"
#include "support/test_year.h"

namespace lunker {

// For each input slot 1..size, the rank (0 = smallest) that makes the first
// peel pivots drawn by a sort starting from generator's state each the largest
// key of its range. The slots left after those draws get the smallest ranks in
// slot order; any other ranks below the peeled ones keep the first draws crafted.
inline std::vector<int> CraftedRanks(int size, LocationIndex generator = LocationIndex(kTestYear),
                                     int peel = -1) {
  if (peel < 0) peel = size;
  std::vector<int> rank(static_cast<std::size_t>(size));
  std::vector<int> at(static_cast<std::size_t>(size + 1));  // at[position] = input slot
  for (int p = 1; p <= size; ++p) at[static_cast<std::size_t>(p)] = p - 1;
  // With the pivot the largest key, the partition swaps nothing, the pivot stays
  // at high and the sort goes on with 1..high-1; two entries draw no pivot.
  int high = size;
  for (; high >= 3 && size - high < peel; --high) {
    int p = generator.PickPivot(1, high);
    rank[static_cast<std::size_t>(at[static_cast<std::size_t>(p)])] = high - 1;
    std::swap(at[static_cast<std::size_t>(p)], at[static_cast<std::size_t>(high)]);
  }
  std::vector<int> rest(at.begin() + 1, at.begin() + 1 + high);
  std::sort(rest.begin(), rest.end());
  for (int r = 0; r < high; ++r)
    rank[static_cast<std::size_t>(rest[static_cast<std::size_t>(r)])] = r;
  return rank;
}

// The crafted input as index entries: the key of rank r is keyOf(r), which must
// not decrease with r (equal keys for neighbouring ranks keep the input crafted).
template <typename KeyOf>
std::vector<LocationEntry> CraftedEntries(int size, KeyOf keyOf,
                                          LocationIndex generator = LocationIndex(kTestYear)) {
  std::vector<LocationEntry> entries;
  std::vector<int> ranks = CraftedRanks(size, std::move(generator));
  for (std::size_t k = 0; k < ranks.size(); ++k) {
    entries.push_back({keyOf(ranks[k]), static_cast<std::int16_t>(k + 1)});
  }
  return entries;
}

}  // namespace lunker
