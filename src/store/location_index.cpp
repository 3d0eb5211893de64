#include "store/location_index.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <optional>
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

// Dense ranks of the keys (equal keys, equal ranks), so the sort compares integers.
std::vector<int> DenseRanks(const LocationEntry* entries, int size) {
  struct Item {
    std::uint64_t words[4];
    int origin;
  };
  std::vector<Item> items(static_cast<std::size_t>(size));
  for (int k = 0; k < size; ++k) {
    const std::uint8_t* key = entries[k].key.bytes.data();
    Item& item = items[static_cast<std::size_t>(k)];
    for (std::size_t w = 0; w < 3; ++w) item.words[w] = BigEndian64(key + 8 * w);
    std::uint64_t tail = 0;
    for (std::size_t b = 24; b < kIndexKeyLength; ++b) tail = tail << 8 | key[b];
    item.words[3] = tail;
    item.origin = k;
  }
  auto less = [](const Item& a, const Item& b) {
    for (int w = 0; w < 4; ++w) {
      if (a.words[w] != b.words[w]) return a.words[w] < b.words[w];
    }
    return false;
  };
  std::sort(items.begin(), items.end(), less);
  std::vector<int> rank(static_cast<std::size_t>(size));
  for (std::size_t k = 0, r = 0; k < items.size(); ++k) {
    if (k > 0 && less(items[k - 1], items[k])) ++r;
    rank[static_cast<std::size_t>(items[k].origin)] = static_cast<int>(r);
  }
  return rank;
}

}  // namespace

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
  low = std::max(low, 1);
  high = std::min(high, count());
  if (low >= high) return;
  const int size = high - low + 1;
  LocationEntry* first = entries_.data() + (low - 1);

  // The sort runs on ranks and the input slot at each place; the entries move once at the end.
  std::vector<int> rank = DenseRanks(first, size);
  std::vector<int> origin(static_cast<std::size_t>(size));
  for (int k = 0; k < size; ++k) origin[static_cast<std::size_t>(k)] = k;

  std::optional<RankTree> tree;
  std::int64_t scanBudget =
      std::int64_t{kScanBudgetPerLevel} * size * std::bit_width(unsigned(size));
  auto swap = [&](int a, int b) {
    if (a == b) return;
    std::swap(rank[a], rank[b]);
    std::swap(origin[a], origin[b]);
    if (tree) {
      tree->Set(a, rank[a]);
      tree->Set(b, rank[b]);
    }
  };

  // Positions from..to relative to low. The smaller side is sorted first, as
  // written, by recursion; the larger by looping, so the stack stays shallow.
  auto sort = [&](auto& self, int from, int to) -> void {
    while (from < to) {
      if (to - from == 1) {
        if (rank[from] > rank[to]) swap(from, to);
        return;
      }
      swap(to, PickPivot(low + from, low + to) - low);
      const int pivot = rank[to];
      scanBudget -= to - from + 1;
      if (!tree && scanBudget < 0) tree.emplace(rank);
      int i = from;
      int j = to;
      for (;;) {
        if (tree) {
          i = tree->FirstAbove(i, j - 1, pivot);
          if (i < j) j = tree->LastBelow(i + 1, j, pivot);
        } else {
          while (i < j && rank[i] <= pivot) ++i;
          while (i < j && rank[j] >= pivot) --j;
        }
        if (i >= j) break;
        swap(i, j);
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

  std::vector<LocationEntry> sorted(static_cast<std::size_t>(size));
  for (int k = 0; k < size; ++k) sorted[static_cast<std::size_t>(k)] = first[origin[k]];
  std::copy(sorted.begin(), sorted.end(), first);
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
