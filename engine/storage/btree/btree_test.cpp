#include "engine/storage/btree/btree.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "engine/core/errors.h"
#include "engine/core/value_encoding.h"
#include "engine/testing/map_page_store.h"

namespace dud {
namespace {

// Entries of the model: a signed 32-bit key and a 6-byte value ordered as a record address.
struct Entry {
  int32_t key;
  int32_t page;
  uint16_t slot;
  auto operator<=>(const Entry&) const = default;
};

class BTreeTest : public ::testing::Test {
 protected:
  static constexpr int32_t kSession = 1;

  explicit BTreeTest(int32_t pageSize = 256) : store(pageSize) {}

  void SetUp() override {
    root = TDUDBTree::CreateRoot(store, kSession, 4, 6);
    tree = std::make_unique<TDUDBTree>(
        store, kSession, root, 4, 6,
        TDUDBTree::KeyComparator{
            [](void* test, int32_t, const uint8_t* a, const uint8_t*, const uint8_t* b, const uint8_t*) {
              ++static_cast<BTreeTest*>(test)->keyComparisons;
              int32_t x = LoadLE<int32_t>(a), y = LoadLE<int32_t>(b);
              return x < y ? -1 : x > y ? 1 : 0;
            },
            this},
        [](const uint8_t* a, const uint8_t* b) {
          int32_t pa = LoadLE<int32_t>(a), pb = LoadLE<int32_t>(b);
          if (pa != pb) return pa < pb ? -1 : 1;
          uint16_t sa = LoadLE<uint16_t>(a + 4), sb = LoadLE<uint16_t>(b + 4);
          return sa < sb ? -1 : sa > sb ? 1 : 0;
        });
  }

  static void Encode(const Entry& e, uint8_t* key, uint8_t* value) {
    StoreLE(key, e.key);
    StoreLE(value, e.page);
    StoreLE(value + 4, e.slot);
  }
  void Insert(const Entry& e) {
    uint8_t key[4], value[6];
    Encode(e, key, value);
    tree->Insert(key, value);
    model.insert(e);
  }
  bool Delete(const Entry& e) {
    uint8_t key[4], value[6];
    Encode(e, key, value);
    model.erase(e);
    return tree->Delete(key, value);
  }
  Entry Read(const TDUDKeyPath& path) {
    uint8_t key[4], value[6];
    tree->ReadEntry(path, key, value);
    return {LoadLE<int32_t>(key), LoadLE<int32_t>(value), LoadLE<uint16_t>(value + 4)};
  }
  std::vector<Entry> Walk(bool forwards) {
    std::vector<Entry> entries;
    TDUDKeyPath path;
    if (!(forwards ? tree->First(path) : tree->Last(path))) return entries;
    do entries.push_back(Read(path));
    while (tree->Step(path, forwards));
    return entries;
  }
  // The tree against the model: integrity, both walking directions, and positions of a sample.
  void Verify(std::mt19937& random) {
    tree->CheckIntegrity();
    std::vector<Entry> expected(model.begin(), model.end());
    ASSERT_EQ(Walk(true), expected);
    std::vector<Entry> backwards(expected.rbegin(), expected.rend());
    ASSERT_EQ(Walk(false), backwards);
    ASSERT_EQ(tree->EntryCount(), static_cast<int64_t>(expected.size()));
    for (int i = 0; i < 20 && !expected.empty(); ++i) {
      size_t n = random() % expected.size();
      uint8_t key[4], value[6];
      Encode(expected[n], key, value);
      TDUDKeyPath path;
      ASSERT_TRUE(tree->Find(key, value, path));
      ASSERT_EQ(tree->PositionOf(path), static_cast<int64_t>(n + 1));
      TDUDKeyPath byPosition;
      ASSERT_TRUE(tree->PathAtPosition(static_cast<int64_t>(n + 1), byPosition));
      ASSERT_EQ(Read(byPosition), expected[n]);
    }
  }
  void Commit() { store.ApplyChanges(kSession); }

