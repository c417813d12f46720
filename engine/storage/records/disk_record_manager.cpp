/*
 * Stores a disk table's records in bitmap-managed slots of record pages, with a page index that
 * lists the pages holding records and their counts. Every page access goes through RecordPage,
 * which pins the page and releases it at the end of its scope. An insert tries the kept page of
 * the session's last insert, then pages that deletes left with room, then the page index, and
 * takes a fresh page only when none has room; a delete frees a page it empties. recordCount_ and
 * changeCounter_ are shared by all operations, and any rise in the change counter stops the kept
 * insert page from being reused. GetRecord moves through used slots within a page and through the
 * page index between pages.
 */
#include "engine/storage/records/disk_record_manager.h"

#include <bit>
#include <cstring>

#include "engine/core/errors.h"
#include "engine/storage/records/record_buffer.h"

namespace dud {
namespace {

// Pages with a higher stamp are not taken as this table's record pages.
constexpr int32_t kHighestValidStamp = 2147483645;

// Slot s is bit s mod 8 of bitmap byte s div 8.
bool SlotUsed(const uint8_t* bitmap, int32_t slot) { return (bitmap[slot / 8] >> (slot % 8)) & 1; }

void SetSlot(uint8_t* bitmap, int32_t slot, bool used) {
  const uint8_t bit = static_cast<uint8_t>(1u << (slot % 8));
  bitmap[slot / 8] = static_cast<uint8_t>(used ? bitmap[slot / 8] | bit : bitmap[slot / 8] & ~bit);
}

}  // namespace

// A pinned record page, released when it goes out of scope.
class TDUDDiskRecordManager::RecordPage {
 public:
  // The default insists on a record page; callers holding ids that may be stale pass kAnyPageType
  // and rely on Owned instead.
  RecordPage(TDUDPageManager& pages, int32_t sessionID, int32_t pageNo, uint8_t expectedType = ptTableRecord)
      : pages_(pages), page_(&pages.GetPage(sessionID, pageNo, expectedType)) {}
  // Wraps a page that AllocatePage returned, so it is released the same way as a fetched one.
  RecordPage(TDUDPageManager& pages, TDUDPage& allocated) : pages_(pages), page_(&allocated) {}
  ~RecordPage() { pages_.ReleasePage(*page_); }
  // Copying is deleted because two copies would release one page twice.
  RecordPage(const RecordPage&) = delete;
  RecordPage& operator=(const RecordPage&) = delete;
  TDUDPage& operator*() { return *page_; }
  TDUDPage* operator->() { return page_; }

