#pragma once
// The in-memory, ordered copy of the index file through which every day is found.

#include <array>
#include <cassert>
#include <cstdint>
#include <span>
#include <vector>

#include "store/file_io.h"
#include "store/records.h"

namespace lunker {

struct LocationEntry {
  IndexKey key;
  std::int16_t dayRecord = 0;
};

// The order of the index: location, then year, then month, each compared as
// unsigned bytes, except that a year of two digits is taken by the century
// rule, so that for one location 2026 comes after 1995. A year that is not two
// digits (a damaged log) compares as its bytes.
class KeyOrder {
 public:
  explicit KeyOrder(int currentYear);

  // The key with a two-digit year replaced by the two digits of its place in
  // the century window ("00" the earliest): byte order of these is the order.
  IndexKey Sortable(const IndexKey& key) const;
  // Back from Sortable to the key as stored.
  IndexKey Stored(const IndexKey& sortable) const;
  // Negative, zero or positive as a comes before, with or after b.
  int Compare(const IndexKey& a, const IndexKey& b) const;

 private:
  std::array<std::uint8_t, 100> place_{};  // two-digit year -> its place in the window
  std::array<std::uint8_t, 100> year_{};   // and back
};

class LocationIndex {
 public:
  // The current year places two-digit years in their century (see KeyOrder).
  explicit LocationIndex(int currentYear) : order_(currentYear) {}

  // The most days the index file's 16-bit day number can address.
  static constexpr int kCapacity = kMaxDays;

  int count() const { return static_cast<int>(entries_.size()); }
  bool Full() const { return count() >= kCapacity; }
  // Positions count from 1; any other position is a programmer's error.
  const LocationEntry& at(int position) const {
    assert(position >= 1 && position <= count());
    return entries_[position - 1];
  }

  const KeyOrder& order() const { return order_; }

  // Loading in file order; returns false (and keeps nothing) when full.
  bool Append(const LocationEntry& entry);
  // Appends the index file's entries held whole in image, in file order, as
  // many as there is room for; each key is the entry's own bytes with the month
  // taken by IndexMonth. No allocation per entry.
  void AppendFileImage(std::span<const std::uint8_t> image);
  // The first entries of the index file the same way, read in pieces into one
  // reservation; stops at the end of the file. Read errors throw SystemError.
  void AppendFromFile(File& file, std::size_t entries);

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
  KeyOrder order_;
  std::vector<LocationEntry> entries_;
  std::uint32_t x_ = 327680;  // 24-bit pivot generator, never reset
};

}  // namespace lunker
