#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "store/file_io.h"
#include "store/location_index.h"
#include "store/log_files.h"
#include "store/records.h"
#include "support/crafted_sort_input.h"
#include "support/literal_sort.h"
#include "support/test_year.h"

namespace lunker {
namespace {

IndexKey Key(const std::string& location, const std::string& year = "91",
             const std::string& month = "06") {
  return MakeIndexKey(location, year, month);
}

LocationIndex IndexOf(const std::vector<std::pair<std::string, int>>& entries) {
  LocationIndex index(kTestYear);
  for (const auto& [location, day] : entries) {
    index.Append({Key(location), static_cast<std::int16_t>(day)});
  }
  return index;
}

// (first letter of the location, day) for each position, for compact checks.
std::vector<std::pair<char, int>> Contents(const LocationIndex& index) {
  std::vector<std::pair<char, int>> out;
  for (int p = 1; p <= index.count(); ++p) {
    out.emplace_back(static_cast<char>(index.at(p).key.bytes[0]), index.at(p).dayRecord);
  }
  return out;
}

// The state of the generator: with a span of 2^24 the draw is x itself.
int NextDraw(LocationIndex& index) { return index.PickPivot(0, (1 << 24) - 1); }

TEST(StoreLocationIndex, FreshGeneratorFirstDraws) {
  LocationIndex a(kTestYear);
  EXPECT_EQ(a.PickPivot(1, 10), 8);
  LocationIndex b(kTestYear);
  EXPECT_EQ(NextDraw(b), 11837123);
}

TEST(StoreLocationIndex, ShortRangesDrawNoPivot) {
  LocationIndex index = IndexOf({{"B", 1}, {"A", 2}});
  index.SortIndex(1, 0);
  index.SortIndex(1, 1);
  EXPECT_EQ(Contents(index), (std::vector<std::pair<char, int>>{{'B', 1}, {'A', 2}}));
  index.SortIndex(1, 2);
  EXPECT_EQ(Contents(index), (std::vector<std::pair<char, int>>{{'A', 2}, {'B', 1}}));
  EXPECT_EQ(index.PickPivot(1, 10), 8);  // still the first draw
}

TEST(StoreLocationIndex, StartUpSortOrdersTiesAsWritten) {
  LocationIndex equal = IndexOf({{"A", 1}, {"A", 2}, {"A", 3}, {"A", 4}, {"A", 5}});
  equal.SortIndex();
  EXPECT_EQ(Contents(equal),
            (std::vector<std::pair<char, int>>{{'A', 1}, {'A', 5}, {'A', 2}, {'A', 3}, {'A', 4}}));

  LocationIndex mixed = IndexOf({{"B", 1}, {"A", 2}, {"B", 3}, {"A", 4}});
  mixed.SortIndex();
  EXPECT_EQ(Contents(mixed),
            (std::vector<std::pair<char, int>>{{'A', 2}, {'A', 4}, {'B', 1}, {'B', 3}}));
}

TEST(StoreLocationIndex, KeyOrderIsLocationThenYearInItsCenturyThenMonth) {
  LocationIndex index(kTestYear);
  index.Append({Key("TOLEDO BEND", "91", "06"), 1});
  index.Append({Key("TOLEDO", "91", "01"), 2});
  index.Append({Key("LAKE", "89", "12"), 3});
  index.Append({Key("LAKE", "00", "05"), 4});
  index.Append({Key("LAKE", "89", "05"), 5});
  index.Append({Key("lake", "89", "05"), 6});
  index.Append({Key("LAKE", "26", "01"), 7});
  index.Append({Key("LAKE", "95", "06"), 8});
  index.SortIndex();
  std::vector<int> days;
  for (int p = 1; p <= index.count(); ++p) days.push_back(index.at(p).dayRecord);
  // 1989 before 1995 before 2000 before 2026; TOLEDO before TOLEDO BEND; lower
  // case after all upper case. The keys keep their stored bytes.
  EXPECT_EQ(days, (std::vector<int>{5, 3, 8, 4, 7, 2, 1, 6}));
  EXPECT_EQ(index.at(1).key, Key("LAKE", "89", "05"));
}

// The window is the hundred years that end ten years after the current one,
// so it moves with the calendar; a year that is not two digits (a damaged log)
// compares by its bytes, here before and after every two-digit year.
TEST(StoreLocationIndex, YearsFollowTheCenturyWindowOfTheCurrentYear) {
  struct Case {
    int currentYear;
    std::vector<const char*> ascending;
  };
  for (const Case& c : {
           Case{2026, {"  ", "37", "89", "95", "99", "00", "26", "30", "36", "A1"}},
           Case{2019, {"30", "95", "00", "29"}},
           Case{2040, {"51", "95", "00", "37", "50"}},
           Case{2095, {"06", "99", "00", "05"}},
       }) {
    const KeyOrder order(c.currentYear);
    for (std::size_t k = 0; k < c.ascending.size(); ++k) {
      for (std::size_t m = 0; m < c.ascending.size(); ++m) {
        const int got = order.Compare(Key("LAKE", c.ascending[k]), Key("LAKE", c.ascending[m]));
        EXPECT_EQ(got < 0, k < m) << c.currentYear << ": " << c.ascending[k] << " "
                                  << c.ascending[m];
        EXPECT_EQ(got == 0, k == m)
            << c.currentYear << ": " << c.ascending[k] << " " << c.ascending[m];
      }
    }
    // The year decides before the month, and only for one location.
    EXPECT_LT(order.Compare(Key("LAKE", c.ascending[0], "12"), Key("LAKE", c.ascending[1], "01")),
              0);
    EXPECT_LT(order.Compare(Key("LAKE", c.ascending.back()), Key("POND", c.ascending[0])), 0);
  }
}

TEST(StoreLocationIndex, InsertGoesAfterSmallerAndBeforeEqualKeys) {
  struct Case {
    const char* key;
    std::vector<std::pair<char, int>> want;
  };
  for (const Case& c : {
           Case{"B", {{'A', 1}, {'B', 5}, {'B', 2}, {'B', 3}, {'C', 4}}},
           Case{"0", {{'0', 5}, {'A', 1}, {'B', 2}, {'B', 3}, {'C', 4}}},
           Case{"Z", {{'A', 1}, {'B', 2}, {'B', 3}, {'C', 4}, {'Z', 5}}},
           Case{"A", {{'A', 5}, {'A', 1}, {'B', 2}, {'B', 3}, {'C', 4}}},
       }) {
    LocationIndex index = IndexOf({{"A", 1}, {"B", 2}, {"B", 3}, {"C", 4}});
    ASSERT_TRUE(index.InsertIndexEntry(Key(c.key), 5));
    EXPECT_EQ(Contents(index), c.want) << c.key;
  }
  LocationIndex empty(kTestYear);
  ASSERT_TRUE(empty.InsertIndexEntry(Key("A"), 1));
  EXPECT_EQ(Contents(empty), (std::vector<std::pair<char, int>>{{'A', 1}}));
}

// The entries of the index file's bytes as they are, but for a month with a
// leading blank, which is read with a leading zero; a partial entry at the end
// is left out, as is whatever finds no room.
TEST(StoreLocationIndex, FileImageLoadsInFileOrder) {
  std::vector<std::uint8_t> image;
  for (const IndexEntry& entry :
       {IndexEntry{"POND", "95", " 7", 1}, IndexEntry{"LAKE", "26", "  ", -2},
        IndexEntry{"\xE9T\xC9", "A1", "12", 300}}) {
    const IndexImage bytes = Encode(entry);
    image.insert(image.end(), bytes.begin(), bytes.end());
  }
  image.insert(image.end(), 30, 'X');

  LocationIndex index(kTestYear);
  index.Append({Key("FIRST"), 9});
  index.AppendFileImage(image);
  ASSERT_EQ(index.count(), 4);
  EXPECT_EQ(index.at(2).key, MakeIndexKey("POND", "95", "07"));
  EXPECT_EQ(index.at(3).key, MakeIndexKey("LAKE", "26", "0 "));
  EXPECT_EQ(index.at(4).key, MakeIndexKey("\xE9T\xC9", "A1", "12"));
  EXPECT_EQ((std::vector<int>{index.at(2).dayRecord, index.at(3).dayRecord, index.at(4).dayRecord}),
            (std::vector<int>{1, -2, 300}));

  LocationIndex full(kTestYear);
  for (int i = 0; i < LocationIndex::kCapacity - 1; ++i) full.Append({Key("A"), 1});
  full.AppendFileImage(image);
  EXPECT_EQ(full.count(), LocationIndex::kCapacity);
  EXPECT_EQ(full.at(full.count()).key, MakeIndexKey("POND", "95", "07"));
}

// An index file held in memory, for the loads that read one.
class ImageFile : public File {
 public:
  explicit ImageFile(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  const std::string& Name() const override { return name_; }
  std::uint64_t Size() override { return bytes_.size(); }
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
    if (offset >= bytes_.size()) return 0;
    const std::size_t n = std::min<std::size_t>(out.size(), bytes_.size() - offset);
    std::memcpy(out.data(), bytes_.data() + offset, n);
    return n;
  }
  void WriteAt(std::uint64_t, std::span<const std::uint8_t>) override { std::abort(); }
  void Sync() override {}
  void LockExclusive() override {}

