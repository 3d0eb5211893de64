#include "store/location_index.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <optional>
#include <utility>

#include "base/century.h"

namespace lunker {

namespace {

constexpr std::size_t kYearOffset = kLocationWidth;
constexpr std::size_t kMonthOffset = kLocationWidth + kYearWidth;
constexpr std::size_t kDayRecordOffset = kIndexKeyLength;

bool Digit(std::uint8_t ch) { return ch >= '0' && ch <= '9'; }

std::uint64_t BigEndian64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  return v;
}

void StoreBigEndian64(std::uint64_t v, std::uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  std::memcpy(p, &v, sizeof v);
}

// Replaces a two-digit year by its value in table.
void MapYear(std::uint8_t& tens, std::uint8_t& ones, const std::array<std::uint8_t, 100>& table) {
  if (!Digit(tens) || !Digit(ones)) return;
  const int mapped = table[(tens - '0') * 10 + (ones - '0')];
  tens = static_cast<std::uint8_t>('0' + mapped / 10);
  ones = static_cast<std::uint8_t>('0' + mapped % 10);
}

void MapYear(std::uint8_t* key, const std::array<std::uint8_t, 100>& table) {
  MapYear(key[kYearOffset], key[kYearOffset + 1], table);
}

}  // namespace

KeyOrder::KeyOrder(int currentYear) {
  const int firstYear = FirstWindowYear(currentYear);
  for (int twoDigits = 0; twoDigits < 100; ++twoDigits) {
    const int place = FullYear(twoDigits, currentYear) - firstYear;
    place_[twoDigits] = static_cast<std::uint8_t>(place);
    year_[place] = static_cast<std::uint8_t>(twoDigits);
  }
}

IndexKey KeyOrder::Sortable(const IndexKey& key) const {
  IndexKey sortable = key;
  MapYear(sortable.bytes.data(), place_);
  return sortable;
}

IndexKey KeyOrder::Stored(const IndexKey& sortable) const {
  IndexKey key = sortable;
  MapYear(key.bytes.data(), year_);
  return key;
}

void KeyOrder::SortableYear(std::uint8_t& tens, std::uint8_t& ones) const {
  MapYear(tens, ones, place_);
}

void KeyOrder::StoredYear(std::uint8_t& tens, std::uint8_t& ones) const {
  MapYear(tens, ones, year_);
}

int KeyOrder::Compare(const IndexKey& a, const IndexKey& b) const {
  const IndexKey x = Sortable(a);
  const IndexKey y = Sortable(b);
  return std::memcmp(x.bytes.data(), y.bytes.data(), kIndexKeyLength);
}

namespace {

// A random order scans about 1.4 n log2 n positions in all; a few times that
// before the tree takes over leaves every ordinary index to the cheap scans.
constexpr int kScanBudgetPerLevel = 4;

// The largest and smallest rank under each node of a binary tree over the
// positions 0..size-1, so that a scan can jump to the next rank above or below
// a pivot in O(log n).
class RankTree {
 public:
  explicit RankTree(const std::vector<int>& ranks)
      : leaves_(static_cast<int>(std::bit_ceil(std::max<std::size_t>(ranks.size(), 1)))),
        nodes_(2 * static_cast<std::size_t>(leaves_), Node{-1, INT_MAX}) {
    for (std::size_t k = 0; k < ranks.size(); ++k) nodes_[leaves_ + k] = Node{ranks[k], ranks[k]};
    for (int node = leaves_ - 1; node >= 1; --node) Combine(node);
  }

  void Set(int position, int rank) {
    int node = leaves_ + position;
    nodes_[node] = Node{rank, rank};
    for (node /= 2; node >= 1; node /= 2) Combine(node);
  }