  testing::MapPageStore store;
  int32_t root = -1;
  std::unique_ptr<TDUDBTree> tree;
  std::multiset<Entry> model;
  int64_t keyComparisons = 0;
};

TEST_F(BTreeTest, MatchesAnOrderedModelThroughGrowthAndShrinking) {
  std::mt19937 random(11);
  int32_t nextSlot = 0;
  auto nextEntry = [&](int32_t key) { return Entry{key, nextSlot / 100, static_cast<uint16_t>(nextSlot++ % 100)}; };
  // Ascending, descending, then random keys with many duplicates.
  for (int32_t k = 0; k < 40000; ++k) Insert(nextEntry(k));
  Verify(random);
  EXPECT_EQ(tree->RootPageNo(), root);
  for (int32_t k = 40000; k > 0; --k) Insert(nextEntry(-k));
  Verify(random);
  for (int i = 0; i < 120000; ++i) Insert(nextEntry(static_cast<int32_t>(random() % 500)));
  Commit();
  Verify(random);

  // Random deletes down to empty, checking along the way.
  std::vector<Entry> all(model.begin(), model.end());
  std::shuffle(all.begin(), all.end(), random);
  for (size_t i = 0; i < all.size(); ++i) {
    ASSERT_TRUE(Delete(all[i]));
    if (i % 40000 == 0) {
      Commit();
      Verify(random);
    }
  }
  Commit();
  Verify(random);
  EXPECT_EQ(tree->RootPageNo(), root);
  EXPECT_EQ(tree->PageNumbers(), std::vector<int32_t>{root});  // every other page is free again
  EXPECT_EQ(store.stored.size(), 1u);
  TDUDKeyPath path;
  EXPECT_FALSE(tree->First(path));
}

TEST_F(BTreeTest, FindsAndRefusesWhatIsNotThere) {
  for (int32_t k = 0; k < 500; ++k) Insert({k % 10, k, 0});
  uint8_t key[4], value[6];
  Encode({3, 999, 0}, key, value);
  TDUDKeyPath path;
  EXPECT_FALSE(tree->Find(key, value, path));
  EXPECT_FALSE(tree->Delete(key, value));
  ASSERT_TRUE(tree->FindFirstNotBelow(key, path));
  EXPECT_EQ(Read(path), (Entry{3, 3, 0}));  // the first of the duplicates
  StoreLE<int32_t>(key, 10);
  EXPECT_FALSE(tree->FindFirstNotBelow(key, path));
  EXPECT_FALSE(tree->PathAtPosition(501, path));
  EXPECT_FALSE(tree->PathAtPosition(0, path));
}

// An insert at a place LocateKey found lands where Insert would put it, across leaf ends and
// splits; a place the leaf no longer matches is refused and nothing is written.
TEST_F(BTreeTest, InsertsAtALocatedPlaceOrRefusesAStaleOne) {
  std::mt19937 random(5);
  for (int32_t k = 0; k < 4000; k += 2) Insert({k, k, 0});
  std::vector<int32_t> odd;
  for (int32_t k = -1; k < 4002; k += 2) odd.push_back(k);
  std::shuffle(odd.begin(), odd.end(), random);
  for (int32_t k : odd) {
    uint8_t key[4], value[6];
    Encode({k, k, 1}, key, value);
    TDUDKeyPath place;
    tree->LocateKey(key, place);
    ASSERT_TRUE(tree->InsertAt(place, key, value)) << k;
    model.insert({k, k, 1});
  }
  Verify(random);

  tree->Clear();
  model.clear();
  for (int32_t k : {0, 2, 4, 6}) Insert({k, k, 0});
  uint8_t key[4], value[6];
  Encode({3, 3, 0}, key, value);
  TDUDKeyPath place;
  tree->LocateKey(key, place);
  // Same entry count, but 3 no longer orders at the place.
  ASSERT_TRUE(Delete({2, 2, 0}));
  Insert({5, 5, 0});
  TDUDKeyPath stale = place;
  EXPECT_FALSE(tree->InsertAt(stale, key, value));
  Insert({1, 1, 0});  // another entry count
  EXPECT_FALSE(tree->InsertAt(place, key, value));
  Verify(random);
}

// A delete from the path a search left behind removes that entry, with every merge and the
// collapse of the root the tree needs; a path whose leaf no longer holds the value at its entry
// is refused and nothing changes.
TEST_F(BTreeTest, DeletesAtAFoundEntryOrRefusesAStaleOne) {
  std::mt19937 random(3);
  TDUDFoundEntry found;
  tree->RememberSearchesIn(found);
  for (int32_t k = 0; k < 6000; ++k) Insert({k % 1500, k, 0});
  std::vector<Entry> all(model.begin(), model.end());
  std::shuffle(all.begin(), all.end(), random);
  for (size_t i = 0; i < all.size(); ++i) {
    uint8_t key[4], value[6];
    Encode(all[i], key, value);
    found.Forget();
    ASSERT_TRUE(i % 2 ? tree->Find(key, value, found.Path) : tree->FindFirstNotBelow(key, found.Path));
    ASSERT_EQ(found.SessionID, kSession);
    // A search by key lands on the first entry of the key, maybe another one than the one to go.
    const bool other = Read(found.Path) != all[i];
    ASSERT_EQ(tree->DeleteAt(found.Path, value), !other) << i;
    if (other) {
      ASSERT_TRUE(tree->Delete(key, value));
    }
    model.erase(all[i]);
    if (i % 1500 == 0) Verify(random);
  }
  Verify(random);
  EXPECT_EQ(tree->PageNumbers(), std::vector<int32_t>{root});

  for (int32_t k = 0; k < 50; ++k) Insert({k, k, 0});
  uint8_t key[4], value[6];
  Encode({20, 20, 0}, key, value);
  TDUDKeyPath path;
  ASSERT_TRUE(tree->Find(key, value, path));
  TDUDKeyPath stale = path, neighbour = path;
  neighbour.Leaf().EntryNo += neighbour.Leaf().EntryNo > 0 ? -1 : 1;
  ASSERT_TRUE(Delete(Read(neighbour)));  // the leaf's count changed
  EXPECT_FALSE(tree->DeleteAt(stale, value));
  ASSERT_TRUE(tree->Find(key, value, path));
  Encode({20, 21, 0}, key, value);  // another value at the entry
  EXPECT_FALSE(tree->DeleteAt(path, value));
  Verify(random);
}

// Stepping from a remembered entry reads the neighbour under one pin while it is on the same
// leaf, reports a leaf end for Step to cross, and notices a leaf that changed.
TEST_F(BTreeTest, StepsFromAHeldEntryWithinItsLeaf) {
  for (int32_t k = 0; k < 300; ++k) Insert({k, k, 0});
  std::vector<Entry> walked;
  TDUDKeyPath path;
  ASSERT_TRUE(tree->First(path));
  walked.push_back(Read(path));
  int leafEnds = 0;
  for (;;) {
    uint8_t key[4], held[6], next[6];
    Encode(walked.back(), key, held);
    const TDUDBTree::HeldStep step = tree->StepFromHeldEntry(path, held, true, next);
    ASSERT_NE(step, TDUDBTree::HeldStep::NotHeld);
    if (step == TDUDBTree::HeldStep::LeafEnd) {
      ++leafEnds;
      if (!tree->Step(path, true)) break;
    }
    walked.push_back(Read(path));
    if (step == TDUDBTree::HeldStep::Moved) {
      ASSERT_EQ(LoadLE<int32_t>(next), walked.back().page);
    }
  }
  EXPECT_EQ(walked, std::vector<Entry>(model.begin(), model.end()));
  EXPECT_GT(leafEnds, 1);

  ASSERT_TRUE(tree->First(path));
  uint8_t key[4], held[6], next[6];
  Encode({0, 0, 0}, key, held);
  Insert({-1, -1, 0});
  EXPECT_EQ(tree->StepFromHeldEntry(path, held, true, next), TDUDBTree::HeldStep::NotHeld);
}

// Separators carry no value, so where one key runs over hundreds of leaves only the entries can
// place a target among them; every search must still cost comparisons in proportion to the depth
// of the tree, not to the length of the run.
TEST_F(BTreeTest, SearchesInALongRunOfEqualKeysStayLogarithmic) {
  constexpr int32_t kRun = 20000;
  std::vector<Entry> run;
  for (int32_t i = 0; i < kRun; ++i) run.push_back({7, i / 100, static_cast<uint16_t>(i % 100)});
  std::mt19937 random(5);
  std::shuffle(run.begin(), run.end(), random);
  for (int32_t k = 0; k < 300; ++k) Insert({k % 3 == 0 ? 6 : 8, k, 0});  // neighbours below and above
  // About 14 levels of binary search over the entries, each costing at most a few comparisons.
  constexpr int64_t kBound = 80;
  int64_t worst = 0;
  auto measure = [&](auto operation) {
    keyComparisons = 0;
    operation();
    worst = std::max(worst, keyComparisons);
  };
  for (const Entry& e : run) measure([&] { Insert(e); });
  EXPECT_LE(worst, kBound);
  Verify(random);

  uint8_t key[4], value[6];
  TDUDKeyPath path;
  worst = 0;
  for (int i = 0; i < 200; ++i) {
    Encode(run[static_cast<size_t>(i)], key, value);
    measure([&] { ASSERT_TRUE(tree->Find(key, value, path)); });
    EXPECT_EQ(Read(path), run[static_cast<size_t>(i)]);
    measure([&] { ASSERT_TRUE(Delete(run[static_cast<size_t>(i)])); });
  }
  // The run's first entry, and the first entry after the run.
  measure([&] { ASSERT_TRUE(tree->FindFirstNotBelow(key, path)); });
  EXPECT_EQ(Read(path), *model.lower_bound({7, 0, 0}));
  measure([&] { ASSERT_TRUE(tree->FindFirstAbove(key, path)); });
  EXPECT_EQ(Read(path), (Entry{8, 1, 0}));
  EXPECT_LE(worst, kBound);
  Verify(random);
}

TEST_F(BTreeTest, ClearAndDropFreeThePages) {
  for (int32_t k = 0; k < 1000; ++k) Insert({k, k, 0});
  Commit();
  EXPECT_GT(store.stored.size(), 10u);
  tree->Clear();
  Commit();
  EXPECT_EQ(store.stored.size(), 1u);
  EXPECT_EQ(tree->EntryCount(), 0);
  Insert({1, 1, 1});
  tree->Drop();
  Commit();
  EXPECT_TRUE(store.stored.empty());
}

TEST_F(BTreeTest, DamagedPagesAreReported) {
  for (int32_t k = 0; k < 200; ++k) Insert({k, k, 0});
  Commit();
  // Swap two entries of a leaf: the order check finds it.
  TDUDKeyPath path;
  ASSERT_TRUE(tree->First(path));
  std::vector<uint8_t>& leaf = store.stored[path.Leaf().PageNo];
  uint8_t* entries = leaf.data() + page_header::kSize + 18;
  std::swap_ranges(entries, entries + 10, entries + 10);
  store.SetCacheCapacity(0);
  store.ApplyChanges(kSession);
  try {
    tree->CheckIntegrity();
    FAIL();
  } catch (const EDUDException& e) {
    EXPECT_EQ(e.NativeError(), 20028);
  }
  // An entry count beyond what the page holds is refused before any entry is read.
  StoreLE<uint16_t>(leaf.data() + page_header::kSize + 14, 9999);
  try {
    tree->EntryCount();
    FAIL();
  } catch (const EDUDException& e) {
    EXPECT_EQ(e.NativeError(), 20194);
  }
}

}  // namespace
}  // namespace dud
