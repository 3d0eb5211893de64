#pragma once
// The in-memory, ordered copy of the index file through which every day is found.

#include <cassert>
#include <cstdint>
#include <vector>

#include "store/records.h"

namespace lunker {

struct LocationEntry {
  IndexKey key;
  std::int16_t dayRecord = 0;
};

class LocationIndex {
 public:
  // The most days the index file's 16-bit day number can address.
  static constexpr int kCapacity = kMaxDays;

  int count() const { return static_cast<int>(entries_.size()); }
  bool Full() const { return count() >= kCapacity; }
  // Positions count from 1; any other position is a programmer's error.
  const LocationEntry& at(int position) const {
    assert(position >= 1 && position <= count());
    return entries_[position - 1];
  }

  // Loading in file order; returns false (and keeps nothing) when full.
  bool Append(const LocationEntry& entry);

  // Puts positions low..high into key order; ties, and the generator after
  // the sort, end exactly as the log's random-pivot quicksort leaves them.
  void SortIndex(int low, int high);
  void SortIndex() { SortIndex(1, count()); }
  int PickPivot(int low, int high);

  // After every smaller key and before every equal one. Returns false when full.
  bool InsertIndexEntry(const IndexKey& key, std::int16_t dayRecord);

  // Replaces the key of the entry at position (a corrected day); the caller re-sorts.
  void SetKey(int position, const IndexKey& key) {
    assert(position >= 1 && position <= count());
    entries_[position - 1].key = key;
  }

 private:
  std::vector<LocationEntry> entries_;
  std::uint32_t x_ = 327680;  // 24-bit pivot generator, never reset
};

}  // namespace lunker