  // The first position of from..to whose rank is above rank, to + 1 if none.
  int FirstAbove(int from, int to, int rank) const {
    auto holds = [&](int node) { return nodes_[node].max > rank; };
    // The nodes that cover from..to: the left ones come in order, the right
    // ones last to first.
    int right[32];
    int rights = 0;
    for (int a = leaves_ + from, b = leaves_ + to + 1; a < b; a /= 2, b /= 2) {
      if (a & 1) {
        if (holds(a)) return Leftmost(a, holds);
        ++a;
      }
      if (b & 1) right[rights++] = --b;
    }
    while (rights > 0) {
      int node = right[--rights];
      if (holds(node)) return Leftmost(node, holds);
    }
    return to + 1;
  }

  // The last position of from..to whose rank is below rank, from - 1 if none.
  int LastBelow(int from, int to, int rank) const {
    auto holds = [&](int node) { return nodes_[node].min < rank; };
    int left[32];
    int lefts = 0;
    for (int a = leaves_ + from, b = leaves_ + to + 1; a < b; a /= 2, b /= 2) {
      if (b & 1) {
        --b;
        if (holds(b)) return Rightmost(b, holds);
      }
      if (a & 1) left[lefts++] = a++;
    }
    while (lefts > 0) {
      int node = left[--lefts];
      if (holds(node)) return Rightmost(node, holds);
    }
    return from - 1;
  }

 private:
  struct Node {
    int max;
    int min;
  };

  void Combine(int node) {
    const Node& l = nodes_[2 * node];
    const Node& r = nodes_[2 * node + 1];
    nodes_[node] = Node{std::max(l.max, r.max), std::min(l.min, r.min)};
  }
  // The first (last) leaf under a node that holds, given that one does.
  template <typename Holds>
  int Leftmost(int node, const Holds& holds) const {
    while (node < leaves_) node = holds(2 * node) ? 2 * node : 2 * node + 1;
    return node - leaves_;
  }
  template <typename Holds>
  int Rightmost(int node, const Holds& holds) const {
    while (node < leaves_) node = holds(2 * node + 1) ? 2 * node + 1 : 2 * node;
    return node - leaves_;
  }