 private:
  TDUDPageManager& pages_;
  TDUDPage* page_;
};

// Each slot costs R bytes plus one bitmap bit, so N = trunc((D - 1) / (R + 1/8)) is computed as (D
// - 1) * 8 / (8R + 1). Example: D = 4000, R = 100 gives 31992 / 801 = 39 slots, a 5-byte bitmap
// and 3905 bytes used.
int32_t TDUDDiskRecordManager::RecordsPerPage(int32_t pageDataSize, int32_t storedRecordSize) {
  // trunc((D - 1) / (R + 0.125)) in integers.
  return static_cast<int32_t>((static_cast<int64_t>(pageDataSize) - 1) * 8 / (8 * static_cast<int64_t>(storedRecordSize) + 1));
}

TDUDDiskRecordManager::TDUDDiskRecordManager(TDUDPageManager& pages, const TDUDFieldDefs& fields,
                                             int32_t tableObjectID, int32_t pageIndexRoot)
    : TDUDBaseRecordManager(fields.MemoryRecordSize()),
      pages_(pages),
      fields_(fields),
      tableID_(tableObjectID),
      pageIndex_(pages, pageIndexRoot),
      perPage_(RecordsPerPage(pages.DataSize(), fields.DiskRecordSize())),
      bitmapSize_((perPage_ + 7) / 8),
      image_(static_cast<size_t>(fields.DiskRecordSize())) {
  // When even one record does not fit, N is 0 or less and 20174 is raised.
  if (perPage_ <= 0) RaiseError(20174);
  // The bitmap and all N slots must fit in the page's data area.
  if (bitmapSize_ + perPage_ * fields_.DiskRecordSize() > pages.DataSize()) RaiseError(20140);
}

bool TDUDDiskRecordManager::Owned(const TDUDPage& page) const {
  // A record id can point at a page that has since been freed and reused, so a page counts as the
  // table's only with a valid stamp, the record page type and this table's id in its owner field.
  return page.Stamp() <= kHighestValidStamp && page.PageType() == ptTableRecord &&
         LoadLE<int32_t>(page.Buffer() + page_header::kTableID) == tableID_;
}

int32_t TDUDDiskRecordManager::UsedSlot(const uint8_t* bitmap, int32_t from, bool forwards) const {
  if (forwards) {
    for (int32_t slot = from + 1; slot < perPage_; ++slot)
      if (SlotUsed(bitmap, slot)) return slot;
  } else {
    // A start at N begins with the last slot; std::min keeps a larger start in range.
    for (int32_t slot = std::min(from, perPage_) - 1; slot >= 0; --slot)
      if (SlotUsed(bitmap, slot)) return slot;
  }
  return -1;
}

void TDUDDiskRecordManager::EmptyTable(int32_t sessionID) {
  for (int32_t pageNo = pageIndex_.FirstPage(sessionID); pageNo != -1;) {
    // The next page is taken before the current one is freed.
    const int32_t next = pageIndex_.NextPage(sessionID, pageNo);
    pages_.FreePage(sessionID, pageNo);
    pageNo = next;
  }
  pageIndex_.Clear(sessionID);
  // The hints name pages that are now freed, so they go; the rise in the change counter stops the
  // kept insert page from being reused.
  pagesWithRoom_.clear();
  recordCount_ = 0;
  ++changeCounter_;
}

int32_t TDUDDiskRecordManager::FreeSlot(const uint8_t* bitmap) const {
  int32_t slot = 0;
  while (slot < perPage_ && SlotUsed(bitmap, slot)) ++slot;
  return slot < perPage_ ? slot : -1;
}

int32_t TDUDDiskRecordManager::PageForInsert(int32_t sessionID) {
  // The kept page is taken and cleared, so only an insert that succeeds can set it again.
  const InsertPage last = insertPage_;
  insertPage_ = {};
  // The page is reused only when KeepInsertPage marked it for this session, and neither the table
  // nor any page has changed since.
  if (last.kept && last.sessionID == sessionID && last.changeCounter == changeCounter_ &&
      last.pageGeneration == pages_.ChangeGeneration()) {
    // Another process may still have filled or freed it (its copy is read again when it did).
    RecordPage page(pages_, sessionID, last.pageNo, kAnyPageType);
    // The page is read again, so a page taken over or filled by others in the meantime is passed
    // over.
    if (Owned(*page) && FreeSlot(page->Data()) >= 0) return last.pageNo;
  }
  const int32_t freedByDeletes = PageWithRoomFromDeletes(sessionID);
  // When deletes left no page with room, the page index is searched; -1 means a fresh page is
  // needed.
  return freedByDeletes >= 0 ? freedByDeletes : pageIndex_.FindPageWithRoom(sessionID, perPage_);
}

int32_t TDUDDiskRecordManager::PageWithRoomFromDeletes(int32_t sessionID) {
  while (!pagesWithRoom_.empty()) {
    const int32_t pageNo = *pagesWithRoom_.begin();
    // No count means the page index no longer lists the page, so it is dropped along with full
    // pages.
    const std::optional<int32_t> count = pageIndex_.Count(sessionID, pageNo);
    // std::set yields the lowest page number first.
    if (count && *count < perPage_) return pageNo;
    pagesWithRoom_.erase(pagesWithRoom_.begin());
  }
  return -1;
}

void TDUDDiskRecordManager::KeepInsertPage(int32_t sessionID) {
  // Only the page of this session's own last insert is kept, and only when nothing changed the
  // table after that insert.
  if (insertPage_.pageNo < 0 || insertPage_.sessionID != sessionID || insertPage_.changeCounter != changeCounter_)
    return;
  // Records the page generation at keeping time, which PageForInsert compares before reusing the
  // page.
  insertPage_.pageGeneration = pages_.ChangeGeneration();
  insertPage_.kept = true;
}

bool TDUDDiskRecordManager::InsertRecord(int32_t sessionID, const uint8_t* record, RecordID& newID) {
  const int32_t found = PageForInsert(sessionID);
  TDUDPage* fresh = nullptr;
  if (found < 0) {
    // A fresh page gets the table's id as owner and a zeroed data area, so its bitmap starts with
    // every slot clear.
    fresh = &pages_.AllocatePage(sessionID, ptTableRecord);
    StoreLE<int32_t>(fresh->Buffer() + page_header::kTableID, tableID_);
    std::memset(fresh->Data(), 0, static_cast<size_t>(pages_.DataSize()));
  }
  // Either wraps the fresh page or pins the found one.
  RecordPage page = fresh ? RecordPage(pages_, *fresh) : RecordPage(pages_, sessionID, found);
  uint8_t* bitmap = page->Data();
  const int32_t slot = FreeSlot(bitmap);
  if (slot < 0) return false;  // the index said otherwise: refuse rather than overwrite
  MemoryToDiskRecord(fields_, record, image_.data());
  // The page index counts the record before the slot holds it: what can fail comes first, so a
  // failure leaves the page as it was (and a page taken for the record goes back).
  int32_t count = 0;
  try {
    // AddOne returns the page's record count including this record, which is compared with N
    // below.
    count = pageIndex_.AddOne(sessionID, page->PageNo(), perPage_);
  } catch (...) {
    // Only a fresh page is freed; a found page is untouched because nothing has been written to it
    // yet.
    if (fresh != nullptr) pages_.FreePage(sessionID, page->PageNo());
    throw;
  }
  // Slot s's image starts after the bitmap, at bitmapSize_ + s * R.
  std::memcpy(bitmap + bitmapSize_ + static_cast<size_t>(slot) * image_.size(), image_.data(), image_.size());
  SetSlot(bitmap, slot, true);
  page->Dirty = true;
  ++recordCount_;
  ++changeCounter_;
  newID = RecordID{page->PageNo(), static_cast<uint16_t>(slot)};
  // A page that still has room becomes the candidate for the next insert (reused only after
  // KeepInsertPage); a full page leaves the hint set.
  if (count < perPage_)
    insertPage_ = {sessionID, page->PageNo(), changeCounter_, 0, false};
  else
    pagesWithRoom_.erase(page->PageNo());
  return true;
}

bool TDUDDiskRecordManager::MayHold(RecordID id) const {
  // Rejects slots beyond N and pages the page manager does not treat as ordinary pages, before
  // anything is read.
  return id.RecordNo < perPage_ && pages_.IsOrdinaryPage(id.PageNo);
}

bool TDUDDiskRecordManager::UpdateRecord(int32_t sessionID, const uint8_t* record, RecordID id) {
  if (!MayHold(id)) return false;
  RecordPage page(pages_, sessionID, id.PageNo, kAnyPageType);
  // Only a used slot on one of the table's own pages is overwritten; the bitmap and counts stay as
  // they are.
  if (!Owned(*page) || !SlotUsed(page->Data(), id.RecordNo)) return false;
  MemoryToDiskRecord(fields_, record, image_.data());
  std::memcpy(page->Data() + bitmapSize_ + static_cast<size_t>(id.RecordNo) * image_.size(), image_.data(),
              image_.size());
  page->Dirty = true;
  // The rise in the change counter stops the kept insert page from being reused.
  ++changeCounter_;
  return true;
}

bool TDUDDiskRecordManager::DeleteRecord(int32_t sessionID, RecordID id) {
  if (!MayHold(id)) return false;
  int32_t remaining = 0;
  {
    RecordPage page(pages_, sessionID, id.PageNo, kAnyPageType);
    uint8_t* bitmap = page->Data();
    if (!Owned(*page) || !SlotUsed(bitmap, id.RecordNo)) return false;
    SetSlot(bitmap, id.RecordNo, false);
    page->Dirty = true;
    // Counts the page's remaining records from its bitmap.
    for (int32_t i = 0; i < bitmapSize_; ++i) remaining += std::popcount(static_cast<unsigned>(bitmap[i]));
  }
  --recordCount_;
  ++changeCounter_;
  // An emptied page is freed and forgotten; otherwise it is remembered as having room.
  if (remaining == 0) {
    pages_.FreePage(sessionID, id.PageNo);
    pagesWithRoom_.erase(id.PageNo);
  } else {
    pagesWithRoom_.insert(id.PageNo);
  }
  // The page index is told the new count in both cases.
  pageIndex_.SetCount(sessionID, id.PageNo, remaining);
  return true;
}

bool TDUDDiskRecordManager::ReadSlot(int32_t sessionID, RecordID id, uint8_t* buffer, uint8_t expectedType) {
  RecordPage page(pages_, sessionID, id.PageNo, expectedType);
  if (!Owned(*page) || !SlotUsed(page->Data(), id.RecordNo)) return false;
  // A null buffer only tests that the slot is used.
  if (buffer)
    DiskToMemoryRecord(fields_, page->Data() + bitmapSize_ + static_cast<size_t>(id.RecordNo) * image_.size(), buffer);
  return true;
}

void TDUDDiskRecordManager::GetRecord(int32_t sessionID, TDUDRecordRequest& request) {
  auto found = [&](int32_t pageNo, int32_t slot) {
    request.ID = RecordID{pageNo, static_cast<uint16_t>(slot)};
    // The slot was just found used, so failing to read it raises 20143.
    if (!ReadSlot(sessionID, request.ID, request.Buffer)) RaiseError(20143);
    request.AtBOF = request.AtEOF = false;
    request.Result = grFound;
  };
  // The first (forwards) or last used slot of a page the index lists; none raises.
  auto edgeSlot = [&](int32_t pageNo, bool forwards) {
    RecordPage page(pages_, sessionID, pageNo);
    const int32_t slot = UsedSlot(page->Data(), forwards ? -1 : perPage_, forwards);
    // The page index lists only pages that hold records, so a listed page with no used slot
    // raises.
    if (slot < 0) RaiseError(forwards ? 20144 : 20145);
    return slot;
  };
  auto ranOff = [&](bool forwards) {
    request.Result = forwards ? grEOF : grBOF;
    request.AtEOF = forwards;
    request.AtBOF = !forwards;
  };

  // In an empty table every mode reports the end of file.
  if (recordCount_ == 0) {
    ranOff(true);
    return;
  }
  // Every mode other than grmNext moves backwards; grmCurrent is handled on its own.
  const bool forwards = request.Mode == grmNext;
  if (request.AtBOF || request.AtEOF) {
    const bool fromStart = request.AtBOF;
    // At either end there is no current record.
    if (request.Mode == grmCurrent) {
      request.Result = grNotFound;
    } else if (fromStart != forwards) {
      // Moving further off the end the request is at (backwards from BOF, forwards from EOF) stays
      // off the end.
      ranOff(forwards);
    } else {
      // From BOF forwards the answer is the first record of the first page, and from EOF backwards
      // the last record of the last page.
      const int32_t pageNo = forwards ? pageIndex_.FirstPage(sessionID) : pageIndex_.LastPage(sessionID);
      if (pageNo < 0) return ranOff(forwards);
      found(pageNo, edgeSlot(pageNo, forwards));
    }
    return;
  }

  // The request's page is read whatever its type: after its records went it may have been taken
  // for something else, which the ownership check tells.
  const RecordID at = request.ID;
  const bool mayHold = MayHold(at);
  if (request.Mode == grmCurrent) {
    // grmCurrent rereads the request's own slot, whatever type its page now has.
    if (mayHold && ReadSlot(sessionID, at, request.Buffer, kAnyPageType)) {
      request.AtBOF = request.AtEOF = false;
      request.Result = grFound;
    } else {
      request.Result = grNotFound;
    }
    return;
  }
  bool owned = false;
  int32_t slot = -1;
  if (mayHold) {
    RecordPage page(pages_, sessionID, at.PageNo, kAnyPageType);
    owned = Owned(*page);
    // Looks for the next used slot on the same page, past RecordNo in the direction of travel.
    if (owned) slot = UsedSlot(page->Data(), at.RecordNo, forwards);
  }
  // A neighbour on the same page is the answer.
  if (slot >= 0) return found(at.PageNo, slot);
  // Going on from a page the index no longer lists (its last record was deleted) is going on
  // from a page that left the table.
  owned = owned && pageIndex_.Count(sessionID, at.PageNo).has_value();
  if (!owned) {
    // The page left the table: forwards there is nothing more to find; backwards the table's last
    // record is the place to go on from.
    if (forwards) return ranOff(true);
    // Backwards, the last record of the table's last page is the answer.
    const int32_t last = pageIndex_.LastPage(sessionID);
    if (last < 0) return ranOff(false);
    return found(last, edgeSlot(last, false));
  }
  // Otherwise the neighbouring page in index order supplies its first or last used slot.
  const int32_t pageNo = forwards ? pageIndex_.NextPage(sessionID, at.PageNo) : pageIndex_.PriorPage(sessionID, at.PageNo);
  if (pageNo < 0) return ranOff(forwards);
  found(pageNo, edgeSlot(pageNo, forwards));
}

int TDUDDiskRecordManager::CompareRecordIDs(RecordID a, RecordID b) const {
  // Ids order by page, then by slot, which is their physical order.
  if (a.PageNo != b.PageNo) return a.PageNo < b.PageNo ? -1 : 1;
  return a.RecordNo < b.RecordNo ? -1 : a.RecordNo > b.RecordNo ? 1 : 0;
}

// Gives half the record count, whatever the id.
int64_t TDUDDiskRecordManager::GetApproxPosition(int32_t, RecordID) const { return recordCount_ / 2; }

RecordID TDUDDiskRecordManager::RecordAt(int32_t sessionID, int64_t n) {
  // The page index gives the page holding the n-th record and, as second, the number of records on
  // the pages before it.
  const auto located = pageIndex_.PageOfRecord(sessionID, n);
  if (!located) RaiseError(20113);
  RecordPage page(pages_, sessionID, located->first);
  // k is the record's zero-based position among the page's used slots: n = 45 with 40 records
  // before gives k = 4, the fifth used slot.
  int64_t k = n - 1 - located->second;
  for (int32_t slot = 0; slot < perPage_; ++slot)
    if (SlotUsed(page->Data(), slot) && k-- == 0) return RecordID{located->first, static_cast<uint16_t>(slot)};
  // A page with fewer used slots than the page index counts raises 20146.
  RaiseError(20146);
}

int64_t TDUDDiskRecordManager::NumberOf(int32_t sessionID, RecordID id) {
  // The records on earlier pages come from the page index; the used slots before the id on its own
  // page are added, plus one.
  int64_t before = pageIndex_.CountBefore(sessionID, id.PageNo);
  RecordPage page(pages_, sessionID, id.PageNo);
  for (int32_t slot = 0; slot < id.RecordNo && slot < perPage_; ++slot) before += SlotUsed(page->Data(), slot);
  return before + 1;
}

int64_t TDUDDiskRecordManager::RecordIDRange(int32_t sessionID) {
  const int32_t last = pageIndex_.LastPage(sessionID);
  // An empty page index gives 1, so a bitmap is never sized zero; a last page of 9 with N = 39
  // gives 390.
  return last < 0 ? 1 : (static_cast<int64_t>(last) + 1) * perPage_;
}

}  // namespace dud
