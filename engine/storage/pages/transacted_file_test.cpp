/*
 * Drives a transacted file over an in-memory page store. The tests check that its chain grows and
 * shrinks with the content, that a session's writes stay private until applied or cancelled, and
 * that damaged sizes, compressed bytes, links or page types raise their errors.
 */
#include "engine/storage/pages/transacted_file.h"

#include <gtest/gtest.h>

#include <numeric>

#include "engine/storage/blobs/compression.h"
#include "engine/testing/map_page_store.h"
#include "engine/testing/table_driver.h"

namespace dud {
namespace {

using testing::CodeOf;

constexpr int32_t kSession = -2;

std::vector<uint8_t> Bytes(size_t n, uint8_t seed) {
  std::vector<uint8_t> bytes(n);
  // The i / 251 term shifts the pattern every 251 bytes, so it does not simply repeat with period
  // 256.
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7 + i / 251);
  return bytes;
}

TEST(TransactedFile, GrowsShrinksAndKeepsItsContent) {
  testing::MapPageStore store(256);  // 216 data bytes a page
  TDUDTransactedFile file(store, ptTableMetaData);
  const int32_t start = file.Create(kSession);
  // A fresh file reads as empty, and a second Create on the same object is refused.
  EXPECT_TRUE(file.Read(kSession).empty());
  EXPECT_EQ(CodeOf([&] { file.Create(kSession); }), 30383);

  struct Step {
    size_t size;
    uint8_t algorithm;
    size_t pages;  // of the chain after writing
  };
  const Step steps[] = {
      {206, 0, 1},    // exactly one page with the 10-byte header
      {207, 0, 2},    // one byte more: a second page
      {5000, 0, 24},  // ceil(5010 / 216)
      {300, 0, 2},    // shrinking gives pages back
      {5000, kCompressionZlib, 1},  // compressible content needs fewer pages
      {0, 0, 1},
  };
  for (const Step& step : steps) {
    // Compressed steps use one repeated byte, so zlib fits 5000 bytes into one page; plain steps
    // use the varied pattern.
    const std::vector<uint8_t> content = step.algorithm ? std::vector<uint8_t>(step.size, 'a') : Bytes(step.size, 3);
    file.Write(kSession, content, step.algorithm, 1);
    store.ApplyChanges(kSession);
    // store.stored holds only applied pages, and all of them belong to this one file, so its size
    // is the chain length.
    EXPECT_EQ(store.stored.size(), step.pages) << step.size;
    // A second object opened at the same start page shows that the content comes from the pages
    // and not from the writer's cache.
    TDUDTransactedFile reopened(store, ptTableMetaData);
    reopened.Open(start);
    EXPECT_EQ(reopened.Read(kSession), content) << step.size;
  }
  file.Delete(kSession);
  store.ApplyChanges(kSession);
  EXPECT_TRUE(store.stored.empty());
  EXPECT_EQ(CodeOf([&] { file.Read(kSession); }), 30389);
}

TEST(TransactedFile, ChangesStayWithTheSessionUntilApplied) {
  testing::MapPageStore store(256);
  TDUDTransactedFile file(store, ptTableList);
  file.Create(kSession);
  file.Write(kSession, Bytes(100, 1));
  store.ApplyChanges(kSession);
  // Session 7 writes over the applied content while kSession still reads the applied 100 bytes;
  // cancelling session 7 drops its pages.
  file.Write(7, Bytes(1000, 2));
  EXPECT_EQ(file.Read(7), Bytes(1000, 2));
  EXPECT_EQ(file.Read(kSession), Bytes(100, 1));
  store.CancelChanges(7);
  EXPECT_EQ(file.Read(7), Bytes(100, 1));
}

TEST(TransactedFile, DamagedFilesAreRefused) {
  testing::MapPageStore store(256);
  store.SetCacheCapacity(0);
  TDUDTransactedFile file(store, ptTableMetaData);
  const int32_t start = file.Create(kSession);
  file.Write(kSession, Bytes(600, 5), kCompressionZlib, 1);
  store.ApplyChanges(kSession);
  std::vector<uint8_t>& first = store.stored[start];
  uint8_t* header = first.data() + page_header::kSize;

  const std::vector<uint8_t> original = first;
  StoreLE<int32_t>(header + 1, 1 << 30);  // stored size beyond the chain
  EXPECT_EQ(CodeOf([&] { file.Read(kSession); }), 30388);
  // Each kind of damage starts again from the applied page, so only one fault is present at a
  // time.
  first = original;
  // header is taken again because the assignment may move the vector's storage.
  header = first.data() + page_header::kSize;
  header[20] ^= 0xFF;  // compressed bytes damaged
  EXPECT_EQ(CodeOf([&] { file.Read(kSession); }), 20189);
  first = original;
  StoreLE<int32_t>(first.data() + page_header::kOwnerValue, start);  // the chain loops onto itself
  EXPECT_EQ(CodeOf([&] { file.Read(kSession); }), 10157);
  first = original;
  first[page_header::kType] = ptTableList;  // a page of another type
  EXPECT_EQ(CodeOf([&] { file.Read(kSession); }), 20153);
}

}  // namespace
}  // namespace dud
