#include <gtest/gtest.h>

#include "engine/storage/pages/page_manager.h"
#include "engine/testing/error_capture.h"
#include "engine/testing/map_page_store.h"

namespace dud {
namespace {

using testing::CodeOf;
using testing::MapPageStore;

constexpr int32_t kSession = 1;

int32_t NewPage(MapPageStore& store, uint8_t value) {
  TDUDPage& page = store.AllocatePage(kSession, ptTableRecord);
  page.Data()[0] = value;
  store.ReleasePage(page);
  return page.PageNo();
}

uint8_t Value(MapPageStore& store, int32_t pageNo) {
  TDUDPage& page = store.GetPage(kSession, pageNo, kAnyPageType);
  const uint8_t value = page.Data()[0];
  store.ReleasePage(page);
  return value;
}

void SetValue(MapPageStore& store, int32_t pageNo, uint8_t value) {
  TDUDPage& page = store.GetPage(kSession, pageNo, kAnyPageType);
  page.Data()[0] = value;
  page.Dirty = true;
  store.ReleasePage(page);
}

// Going back to a mark restores the session's changes as they were there, in memory or spilled
// to the scratch file: pages changed before the mark get their bytes back, pages changed first or
// allocated since are dropped (their numbers free again), pages freed since stay. Marks nest, and
// what the session changed before a mark is applied with its other changes.
TEST(PageSavepoints, GoingBackRestoresTheSessionsChangesAsTheyWereAtTheMark) {
  for (const bool spill : {false, true}) {
    MapPageStore store;
    store.SetSpillChanges(spill);
    store.SetCacheCapacity(spill ? 1 : 100);
    const int32_t changed = NewPage(store, 1), untouched = NewPage(store, 2), freed = NewPage(store, 3);
    store.ApplyChanges(kSession);
    SetValue(store, changed, 10);

    store.MarkSavepoint(kSession);
    SetValue(store, changed, 11);
    SetValue(store, untouched, 20);
    const int32_t added = NewPage(store, 30);
    store.FreePage(kSession, freed);
    store.MarkSavepoint(kSession);
    SetValue(store, changed, 12);
    NewPage(store, 40);
    store.RollbackToSavepoint(kSession);
    EXPECT_EQ(Value(store, changed), 11) << spill;
    EXPECT_EQ(Value(store, added), 30) << spill;
    store.RollbackToSavepoint(kSession);
    EXPECT_EQ(Value(store, changed), 10) << spill;
    EXPECT_EQ(Value(store, untouched), 2) << spill;
    EXPECT_EQ(store.stored.count(added), 0u) << spill << ": an allocation since the mark is freed";
    EXPECT_EQ(CodeOf([&] { store.RollbackToSavepoint(kSession); }), 31048) << spill;

    store.ApplyChanges(kSession);
    EXPECT_EQ(store.stored.at(changed)[page_header::kSize], 10) << spill;
    EXPECT_EQ(store.stored.at(untouched)[page_header::kSize], 2) << spill;
    EXPECT_EQ(store.stored.count(freed), 1u) << spill << ": a free since the mark is forgotten";
  }
}

// A released mark keeps the changes made since it; cancelling the session ends every mark.
TEST(PageSavepoints, ReleasedMarksKeepTheChangesAndCancellingEndsThemAll) {
  MapPageStore store;
  const int32_t pageNo = NewPage(store, 1);
  store.ApplyChanges(kSession);
  store.MarkSavepoint(kSession);
  store.MarkSavepoint(kSession);
  SetValue(store, pageNo, 2);
  store.ReleaseSavepoint(kSession);
  SetValue(store, pageNo, 3);
  store.RollbackToSavepoint(kSession);
  EXPECT_EQ(Value(store, pageNo), 1);

  store.MarkSavepoint(kSession);
  SetValue(store, pageNo, 4);
  store.CancelChanges(kSession);
  EXPECT_EQ(CodeOf([&] { store.RollbackToSavepoint(kSession); }), 31048);
  EXPECT_EQ(Value(store, pageNo), 1);
}

}  // namespace
}  // namespace dud
