/*
 * Keeps an in-memory list of entry offsets for a small BLOB page's data area. The constructor
 * builds the list once, walking the entries from just after the 2-byte count and refusing any
 * entry that overruns the page. Lookups scan that list for an id. Add appends at end_, and Remove
 * slides later entries down over the removed one. Both rewrite the count at the start of the data
 * area and touch the page, so offsets_, end_ and the page bytes stay in step.
 */
#include "engine/storage/blobs/small_blob_page.h"

#include <cstring>

#include "engine/core/errors.h"
#include "engine/core/value_encoding.h"

namespace dud {

TDUDSmallBlobPage::TDUDSmallBlobPage(TDUDBlobPage& page) : page_(page) {
  const int32_t dataSize = page.DataSize();
  const uint16_t count = LoadLE<uint16_t>(page.Data());
  offsets_.reserve(count);
  for (uint16_t i = 0; i < count; ++i) {
    // This is checked before the header is decoded, so a stored size is never read from beyond the
    // data area.
    if (end_ + kEntryHeaderSize > dataSize)
      RaiseBlobPageDamaged(page.PageNo(), "an entry header overruns the page");
    const int64_t stored = TDUDStoredBlobInfo::Decode(page.Data() + end_ + 2).StoredSize;
    // The stored size is checked against the room left after this header, which keeps end_ within
    // dataSize and makes the int32 cast below exact. Example: with dataSize 100 and end_ 2, an
    // entry may store at most 76 bytes.
    if (stored < 0 || stored > dataSize - end_ - kEntryHeaderSize)
      RaiseBlobPageDamaged(page.PageNo(), "an entry overruns the page");
    offsets_.push_back(end_);
    end_ += kEntryHeaderSize + static_cast<int32_t>(stored);
  }
}

int16_t TDUDSmallBlobPage::IDAt(int32_t offset) const {
  return LoadLE<int16_t>(page_.Data() + offset);
}

int32_t TDUDSmallBlobPage::EntrySize(int32_t offset) const {
  return kEntryHeaderSize +
         static_cast<int32_t>(TDUDStoredBlobInfo::Decode(page_.Data() + offset + 2).StoredSize);
}

int32_t TDUDSmallBlobPage::OffsetOf(int16_t id) const {
  for (int32_t offset : offsets_)
    if (IDAt(offset) == id) return offset;
  return -1;
}

std::optional<TDUDBlobValue> TDUDSmallBlobPage::Read(int16_t id) const {
  const int32_t offset = OffsetOf(id);
  if (offset < 0) return std::nullopt;
  // The value is sized from the entry's description, and its bytes are copied only when that value
  // has a buffer to take them.
  TDUDBlobValue value = NewBlobValue(TDUDStoredBlobInfo::Decode(page_.Data() + offset + 2));
  if (value.Bytes)
    std::memcpy(value.Bytes.get(), page_.Data() + offset + kEntryHeaderSize,
                static_cast<size_t>(value.StoredSize()));
  return value;
}

int16_t TDUDSmallBlobPage::NewID() const {
  // Starting from the entry count keeps ids small; the page holds far fewer entries than there
  // are ids, so a free one is always found.
  auto id = static_cast<int16_t>(Count());
  while (!IsUsableID(id) || Contains(id)) id = static_cast<int16_t>(id + 1);
  return id;
}

int16_t TDUDSmallBlobPage::Add(const TDUDBlobValue& value, int32_t indexedBytes) {
  const int64_t size = kEntryHeaderSize + value.StoredSize();
  const int32_t dataSize = page_.DataSize();
  // The entry must fit both after the last entry on the page and within the index's account of
  // used bytes, which leaves out the 2-byte count.
  if (end_ + size > dataSize || indexedBytes + size > dataSize - kCountSize)
    RaiseError(20290, Count(), end_, size, dataSize, indexedBytes);
  const int16_t id = NewID();
  uint8_t* entry = page_.Data() + end_;
  StoreLE<int16_t>(entry, id);
  value.Info().Encode(entry + 2);
  if (value.Bytes)
    std::memcpy(entry + kEntryHeaderSize, value.Bytes.get(), static_cast<size_t>(value.StoredSize()));
  offsets_.push_back(end_);
  end_ += static_cast<int32_t>(size);
  // The count at the start of the data area is rewritten on every change, so the constructor reads
  // the same list back.
  StoreLE<uint16_t>(page_.Data(), static_cast<uint16_t>(Count()));
  page_.Touch();
  return id;
}

int32_t TDUDSmallBlobPage::Remove(int16_t id) {
  const int32_t offset = OffsetOf(id);
  if (offset < 0) RaiseError(20171);
  const int32_t size = EntrySize(offset);
  // Later entries slide down over the removed one, and the freed tail is then zeroed.
  std::memmove(page_.Data() + offset, page_.Data() + offset + size,
               static_cast<size_t>(end_ - offset - size));
  end_ -= size;
  std::memset(page_.Data() + end_, 0, static_cast<size_t>(size));
  offsets_.clear();
  // Offsets after the removed entry have shifted, so the list is rebuilt by walking the headers
  // from just after the count.
  for (int32_t at = kCountSize; at < end_; at += EntrySize(at)) offsets_.push_back(at);
  StoreLE<uint16_t>(page_.Data(), static_cast<uint16_t>(Count()));
  page_.Touch();
  return size;
}

}  // namespace dud
