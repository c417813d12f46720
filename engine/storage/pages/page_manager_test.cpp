/*
 * Exercises the page manager through testing::MapPageStore, a store that keeps page bytes in the
 * map `stored`, returned numbers in `freeNumbers`, and counts `reads` and `writes`. The two
 * helpers make one pinned access each, pairing GetPage with ReleasePage as the manager requires,
 * and read or change only the first data byte. The tests then check four things: sessions do not
 * see each other's changes until applied; allocations and frees follow the session; pins, page
 * types and failed reads raise errors; and the shared cache keeps the most recently used pages
 * within its capacity.
 */
#include "engine/storage/pages/page_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "engine/core/errors.h"
#include "engine/testing/map_page_store.h"
#include "engine/testing/error_capture.h"

namespace dud {
namespace {

using testing::CodeOf;

uint8_t FirstDataByte(testing::MapPageStore& store, int32_t session, int32_t pageNo) {
  TDUDPage& page = store.GetPage(session, pageNo, kAnyPageType);
  uint8_t value = page.Data()[0];
  store.ReleasePage(page);
  return value;
}

void WriteFirstDataByte(testing::MapPageStore& store, int32_t session, int32_t pageNo, uint8_t value) {
  TDUDPage& page = store.GetPage(session, pageNo, kAnyPageType);
  page.Data()[0] = value;
  // The flag must be set before ReleasePage, or the changed bytes are not kept as the session's
  // change.
  page.Dirty = true;
  store.ReleasePage(page);
}

TEST(PageManager, SessionsSeeOnlyTheirOwnChangesUntilApplied) {
  testing::MapPageStore store;
  TDUDPage& page = store.AllocatePage(1, ptTableRecord);
  const int32_t pageNo = page.PageNo();
  page.Data()[0] = 7;
  store.ReleasePage(page);
  store.ApplyChanges(1);
  // Data()[0] sits at byte page_header::kSize of the stored page, just after the header.
  EXPECT_EQ(store.stored[pageNo][page_header::kSize], 7);

  WriteFirstDataByte(store, 1, pageNo, 8);
  WriteFirstDataByte(store, 1, pageNo, 9);  // repeated changes to one page cost one write
  EXPECT_EQ(FirstDataByte(store, 1, pageNo), 9);
  // Session 2 still reads the applied value 7, because session 1's changes are private until
  // ApplyChanges.
  EXPECT_EQ(FirstDataByte(store, 2, pageNo), 7);
  EXPECT_TRUE(store.HasChanges(1));
  EXPECT_FALSE(store.HasChanges(2));

  const int writes = store.writes;
  store.ApplyChanges(1);
  // Two changes to the same page since the last apply give exactly one store write.
  EXPECT_EQ(store.writes, writes + 1);
  EXPECT_EQ(FirstDataByte(store, 2, pageNo), 9);

  WriteFirstDataByte(store, 2, pageNo, 10);
  store.CancelChanges(2);
  EXPECT_EQ(FirstDataByte(store, 1, pageNo), 9);
  EXPECT_EQ(FirstDataByte(store, 2, pageNo), 9);
}

TEST(PageManager, AllocationsAndFreesFollowTheSession) {
  testing::MapPageStore store;
  TDUDPage& kept = store.AllocatePage(1, ptTableIndex);
  const int32_t keptNo = kept.PageNo();
  EXPECT_EQ(kept.PageType(), ptTableIndex);
  store.ReleasePage(kept);
  TDUDPage& dropped = store.AllocatePage(1, ptTableIndex);
  const int32_t droppedNo = dropped.PageNo();
  store.ReleasePage(dropped);
  store.CancelChanges(1);  // both allocations are returned
  // Cancelling returns both allocated numbers to the store's free list and stores neither page.
  EXPECT_EQ(store.freeNumbers.size(), 2u);
  EXPECT_EQ(store.stored.count(keptNo), 0u);
  EXPECT_EQ(store.stored.count(droppedNo), 0u);

  TDUDPage& page = store.AllocatePage(1, ptTableIndex);
  const int32_t pageNo = page.PageNo();
  store.ReleasePage(page);
  store.ApplyChanges(1);
  store.FreePage(1, pageNo);
  // A free is only remembered in the session's freed list until ApplyChanges hands it to the
  // store.
  EXPECT_EQ(store.stored.count(pageNo), 1u);  // freed only when the changes are applied
  store.ApplyChanges(1);
  EXPECT_EQ(store.stored.count(pageNo), 0u);
}

TEST(PageManager, PinsTypesAndUnreadablePages) {
  testing::MapPageStore store;
  TDUDPage& page = store.AllocatePage(1, ptTableRecord);
  const int32_t pageNo = page.PageNo();
  store.ReleasePage(page);
  store.ApplyChanges(1);

  TDUDPage& pinned = store.GetPage(1, pageNo, ptTableRecord);
  // Session 1 holds a pin on the page, and session 2 asking for it raises 20090.
  EXPECT_EQ(CodeOf([&] { store.GetPage(2, pageNo, ptTableRecord); }), 20090);
  // Applying raises 20152 while one of the session's pages is still pinned.
  EXPECT_EQ(CodeOf([&] { store.ApplyChanges(1); }), 20152);
  pinned.Dirty = true;
  // Setting Dirty on a pinned page does not yet make it a private copy, so cancelling has nothing
  // to drop.
  EXPECT_EQ(CodeOf([&] { store.CancelChanges(1); }), 0);  // still in the shared cache, nothing private yet
  store.ReleasePage(pinned);
  store.CancelChanges(1);
  EXPECT_EQ(CodeOf([&] { store.GetPage(-1, pageNo, kAnyPageType); }), 20186);

  testing::MapPageStore other;
  TDUDPage& typed = other.AllocatePage(1, ptTableBlob);
  const int32_t typedNo = typed.PageNo();
  other.ReleasePage(typed);
  other.ApplyChanges(1);
  // With capacity 0, a released page is not kept, so each GetPage below goes to the store.
  other.SetCacheCapacity(0);  // nothing stays cached: every GetPage reads
  other.ReleasePage(other.GetPage(1, typedNo, kAnyPageType));
  EXPECT_EQ(CodeOf([&] { other.GetPage(1, typedNo, ptTableIndex); }), 20153);
  other.unreadable.insert(typedNo);
  const int reads = other.reads;
  EXPECT_EQ(CodeOf([&] { other.GetPage(1, typedNo, kAnyPageType); }), 20167);
  EXPECT_EQ(CodeOf([&] { other.GetPage(1, typedNo, kAnyPageType); }), 20167);
  // Both failing calls read the store, so the unreadable page was not cached between them.
  EXPECT_EQ(other.reads, reads + 2);  // the failed read was not cached
  EXPECT_EQ(other.CachedPageCount(), 0u);
}

TEST(PageManager, CacheKeepsTheRecentlyUsedPagesWithinCapacity) {
  testing::MapPageStore store;
  std::vector<int32_t> numbers;
  for (int i = 0; i < 10; ++i) {
    TDUDPage& page = store.AllocatePage(1, ptTableRecord);
    numbers.push_back(page.PageNo());
    store.ReleasePage(page);
  }
  store.ApplyChanges(1);
  store.SetCacheCapacity(3);
  for (int32_t n : numbers) FirstDataByte(store, 1, n);
  // Reading ten pages through a cache of three leaves at most three cached.
  EXPECT_LE(store.CachedPageCount(), 3u);
  int reads = store.reads;
  FirstDataByte(store, 1, numbers[9]);  // the most recent stays cached
  EXPECT_EQ(store.reads, reads);
  // numbers[0] was read first, so it was evicted and needs a fresh read.
  FirstDataByte(store, 1, numbers[0]);  // the oldest was evicted
  EXPECT_EQ(store.reads, reads + 1);
}

}  // namespace
}  // namespace dud
