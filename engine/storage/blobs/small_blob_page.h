// The data area of a small BLOB page, shared by several BLOBs of one table:
//    0  2  number of entries (unsigned)
//    2  .. the entries, one after the other, each a 22-byte header followed by the stored bytes:
//            0  2  BLOB id (signed, unique within the page)
//            2 20  the stored BLOB's description (see blob_value.h)
//           22  s  the stored bytes
// References in records name an entry by page number and id. Ids -1 and 255 are never handed
// out: -1 marks a large BLOB and 255 is a marker older files may hold.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/storage/blobs/blob_page.h"
#include "engine/storage/blobs/blob_value.h"

namespace dud {

class TDUDSmallBlobPage {
 public:
  static constexpr int32_t kCountSize = 2;
  static constexpr int32_t kEntryHeaderSize = 22;

  // Whether a stored form of this size goes to a small BLOB page of the data size.
  static bool FitsSmallPage(int64_t storedSize, int32_t pageDataSize) {
    return storedSize + 24 < pageDataSize;
  }
  static bool IsUsableID(int16_t id) { return id != -1 && id != 255; }

  // Reads the entry list; entries that overrun the data area are damage (10507).
  explicit TDUDSmallBlobPage(TDUDBlobPage& page);

  int32_t Count() const { return static_cast<int32_t>(offsets_.size()); }
  // Where the next entry would start.
  int32_t EndOffset() const { return end_; }
  bool Contains(int16_t id) const { return OffsetOf(id) >= 0; }
  // The entry's value (not modified); nothing when no entry has the id.
  std::optional<TDUDBlobValue> Read(int16_t id) const;
  // Appends the value under a new id and returns the id. `indexedBytes` is what the BLOB-page
  // index holds for the page; an entry that does not fit by either account raises 20290.
  int16_t Add(const TDUDBlobValue& value, int32_t indexedBytes);
  // Removes the entry, moving the later ones down; returns the bytes it took (header included).
  // An id not on the page raises 20171.
  int32_t Remove(int16_t id);

 private:
  int32_t OffsetOf(int16_t id) const;
  int16_t IDAt(int32_t offset) const;
  int32_t EntrySize(int32_t offset) const;
  int16_t NewID() const;

  TDUDBlobPage& page_;
  std::vector<int32_t> offsets_;
  int32_t end_ = kCountSize;
};

}  // namespace dud