  int leaves_;
  std::vector<Node> nodes_;
};

constexpr int kDayBits = 16;

PackedEntry ItemOf(const IndexKey& sortable, std::int16_t dayRecord) {
  const std::uint8_t* key = sortable.bytes.data();
  PackedEntry item;
  for (std::size_t w = 0; w < 3; ++w) item.words[w] = BigEndian64(key + 8 * w);
  std::uint64_t tail = 0;
  for (std::size_t b = 24; b < kIndexKeyLength; ++b) tail = tail << 8 | key[b];
  item.words[3] = tail << kDayBits | static_cast<std::uint16_t>(dayRecord);
  return item;
}

// The entry back from its packed form, its key as stored. Written in place,
// byte by byte where the bytes change, so that nothing is read back narrower
// than it was written.
void UnpackInto(const PackedEntry& item, const KeyOrder& order, LocationEntry& entry) {
  std::uint8_t* key = entry.key.bytes.data();
  for (std::size_t w = 0; w < 3; ++w) StoreBigEndian64(item.words[w], key + 8 * w);
  const std::uint64_t tail = item.words[3] >> kDayBits;
  auto byte = [tail](int fromEnd) { return static_cast<std::uint8_t>(tail >> (8 * fromEnd)); };
  std::uint8_t tens = byte(3), ones = byte(2);
  order.StoredYear(tens, ones);
  key[24] = byte(4);
  key[kYearOffset] = tens;
  key[kYearOffset + 1] = ones;
  key[kMonthOffset] = byte(1);
  key[kMonthOffset + 1] = byte(0);
  entry.dayRecord = static_cast<std::int16_t>(item.words[3] & 0xFFFF);
}

// An index file entry's bytes packed for the sort, the month taken by
// IndexMonth (a leading blank read as a zero). Reads every byte before the
// caller writes the result, which may overlap them.
PackedEntry PackFileEntry(const std::uint8_t* bytes, const KeyOrder& order) {
  static_assert(kYearOffset == 25 && kMonthOffset == 27 && kIndexKeyLength == 29);
  PackedEntry item;
  for (std::size_t w = 0; w < 3; ++w) item.words[w] = BigEndian64(bytes + 8 * w);
  std::uint8_t tens = bytes[kYearOffset], ones = bytes[kYearOffset + 1];
  order.SortableYear(tens, ones);
  const std::uint8_t month = bytes[kMonthOffset] == ' ' ? '0' : bytes[kMonthOffset];
  const std::uint64_t tail = std::uint64_t{bytes[24]} << 32 | std::uint64_t{tens} << 24 |
                             std::uint64_t{ones} << 16 | std::uint64_t{month} << 8 |
                             bytes[kMonthOffset + 1];
  const auto day = static_cast<std::uint16_t>(bytes[kDayRecordOffset] |
                                              bytes[kDayRecordOffset + 1] << 8);
  item.words[3] = tail << kDayBits | day;
  return item;
}

// The first word that differs decides, picked without a branch.
bool Less(const PackedEntry& a, const PackedEntry& b) {
  std::uint64_t x = a.words[3] >> kDayBits, y = b.words[3] >> kDayBits;
  for (int w = 2; w >= 0; --w) {
    const bool differ = a.words[w] != b.words[w];
    x = differ ? a.words[w] : x;
    y = differ ? b.words[w] : y;
  }
  return x < y;
}

// One partition's scans and swaps as written: i runs up over keys not above
// the pivot at to, j down over keys not below it, and the two found are
// swapped until the scans meet; returns where they met. The stops are found a
// block at a time without a branch per key, then taken in the order the
// scans reach them: a swap changes only the two places swapped, so the keys
// between i and j, classified ahead, stay as they were.
template <typename Swap>
int ScanAndSwap(std::span<PackedEntry> items, int from, int to, const Swap& swap) {
  constexpr int kBlock = 64;
  const PackedEntry pivot = items[to];
  int i = from, j = to;
  // A short range is quicker scanned key by key.
  if (to - from < kBlock) {
    for (;;) {
      while (i < j && !Less(pivot, items[i])) ++i;
      while (i < j && !Less(items[j], pivot)) --j;
      if (i >= j) return i;
      swap(i, j);
    }
  }
  int above[kBlock], below[kBlock];
  int aboveCount = 0, aboveTaken = 0, belowCount = 0, belowTaken = 0;
  int nextUp = from, nextDown = to;  // the first places not yet classified
  for (;;) {
    // The i scan: the next key above the pivot in i..j-1, else j.
    for (;;) {
      if (aboveTaken == aboveCount) {
        if (nextUp >= j) {
          i = j;
          break;
        }
        const int end = std::min(nextUp + kBlock, j);
        aboveCount = aboveTaken = 0;
        for (int p = nextUp; p < end; ++p) {
          above[aboveCount] = p;
          aboveCount += Less(pivot, items[p]);
        }
        nextUp = end;
        continue;
      }
      i = std::min(above[aboveTaken++], j);
      break;
    }
    if (i >= j) return i;
    // The j scan: the next key below the pivot in j down to i+1, else i.
    for (;;) {
      if (belowTaken == belowCount) {
        if (nextDown <= i) {
          j = i;
          break;
        }
        const int end = std::max(nextDown - kBlock, i);
        belowCount = belowTaken = 0;
        for (int q = nextDown; q > end; --q) {
          below[belowCount] = q;
          belowCount += Less(items[q], pivot);
        }
        nextDown = end;
        continue;
      }
      j = std::max(below[belowTaken++], i);
      break;
    }
    if (i >= j) return i;
    swap(i, j);
  }
}

// Dense ranks of the items' keys (equal keys, equal ranks), for the tree.
std::vector<int> DenseRanks(std::span<const PackedEntry> items) {
  struct Ranked {
    PackedEntry item;
    int origin;
  };
  std::vector<Ranked> order(items.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = {items[k], static_cast<int>(k)};
  std::sort(order.begin(), order.end(),
            [](const Ranked& a, const Ranked& b) { return Less(a.item, b.item); });
  std::vector<int> rank(items.size());
  for (std::size_t k = 0, r = 0; k < order.size(); ++k) {
    if (k > 0 && Less(order[k - 1].item, order[k].item)) ++r;
    rank[static_cast<std::size_t>(order[k].origin)] = static_cast<int>(r);
  }
  return rank;
}

}  // namespace

bool LocationIndex::Append(const LocationEntry& entry) {
  Settle();
  if (Full()) return false;
  entries_.push_back(entry);
  return true;
}

void LocationIndex::AppendFileImage(std::span<const std::uint8_t> image) {
  Settle();
  const std::size_t room = static_cast<std::size_t>(kCapacity - count());
  const std::size_t whole = std::min(image.size() / kIndexEntryLength, room);
  entries_.reserve(entries_.size() + whole);
  for (std::size_t k = 0; k < whole; ++k) {
    const std::uint8_t* bytes = image.data() + k * kIndexEntryLength;
    LocationEntry& entry = entries_.emplace_back();
    std::memcpy(entry.key.bytes.data(), bytes, kIndexKeyLength);
    // IndexMonth: a month stored with a leading blank is read with a leading zero.
    if (entry.key.bytes[kMonthOffset] == ' ') entry.key.bytes[kMonthOffset] = '0';
    entry.dayRecord =
        static_cast<std::int16_t>(bytes[kDayRecordOffset] | bytes[kDayRecordOffset + 1] << 8);
  }
}

void LocationIndex::AppendFromFile(File& file, std::size_t entries) {
  entries = std::min(entries, static_cast<std::size_t>(kCapacity - count()));
  if (entries == 0) return;
  // The file's bytes go into the end of the packed entries' own storage, one
  // byte per entry short of its start; packing front to back then overwrites
  // only bytes already packed.
  PackedEntries packed(entries);
  static_assert(sizeof(PackedEntry) == kIndexEntryLength + 1);
  auto* storage = reinterpret_cast<std::uint8_t*>(packed.data());
  std::uint8_t* image = storage + entries;
  const std::size_t whole =
      file.ReadAt(0, std::span<std::uint8_t>(image, entries * kIndexEntryLength)) /
      kIndexEntryLength;
  for (std::size_t k = 0; k < whole; ++k)
    packed[k] = PackFileEntry(image + k * kIndexEntryLength, order_);
  packed.resize(whole);
  Settle();
  if (entries_.empty()) {
    packed_ = std::move(packed);
  } else {
    // Not the first load: unpacked at once, after the entries already there.
    packed_.swap(packed);
    Unpack();
  }
}

void LocationIndex::SettleNow() const {
  if (sortOwed_) {
    sortOwed_ = false;
    if (!packed_.empty()) {
      SortPacked(packed_, 1);
    } else {
      SortEntries(1, count());
    }
  }
  Unpack();
}

void LocationIndex::Unpack() const {
  if (packed_.empty()) return;
  entries_.reserve(entries_.size() + packed_.size());
  for (const PackedEntry& item : packed_) UnpackInto(item, order_, entries_.emplace_back());
  PackedEntries().swap(packed_);
}

int LocationIndex::Draw(int low, int high) const {
  x_ = static_cast<std::uint32_t>((std::uint64_t{x_} * 16598013u + 12820163u) & 0xFFFFFFu);
  auto span = static_cast<std::uint64_t>(high - low + 1);
  return low + static_cast<int>((std::uint64_t{x_} * span) >> 24);
}

// The quicksort makes exactly the swaps and pivot draws of the log's written
// algorithm, so equal keys end in its order and later sorts draw on from the
// same generator state. Even with distinct keys, where any sort would give the
// order, the number of draws depends on every partition, so it is simulated.
//
// A written partition restarts both scans at the ends after each swap; those
// scans only pass positions already classified, so here they go on from where
// they stopped. That is linear per partition and quadratic overall on input
// crafted against the fixed pivot draws, so once the partitions have scanned
// more than a random order needs, a tree of rank maxima and minima takes over:
// each scan jumps to the next key on the wrong side of the pivot, the swaps of
// a partition are at most its smaller side, and the rest is O(n log^2 n).
void LocationIndex::SortIndex(int low, int high) {
  // What is owed comes first: it would have run before this sort.
  if (sortOwed_) Settle();
  low = std::max(low, 1);
  high = std::min(high, count());
  if (low >= high) return;
  if (!packed_.empty() && low == 1 && high == count()) {
    // The entries as loaded are sorted where they lie.
    SortPacked(packed_, 1);
    Unpack();
    return;
  }
  Settle();
  SortEntries(low, high);
}

void LocationIndex::SortEntries(int low, int high) const {
  if (low >= high) return;
  const int size = high - low + 1;
  LocationEntry* first = entries_.data() + (low - 1);
  // The sort runs on compact copies that compare as words; the entries are
  // rebuilt from them once at the end.
  PackedEntries items(static_cast<std::size_t>(size));
  for (int k = 0; k < size; ++k)
    items[k] = ItemOf(order_.Sortable(first[k].key), first[k].dayRecord);
  SortPacked(items, low);
  for (int k = 0; k < size; ++k) UnpackInto(items[k], order_, first[k]);
}

void LocationIndex::SortPacked(std::span<PackedEntry> items, int low) const {
  const int size = static_cast<int>(items.size());
  // Only once the tree takes over: the ranks it is built on, moved with the items.
  std::vector<int> rank;
  std::optional<RankTree> tree;
  std::int64_t scanBudget =
      std::int64_t{kScanBudgetPerLevel} * size * std::bit_width(unsigned(size));
  auto swap = [&](int a, int b) {
    if (a == b) return;
    std::swap(items[a], items[b]);
    if (tree) {
      std::swap(rank[a], rank[b]);
      tree->Set(a, rank[a]);
      tree->Set(b, rank[b]);
    }
  };

  // Positions from..to relative to low. The smaller side is sorted first, as
  // written, by recursion; the larger by looping, so the stack stays shallow.
  auto sort = [&](auto& self, int from, int to) -> void {
    while (from < to) {
      if (to - from == 1) {
        if (Less(items[to], items[from])) swap(from, to);
        return;
      }
      swap(to, Draw(low + from, low + to) - low);
      scanBudget -= to - from + 1;
      if (!tree && scanBudget < 0) {
        rank = DenseRanks(items);
        tree.emplace(rank);
      }
      int i = from;
      int j = to;
      if (tree) {
        const int pivot = rank[to];
        for (;;) {
          i = tree->FirstAbove(i, j - 1, pivot);
          if (i < j) j = tree->LastBelow(i + 1, j, pivot);
          if (i >= j) break;
          swap(i, j);
        }
      } else {
        i = ScanAndSwap(items, from, to, swap);
      }
      swap(i, to);
      if (i - from < to - i) {
        self(self, from, i - 1);
        from = i + 1;
      } else {
        self(self, i + 1, to);
        to = i - 1;
      }
    }
  };
  sort(sort, 0, size - 1);
}

bool LocationIndex::InsertIndexEntry(const IndexKey& key, std::int16_t dayRecord) {
  Settle();
  if (Full()) return false;
  // After the last key smaller than the new one: before every equal key.
  int n = count();
  while (n > 0 && order_.Compare(entries_[n - 1].key, key) >= 0) --n;
  entries_.insert(entries_.begin() + n, LocationEntry{key, dayRecord});
  return true;
}

}  // namespace lunker
