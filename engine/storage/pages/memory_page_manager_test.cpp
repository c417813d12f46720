/*
 * Drives the in-memory page store through the page manager's session calls. Numbers come from
 * allocation, growth and reuse, and freeing takes effect at ApplyChanges. CancelChanges hands an
 * allocation back, and a saved store reloads into a fresh one while damaged streams are refused.
 */
#include "engine/storage/pages/memory_page_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "engine/core/errors.h"
#include "engine/testing/error_capture.h"

namespace dud {
namespace {

using testing::CodeOf;

TEST(MemoryPageManager, AllocatesReusesAndSavesItsPages) {
  TDUDMemoryPageManager store;
  std::vector<int32_t> numbers;
  for (int i = 0; i < 60; ++i) {
    TDUDPage& page = store.AllocatePage(0, 0);
    std::memset(page.Data(), i + 1, 16);
    numbers.push_back(page.PageNo());
    store.ReleasePage(page);
  }
  store.ApplyChanges(0);
  EXPECT_EQ(store.UsedPageCount(), 60);
  // Sixty numbers need two growth steps of 50 pages each, so the store holds 100 pages.
  EXPECT_EQ(store.GetTotalPageCount(), 100);  // grown 50 pages at a time
  store.FreePage(0, numbers[5]);
  store.ApplyChanges(0);
  // The freed number left the cache at the commit, so the read reaches the store, which raises
  // 10392 for an unused number.
  EXPECT_EQ(CodeOf([&] { store.GetPage(0, numbers[5], kAnyPageType); }), 10392);
  TDUDPage& reused = store.AllocatePage(0, 0);
  EXPECT_EQ(reused.PageNo(), numbers[5]);  // the first free number
  EXPECT_EQ(reused.Data()[0], 0);
  store.ReleasePage(reused);
  // Cancelling returns the reused number to the store, which is why the saved copy counts 59 used
  // pages.
  store.CancelChanges(0);

  MemoryByteSink sink;
  store.SaveToStream(sink);
  TDUDMemoryPageManager loaded;
  MemoryByteSource source(sink.Bytes());
  loaded.LoadFromStream(source);
  EXPECT_EQ(loaded.UsedPageCount(), 59);
  TDUDPage& page = loaded.GetPage(0, numbers[59], kAnyPageType);
  // Page i got byte i+1 in its first 16 bytes, so page 59 holds 60 at offset 15.
  EXPECT_EQ(page.Data()[15], 60);
  loaded.ReleasePage(page);

  // A truncated or self-contradicting stream is refused without touching the store.
  std::vector<uint8_t> truncated(sink.Bytes().begin(), sink.Bytes().end() - 1);
  MemoryByteSource shortSource(truncated);
  EXPECT_EQ(CodeOf([&] { loaded.LoadFromStream(shortSource); }), 20291);
  std::vector<uint8_t> lying = sink.Bytes();
  lying[0] = 0xFF;  // page count far beyond what follows
  lying[1] = 0xFF;
  MemoryByteSource lyingSource(lying);
  EXPECT_EQ(CodeOf([&] { loaded.LoadFromStream(lyingSource); }), 20291);
  // Both refused loads leave the store as the first load filled it.
  EXPECT_EQ(loaded.UsedPageCount(), 59);
}

}  // namespace
}  // namespace dud
