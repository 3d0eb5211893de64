#pragma once
// The in-memory, ordered copy of the index file through which every day is found.

#include <array>
#include <cassert>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <utility>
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
  // The two bytes of a year as Sortable leaves them, and back as Stored does;
  // any pair that is not two digits stays as it is.
  void SortableYear(std::uint8_t& tens, std::uint8_t& ones) const;
  void StoredYear(std::uint8_t& tens, std::uint8_t& ones) const;

 private:
  std::array<std::uint8_t, 100> place_{};  // two-digit year -> its place in the window
  std::array<std::uint8_t, 100> year_{};   // and back
};

// An entry as the sort moves it: the sortable key (see KeyOrder) in four
// big-endian words, the last holding the key's final bytes above the day
// number, so that comparing words compares keys.
struct PackedEntry {
  std::uint64_t words[4];
};

class LocationIndex {
 public:
  // The current year places two-digit years in their century (see KeyOrder).
  explicit LocationIndex(int currentYear) : order_(currentYear) {}

  // The most days the index file's 16-bit day number can address.
  static constexpr int kCapacity = kMaxDays;

  int count() const { return static_cast<int>(entries_.size() + packed_.size()); }
  bool Full() const { return count() >= kCapacity; }
  // Positions count from 1; any other position is a programmer's error.
  const LocationEntry& at(int position) const {
    Settle();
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
  // The first entries of the index file the same way, with one read into the
  // storage the sort works on; stops at the end of the file. Read errors throw
  // SystemError.
  void AppendFromFile(File& file, std::size_t entries);

  // Puts positions low..high into key order; ties, and the generator after
  // the sort, end exactly as the log's random-pivot quicksort leaves them.
  void SortIndex(int low, int high);
  void SortIndex() { SortIndex(1, count()); }
  int PickPivot(int low, int high) {
    Settle();
    return Draw(low, high);
  }

  // Owes SortIndex() instead of running it now: it runs, exactly as it would
  // have run here, when an entry, an insertion, a change or the generator first
  // needs it. Start-up uses this, so that the menu does not wait for the sort.
  void SortLater() { sortOwed_ = true; }
  bool SortOwed() const { return sortOwed_; }
  // Runs what is owed: the sort, and the unpacking of entries loaded from the
  // file. Nothing a reader sees changes but the time it takes.
  void Settle() const {
    if (sortOwed_ || !packed_.empty()) SettleNow();
  }

  // After every smaller key and before every equal one. Returns false when full.
  bool InsertIndexEntry(const IndexKey& key, std::int16_t dayRecord);

  // Replaces the key of the entry at position (a corrected day); the caller re-sorts.
  void SetKey(int position, const IndexKey& key) {
    Settle();
    assert(position >= 1 && position <= count());
    entries_[position - 1].key = key;
  }

 private:
  // Leaves its elements uninitialised, so that the one read of the index file
  // is the first touch of their storage.
  template <typename T>
  struct Uninitialised : std::allocator<T> {
    using value_type = T;
    template <typename U>
    struct rebind {
      using other = Uninitialised<U>;
    };
    Uninitialised() = default;
    template <typename U>
    Uninitialised(const Uninitialised<U>&) {}
    template <typename U>
    void construct(U* p) {
      ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
      ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
  };
  using PackedEntries = std::vector<PackedEntry, Uninitialised<PackedEntry>>;

  void SettleNow() const;
  // The entries packed, in order, after the entries unpacked; emptied.
  void Unpack() const;
  int Draw(int low, int high) const;
  // Sorts items, whose first stands at position low, as SortIndex does.
  void SortPacked(std::span<PackedEntry> items, int low) const;
  // SortIndex(low, high) on the unpacked entries, low..high within them.
  void SortEntries(int low, int high) const;

  KeyOrder order_;
  // The index is packed_ from the file's load until a reader needs entries
  // (packed_ is then unpacked into entries_), else entries_: at most one of
  // them holds entries. Mutable because an owed sort, and the unpacking, run
  // for whichever reader comes first.
  mutable std::vector<LocationEntry> entries_;
  mutable PackedEntries packed_;
  mutable bool sortOwed_ = false;
  mutable std::uint32_t x_ = 327680;  // 24-bit pivot generator, never reset
};

}  // namespace lunker
