// The record store of disk tables: stored record images in slots of record pages (type 10). A
// record page's data area holds a slot bitmap of ceil(N / 8) bytes (bit set: slot used) and then N
// slots of R bytes, N = trunc((D - 1) / (R + 1/8)) for page data size D and stored record size R.
// The page's owner field (header offset 22) holds the table's object id. A page index lists the
// pages that hold records, with their record counts.
#pragma once

#include <set>
#include <vector>

#include "engine/core/table_definitions.h"
#include "engine/storage/btree/record_page_index.h"
#include "engine/storage/records/record_manager.h"

namespace dud {

class TDUDDiskRecordManager : public TDUDBaseRecordManager {
 public:
  // Raises 20174 when not even one record fits on a page.
  TDUDDiskRecordManager(TDUDPageManager& pages, const TDUDFieldDefs& fields, int32_t tableObjectID,
                        int32_t pageIndexRoot);

  static int32_t RecordsPerPage(int32_t pageDataSize, int32_t storedRecordSize);

  void EmptyTable(int32_t sessionID) override;
  bool InsertRecord(int32_t sessionID, const uint8_t* record, RecordID& newID) override;
  bool UpdateRecord(int32_t sessionID, const uint8_t* record, RecordID id) override;
  bool DeleteRecord(int32_t sessionID, RecordID id) override;
  void GetRecord(int32_t sessionID, TDUDRecordRequest& request) override;
  int CompareRecordIDs(RecordID a, RecordID b) const override;
  int64_t GetApproxPosition(int32_t sessionID, RecordID id) const override;

  int32_t RecordsPerPage() const { return perPage_; }
  TDUDBTreeRecordPageIndex& PageIndex() { return pageIndex_; }
  // The record with number n (from 1) in physical order; raises 20113 beyond the last record.
  RecordID RecordAt(int32_t sessionID, int64_t n);
  // The number of the record in physical order (from 1).
  int64_t NumberOf(int32_t sessionID, RecordID id);
  // The bit positions a record bitmap needs: (highest record page + 1) x N, at least 1.
  int64_t RecordIDRange(int32_t sessionID);

  // Called once an insert has finished (keys, counters, commit): the next insert of the same
  // session may go straight to the page this one used, while that page has room and nothing else
  // changed the table or any page since. A bulk load then fills page after page without searching
  // the page index for each record. The page is the one the search would find, except for a new
  // page taken from the middle of the file, where the search does not look: that one is filled
  // too, instead of a fresh page being taken for every record.
  void KeepInsertPage(int32_t sessionID);

  // The counters kept in the table's counters file. The change counter never goes back: when the
  // file holds a lower one (the session's changes were dropped), the records changed all the same.
  void SetCounters(int64_t recordCount, int64_t changeCounter) {
    recordCount_ = recordCount;
    changeCounter_ = changeCounter >= changeCounter_ ? changeCounter : changeCounter_ + 1;
  }

 private:
  class RecordPage;
  bool Owned(const TDUDPage& page) const;
  // The first used slot after `from` (-1: from the start) or before it (N: from the end); -1 if none.
  int32_t UsedSlot(const uint8_t* bitmap, int32_t from, bool forwards) const;
  // The lowest clear slot; -1 if none.
  int32_t FreeSlot(const uint8_t* bitmap) const;
  // Whether the id names a slot of a page the file has for data (whoever owns it now).
  bool MayHold(RecordID id) const;
  // Reads a used slot of an owned page into the buffer (when there is one); false otherwise.
  bool ReadSlot(int32_t sessionID, RecordID id, uint8_t* buffer, uint8_t expectedType = ptTableRecord);

  // The page with room that the last insert used, and the state it was used in.
  struct InsertPage {
    int32_t sessionID = -1;
    int32_t pageNo = -1;
    int64_t changeCounter = 0;
    uint64_t pageGeneration = 0;
    bool kept = false;
  };
  // The kept page of the session's last insert when it still has room, else a page deletes left
  // with room, else the page index's page with room; -1 when there is none.
  int32_t PageForInsert(int32_t sessionID);
  // The lowest page that deletes left with room, as far as the session's page index says (pages
  // that no longer have room for it are forgotten); -1 when there is none.
  int32_t PageWithRoomFromDeletes(int32_t sessionID);

  TDUDPageManager& pages_;
  TDUDFieldDefs fields_;
  int32_t tableID_;
  TDUDBTreeRecordPageIndex pageIndex_;
  int32_t perPage_;
  int32_t bitmapSize_;
  std::vector<uint8_t> image_;
  InsertPage insertPage_;
  // Pages that gained room by deletes. The page index is searched for room only at its ends, so
  // without this a table whose deletes are spread over its pages would keep growing while its
  // pages stand half empty. Kept in memory only, as a hint: each page is checked against the page
  // index before use, so pages filled or freed since (by any session or process, or by a
  // rollback) are passed over.
  std::set<int32_t> pagesWithRoom_;
};

}  // namespace dud