 private:
  std::string name_ = kIndexFileName;
  std::vector<std::uint8_t> bytes_;
};

// An index file of size entries with many equal keys, years across the
// century window and damaged, months stored with a leading blank.
std::vector<std::uint8_t> IndexFileOf(int size, unsigned seed) {
  const char* const years[] = {"95", "26", "36", "37", "00", "9 "};
  const char* const months[] = {" 6", "06", "11", "  "};
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < size; ++i) {
    const unsigned k = random() % 60;
    const IndexImage image = Encode(IndexEntry{"L" + std::to_string(k % 7), years[k % 6],
                                               months[k / 15], static_cast<std::int16_t>(i + 1)});
    bytes.insert(bytes.end(), image.begin(), image.end());
  }
  return bytes;
}

// A sort owed at load is the sort run then, whatever first needs the order:
// the same permutation, the same generator, and what follows it as after an
// eager sort. The load itself is the file's order, as the image load gives it.
TEST(StoreLocationIndex, AnOwedSortIsTheSortRunWhenItWasOwed) {
  struct Use {
    const char* what;
    int smallest;  // the fewest entries it applies to
    std::function<void(LocationIndex&)> run;
  };
  const Use uses[] = {
      {"read", 1, [](LocationIndex& index) { (void)index.at(1); }},
      {"insert", 0, [](LocationIndex& index) { index.InsertIndexEntry(Key("L3", "36", "06"), 999); }},
      {"append", 0, [](LocationIndex& index) { index.Append({Key("A"), 998}); }},
      {"draw", 0, [](LocationIndex& index) { index.PickPivot(1, 10); }},
      {"correct and sort", 2,
       [](LocationIndex& index) {
         index.SetKey(2, Key("L4", "00", "11"));
         index.SortIndex();
       }},
      {"sort part", 0, [](LocationIndex& index) { index.SortIndex(3, 40); }},
      {"sort again", 0, [](LocationIndex& index) { index.SortIndex(); }},
      {"settle", 0, [](LocationIndex& index) { index.Settle(); }},
  };
  for (int size : {0, 1, 2, 3, 500, 2114}) {
    const std::vector<std::uint8_t> file = IndexFileOf(size, static_cast<unsigned>(size));
    LocationIndex inFileOrder(kTestYear);
    inFileOrder.AppendFileImage(file);
    std::vector<LocationEntry> reference;
    for (int p = 1; p <= inFileOrder.count(); ++p) reference.push_back(inFileOrder.at(p));
    LiteralSort literal(reference, kTestYear);
    literal.SortIndex(1, size);

    for (const Use& use : uses) {
      if (size < use.smallest) continue;
      const std::string label = std::string(use.what) + " size " + std::to_string(size);
      ImageFile image(file);
      LocationIndex eager(kTestYear), owed(kTestYear);
      eager.AppendFromFile(image, static_cast<std::size_t>(size));
      owed.AppendFromFile(image, static_cast<std::size_t>(size));
      eager.SortIndex();
      owed.SortLater();
      ASSERT_EQ(owed.count(), size) << label;
      use.run(eager);
      use.run(owed);
      EXPECT_FALSE(owed.SortOwed()) << label;
      ASSERT_EQ(owed.count(), eager.count()) << label;
      for (int p = 1; p <= owed.count(); ++p) {
        ASSERT_EQ(owed.at(p).key, eager.at(p).key) << label << " position " << p;
        ASSERT_EQ(owed.at(p).dayRecord, eager.at(p).dayRecord) << label << " position " << p;
      }
      ASSERT_EQ(NextDraw(owed), NextDraw(eager)) << label;
    }

    // And the order is the literal algorithm's, with its generator after.
    ImageFile image(file);
    LocationIndex owed(kTestYear);
    owed.AppendFromFile(image, static_cast<std::size_t>(size));
    owed.SortLater();
    for (int p = 1; p <= size; ++p) {
      ASSERT_EQ(owed.at(p).key, reference[p - 1].key) << "size " << size << " position " << p;
      ASSERT_EQ(owed.at(p).dayRecord, reference[p - 1].dayRecord) << "size " << size;
    }
    ASSERT_EQ(NextDraw(owed), static_cast<int>(literal.PickPivot(0, (1 << 24) - 1)));
  }
}

// Loaded without a sort, the index is the file's entries in file order, as
// many as asked for and whole: a cut-off entry at the end is left out.
TEST(StoreLocationIndex, FileLoadKeepsFileOrder) {
  std::vector<std::uint8_t> file = IndexFileOf(300, 7);
  LocationIndex expected(kTestYear);
  expected.AppendFileImage(file);
  file.resize(file.size() - 5);
  for (std::size_t asked : {std::size_t{0}, std::size_t{1}, std::size_t{120}, std::size_t{300}}) {
    ImageFile image(file);
    LocationIndex index(kTestYear);
    index.AppendFromFile(image, asked);
    const int want = static_cast<int>(std::min<std::size_t>(asked, 299));
    ASSERT_EQ(index.count(), want) << asked;
    for (int p = 1; p <= want; ++p) {
      ASSERT_EQ(index.at(p).key, expected.at(p).key) << asked << " position " << p;
      ASSERT_EQ(index.at(p).dayRecord, expected.at(p).dayRecord) << asked << " position " << p;
    }
  }
  // After entries already there, the file's come next.
  ImageFile image(file);
  LocationIndex index(kTestYear);
  index.Append({Key("FIRST"), 9});
  index.AppendFromFile(image, 2);
  ASSERT_EQ(index.count(), 3);
  EXPECT_EQ(index.at(1).dayRecord, 9);
  EXPECT_EQ(index.at(3).key, expected.at(2).key);
}

TEST(StoreLocationIndex, NothingIsStoredPastCapacity) {
  LocationIndex index(kTestYear);
  for (int i = 0; i < LocationIndex::kCapacity; ++i) {
    ASSERT_TRUE(index.Append({Key(i % 2 ? "B" : "D"), static_cast<std::int16_t>(i + 1)}));
  }
  EXPECT_TRUE(index.Full());
  EXPECT_FALSE(index.Append({Key("A"), 1}));
  EXPECT_FALSE(index.InsertIndexEntry(Key("A"), 1));
  EXPECT_EQ(index.count(), LocationIndex::kCapacity);
  index.SortIndex();
  EXPECT_EQ(index.at(1).key, Key("B"));
  EXPECT_EQ(index.at(index.count()).key, Key("D"));
}

// The store's sort against the literal transcription: the same permutation and
// the same number of pivot draws, over several sorts sharing one generator.
void ExpectSameAsLiteral(const std::vector<LocationEntry>& start, LocationIndex& index,
                         LiteralSort& literal, std::vector<LocationEntry>& reference,
                         const std::string& what) {
  for (const auto& e : start) index.Append(e);
  reference.insert(reference.end(), start.begin(), start.end());
  index.SortIndex();
  literal.SortIndex(1, static_cast<int>(reference.size()));
  ASSERT_EQ(index.count(), static_cast<int>(reference.size()));
  for (int p = 1; p <= index.count(); ++p) {
    ASSERT_EQ(index.at(p).key, reference[p - 1].key) << what << " position " << p;
    ASSERT_EQ(index.at(p).dayRecord, reference[p - 1].dayRecord) << what << " position " << p;
  }
}

TEST(StoreLocationIndex, SortMatchesTheLiteralAlgorithm) {
  // Years on both sides of the window's edges in the years below, and one damaged.
  const char* const years[] = {"95", "26", "36", "37", "00", "9 "};
  std::mt19937 random(2114);
  for (int round = 0; round < 300; ++round) {
    int size = static_cast<int>(random() % 400);
    int distinct = 1 + static_cast<int>(random() % (round % 3 == 0 ? 3 : 40));
    std::vector<LocationEntry> entries;
    for (int i = 0; i < size; ++i) {
      int k = static_cast<int>(random() % distinct);
      entries.push_back(
          {Key("L" + std::to_string(k % 7), years[k % 6], std::to_string(10 + k / 35)),
           static_cast<std::int16_t>(i + 1)});
    }
    // Some rounds sort an already sorted index again, as after a correction.
    const int currentYear = kTestYear + round % 3 * 5;
    LocationIndex index(currentYear);
    std::vector<LocationEntry> reference;
    LiteralSort literal(reference, currentYear);
    for (int draw = 0; draw < round % 5; ++draw) {
      index.PickPivot(1, 10);
      literal.PickPivot(1, 10);
    }
    ExpectSameAsLiteral(entries, index, literal, reference, "round " + std::to_string(round));
    if (round % 4 == 0 && size > 0) {
      ExpectSameAsLiteral({}, index, literal, reference, "re-sort " + std::to_string(round));
    }
    ASSERT_EQ(NextDraw(index), static_cast<int>(literal.PickPivot(0, (1 << 24) - 1)));
  }
}

// One input of small key numbers, sorted by both from a generator that has
// already made predraws draws; true when the permutations and the generators agree.
bool SameAsLiteral(const std::vector<int>& keys, int predraws) {
  static const std::vector<IndexKey> kKeys = [] {
    std::vector<IndexKey> all;
    for (char c = 'A'; c <= 'Z'; ++c) all.push_back(Key(std::string(1, c)));
    return all;
  }();
  LocationIndex index(kTestYear);
  std::vector<LocationEntry> reference;
  LiteralSort literal(reference, kTestYear);
  for (std::size_t k = 0; k < keys.size(); ++k) {
    LocationEntry e{kKeys[static_cast<std::size_t>(keys[k])], static_cast<std::int16_t>(k + 1)};
    index.Append(e);
    reference.push_back(e);
  }
  for (int draw = 0; draw < predraws; ++draw) {
    index.PickPivot(1, 10);
    literal.PickPivot(1, 10);
  }
  index.SortIndex();
  literal.SortIndex(1, static_cast<int>(reference.size()));
  for (int p = 1; p <= index.count(); ++p) {
    if (index.at(p).dayRecord != reference[p - 1].dayRecord) return false;
  }
  return NextDraw(index) == static_cast<int>(literal.PickPivot(0, (1 << 24) - 1));
}

std::string Describe(const std::vector<int>& keys, int predraws) {
  std::string text = "after " + std::to_string(predraws) + " draws: ";
  for (int k : keys) text += static_cast<char>('A' + k);
  return text;
}

// Every input up to a length over two and three keys, where pivots most often
// equal the bounds that the sort uses to skip scans.
TEST(StoreLocationIndex, SortMatchesTheLiteralOnEverySmallInput) {
  for (int alphabet : {2, 3}) {
    const int longest = alphabet == 2 ? 12 : 8;
    for (int length = 0; length <= longest; ++length) {
      int combinations = 1;
      for (int k = 0; k < length; ++k) combinations *= alphabet;
      for (int code = 0; code < combinations; ++code) {
        std::vector<int> keys;
        for (int rest = code, k = 0; k < length; ++k, rest /= alphabet) {
          keys.push_back(rest % alphabet);
        }
        for (int predraws : {0, 1 + code % 5}) {
          ASSERT_TRUE(SameAsLiteral(keys, predraws)) << Describe(keys, predraws);
        }
      }
    }
  }
}

// Every size from 2 to 50 with few distinct keys: random, in sorted runs,
// nearly sorted, and organ-pipe shaped.
TEST(StoreLocationIndex, SortMatchesTheLiteralOnShapedInputs) {
  std::mt19937 random(32767);
  for (int size = 2; size <= 50; ++size) {
    for (int alphabet = 1; alphabet <= 6; ++alphabet) {
      for (int trial = 0; trial < 12; ++trial) {
        std::vector<int> keys(static_cast<std::size_t>(size));
        for (int& k : keys) k = static_cast<int>(random() % static_cast<unsigned>(alphabet));
        switch (trial % 4) {
          case 1: {  // sorted runs
            int run = 1 + static_cast<int>(random() % static_cast<unsigned>(size));
            for (int start = 0; start < size; start += run) {
              auto first = keys.begin() + start;
              std::sort(first, first + std::min(run, size - start));
            }
            break;
          }
          case 2:  // sorted but for one pair
            std::sort(keys.begin(), keys.end());
            std::swap(keys[random() % keys.size()], keys[random() % keys.size()]);
            break;
          case 3:  // rising then falling
            std::sort(keys.begin(), keys.begin() + size / 2);
            std::sort(keys.begin() + size / 2, keys.end(), std::greater<>());
            break;
          default:
            break;
        }
        int predraws = static_cast<int>(random() % 8);
        ASSERT_TRUE(SameAsLiteral(keys, predraws)) << Describe(keys, predraws);
      }
    }
  }
}

// Inputs crafted so that every draw, or the first third of them, picks the
// largest key of its range (then the rest in random order, where the later
// partitions swap): with distinct keys and with equal ones, from a fresh and a
// used generator, and again after one key is corrected.
TEST(StoreLocationIndex, SortMatchesTheLiteralOnCraftedInputs) {
  std::mt19937 random(1830);
  for (int size : {3, 40, 150, 500}) {
    for (int tie : {1, 2, 7}) {
      for (int predraws : {0, 3}) {
        for (bool randomRest : {false, true}) {
          const std::string what = "size " + std::to_string(size) + " tie " + std::to_string(tie) +
                                   " predraws " + std::to_string(predraws) +
                                   (randomRest ? " random rest" : "");
          LocationIndex index(kTestYear);
          std::vector<LocationEntry> reference;
          LiteralSort literal(reference, kTestYear);
          for (int draw = 0; draw < predraws; ++draw) {
            index.PickPivot(1, 10);
            literal.PickPivot(1, 10);
          }
          const int peel = randomRest ? size / 3 : size;
          std::vector<int> ranks = CraftedRanks(size, index, peel);
          for (int& r : ranks) {
            if (r < size - peel)
              r = static_cast<int>(random() % static_cast<unsigned>(size - peel));
          }
          std::vector<LocationEntry> entries;
          for (std::size_t k = 0; k < ranks.size(); ++k) {
            char text[16];
            std::snprintf(text, sizeof text, "%05d", ranks[k] / tie);
            entries.push_back({Key(text), static_cast<std::int16_t>(k + 1)});
          }
          LocationIndex fresh = index;  // the generator as the sort finds it
          ExpectSameAsLiteral(entries, index, literal, reference, what);
          if (!randomRest) {  // the input really is crafted: one draw per range of three or more
            for (int draw = 0; draw < size - 3; ++draw) fresh.PickPivot(1, 10);
            ASSERT_EQ(static_cast<std::uint32_t>(NextDraw(fresh)), literal.x) << what;
          }

          const int corrected = 1 + static_cast<int>(random() % static_cast<unsigned>(size));
          const IndexKey key = Key(corrected % 2 ? "00000" : "00003");
          index.SetKey(corrected, key);
          reference[static_cast<std::size_t>(corrected - 1)].key = key;
          ExpectSameAsLiteral({}, index, literal, reference, what + " corrected");
          ASSERT_EQ(NextDraw(index), static_cast<int>(literal.PickPivot(0, (1 << 24) - 1))) << what;
        }
      }
    }
  }
}

TEST(StoreLocationIndex, SortMatchesTheLiteralOnOrderedInputs) {
  for (int size : {2, 3, 17, 1000, 2114}) {
    std::vector<LocationEntry> ascending, equal;
    for (int i = 0; i < size; ++i) {
      char text[16];
      std::snprintf(text, sizeof text, "%05d", i);
      ascending.push_back({Key(text), static_cast<std::int16_t>(i + 1)});
      equal.push_back({Key("SAME"), static_cast<std::int16_t>(i + 1)});
    }
    std::vector<LocationEntry> descending(ascending.rbegin(), ascending.rend());
    std::vector<LocationEntry> twoKeys;  // alternating, the worst case for ties
    for (int i = 0; i < size; ++i) {
      twoKeys.push_back({Key(i % 2 ? "B" : "D"), static_cast<std::int16_t>(i + 1)});
    }
    for (const auto* input : {&ascending, &descending, &equal, &twoKeys}) {
      LocationIndex index(kTestYear);
      std::vector<LocationEntry> reference;
      LiteralSort literal(reference, kTestYear);
      ExpectSameAsLiteral(*input, index, literal, reference, "size " + std::to_string(size));
      ASSERT_EQ(NextDraw(index), static_cast<int>(literal.PickPivot(0, (1 << 24) - 1)));
    }
  }
}

}  // namespace
}  // namespace lunker
