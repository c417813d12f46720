#include "engine/storage/pages/rollback_journal.h"

#include <algorithm>
#include <cstring>

#include "engine/core/errors.h"
#include "engine/core/value_encoding.h"
#include "engine/storage/pages/crc32.h"
#include "engine/storage/pages/file_io.h"
#include "platform/os/file_system.h"

namespace dud {
namespace {

constexpr char kMagic[8] = {'D', 'U', 'D', 'J', 'R', 'N', 'L', '2'};
constexpr size_t kHeaderSize = 40;
constexpr size_t kHeaderCrcAt = 36;
// Journals written before they named their file.
constexpr char kOwnerlessMagic[8] = {'D', 'U', 'D', 'J', 'R', 'N', 'L', '1'};
constexpr size_t kOwnerlessHeaderSize = 24;
constexpr size_t kOwnerlessHeaderCrcAt = 20;
constexpr size_t kRecordHeaderSize = 24;
constexpr uint32_t kPreImage = 1;
constexpr uint32_t kCheckpoint = 2;
// Pre-images gather in memory and go to the file in pieces of about this size: few writes, and a
// buffer small enough to stay in the processor's cache however many pages a commit protects.
constexpr size_t kWriteOutBytes = 1 << 20;
// A rollback reads the journal in pieces of at most this size.
constexpr size_t kRollBackPiece = 1 << 16;

uint32_t RecordCrc(const uint8_t* recordHeader, std::span<const uint8_t> data) {
  return Crc32(Crc32(0, std::span<const uint8_t>(recordHeader, 16)), data);
}

}  // namespace

std::string TDUDRollbackJournal::JournalName(const std::string& databaseFileName) {
  return databaseFileName + "-journal";
}

TDUDRollbackJournal::TDUDRollbackJournal(std::string databaseFileName) : name_(JournalName(databaseFileName)) {}

TDUDRollbackJournal::~TDUDRollbackJournal() = default;

void TDUDRollbackJournal::OpenFile() {
  if (!file_.IsOpen()) {
    if (os::FileExists(name_))
      file_.Open(name_, os::FileAccess::ReadWrite, os::FileShare::DenyNone);
    else
      file_.Create(name_, os::FileShare::DenyNone);
  }
  // The journal's name must outlive a power cut as surely as its contents: without it the
  // database pages it guards would come back half-written and nothing would undo them. Whoever
  // created the file may have died before syncing its directory, so every opener syncs it once.
  if (durable_ && !nameDurable_) {
    if (!os::SyncDirectoryOf(name_)) RaiseError(30984, name_);
    nameDurable_ = true;
  }
}

void TDUDRollbackJournal::Begin(uint64_t databaseSize, const TDUDJournalOwner& owner) {
  OpenFile();
  // Another process writing the same database holds the journal.
  if (!file_.Lock(0, 1, os::LockKind::Exclusive)) RaiseError(10469);
  // The journal of a writer that died is rolled back first (RollBack); starting afresh here would
  // destroy the only copy of what its half-written commit overwrote.
  if (HoldsWork(file_)) {
    file_.Unlock(0, 1);
    RaiseError(30985, name_);
  }
  file_.SetSize(0);
  startSize_ = databaseSize;
  writeOffset_ = 0;
  protected_.clear();
  pending_.assign(kHeaderSize, 0);
  std::memcpy(pending_.data(), kMagic, sizeof kMagic);
  StoreLE(pending_.data() + 8, databaseSize);
  StoreLE(pending_.data() + 16, owner.commitCounter);
  std::copy(owner.fileID.begin(), owner.fileID.end(), pending_.begin() + 20);
  StoreLE(pending_.data() + kHeaderCrcAt, Crc32(0, std::span<const uint8_t>(pending_.data(), kHeaderCrcAt)));
  live_ = true;
}

uint8_t* TDUDRollbackJournal::AppendRecord(uint32_t kind, uint64_t offset, size_t size) {
  const size_t at = pending_.size();
  pending_.resize(at + kRecordHeaderSize + size);
  uint8_t* record = pending_.data() + at;
  StoreLE(record, kind);
  StoreLE(record + 4, static_cast<uint32_t>(size));
  StoreLE(record + 8, offset);
  return record;
}

void TDUDRollbackJournal::SealRecord(uint8_t* record, size_t size) {
  StoreLE(record + 16, RecordCrc(record, std::span<const uint8_t>(record + kRecordHeaderSize, size)));
}

void TDUDRollbackJournal::Append(uint32_t kind, uint64_t offset, std::span<const uint8_t> data) {
  uint8_t* record = AppendRecord(kind, offset, data.size());
  std::copy(data.begin(), data.end(), record + kRecordHeaderSize);
  SealRecord(record, data.size());
}

void TDUDRollbackJournal::Protect(int64_t key, os::File& database, uint64_t offset, uint32_t length) {
  if (!live_ || offset >= startSize_ || !protected_.insert(key).second) return;
  if (pending_.size() >= kWriteOutBytes) WritePending();
  const size_t size = static_cast<size_t>(std::min<uint64_t>(length, startSize_ - offset));
  // The pre-image is read straight into the pending record.
  const size_t at = pending_.size();
  try {
    uint8_t* record = AppendRecord(kPreImage, offset, size);
    ReadExactly(database, offset, std::span<uint8_t>(record + kRecordHeaderSize, size));
    SealRecord(record, size);
  } catch (...) {
    pending_.resize(at);
    protected_.erase(key);
    throw;
  }
}

void TDUDRollbackJournal::WritePending() {
  unflushed_ = true;
  WriteExactly(file_, writeOffset_, pending_);
  writeOffset_ += pending_.size();
  pending_.clear();
}

void TDUDRollbackJournal::Sync() {
  if (!pending_.empty()) WritePending();
  if (!unflushed_) return;
  if (durable_) file_.Flush();
  unflushed_ = false;
}

void TDUDRollbackJournal::Checkpoint(uint64_t databaseSize, std::span<const int32_t> pendingPages) {
  std::vector<uint8_t> list(pendingPages.size() * sizeof(int32_t));
  for (size_t i = 0; i < pendingPages.size(); ++i) StoreLE(list.data() + i * sizeof(int32_t), pendingPages[i]);
  Append(kCheckpoint, databaseSize, list);
  Sync();
  startSize_ = databaseSize;
  protected_.clear();
}

void TDUDRollbackJournal::End() {
  if (!live_) return;
  pending_.clear();
  protected_.clear();
  file_.SetSize(0);
  if (durable_) file_.Flush();
  file_.Unlock(0, 1);
  live_ = false;
}

void TDUDRollbackJournal::Close(bool remove) {
  if (!file_.IsOpen()) return;
  End();
  file_.Close();
  nameDurable_ = false;
  if (remove) os::DeleteFile(name_);
}

std::optional<TDUDRollbackJournal::Start> TDUDRollbackJournal::ReadStart(os::File& journal) {
  uint8_t header[kHeaderSize];
  const uint64_t size = journal.Size();
  if (size < kOwnerlessHeaderSize) return std::nullopt;
  const size_t length = static_cast<size_t>(std::min<uint64_t>(size, kHeaderSize));
  // A read that fails raises: taking the journal for empty would leave its work undone.
  ReadExactly(journal, 0, std::span<uint8_t>(header, length));
  auto intact = [&](size_t crcAt) {
    return length >= crcAt + 4 &&
           LoadLE<uint32_t>(header + crcAt) == Crc32(0, std::span<const uint8_t>(header, crcAt));
  };
  if (std::memcmp(header, kOwnerlessMagic, sizeof kOwnerlessMagic) == 0 && intact(kOwnerlessHeaderCrcAt))
    return Start{kOwnerlessHeaderSize, LoadLE<uint64_t>(header + 8), std::nullopt};
  if (std::memcmp(header, kMagic, sizeof kMagic) != 0 || !intact(kHeaderCrcAt)) return std::nullopt;
  TDUDJournalOwner owner;
  owner.commitCounter = LoadLE<int32_t>(header + 16);
  std::copy_n(header + 20, owner.fileID.size(), owner.fileID.begin());
  return Start{kHeaderSize, LoadLE<uint64_t>(header + 8), owner};
}

bool TDUDRollbackJournal::NeedsRollBack() {
  if (live_) return false;
  if (!file_.IsOpen()) {
    if (!os::FileExists(name_)) return false;
    try {
      // Kept open: asked before every read and commit of a shared file, the question then costs
      // a size query while nobody left a journal behind.
      file_.Open(name_, os::FileAccess::ReadWrite, os::FileShare::DenyNone);
    } catch (const EDUDException&) {
      // Not ours to write (a read-only database): look without keeping it.
      os::File probe;
      probe.Open(name_, os::FileAccess::Read, os::FileShare::DenyNone);
      return IsLeftBehind(probe);
    }
  }
  return IsLeftBehind(file_);
}

bool TDUDRollbackJournal::IsLeftBehind(os::File& journal) {
  // A live writer elsewhere holds the first byte; its journal is not ours to roll back.
  return journal.Size() > 0 && !journal.IsRegionLocked(0, 1, os::LockKind::Exclusive) && HoldsWork(journal);
}

uint64_t TDUDRollbackJournal::ScanRecords(uint64_t start, uint64_t& afterCheckpoint, uint64_t& size,
                                          std::vector<int32_t>& pendingPages) {
  const uint64_t end = file_.Size();
  std::vector<uint8_t> piece(kRollBackPiece);
  uint8_t record[kRecordHeaderSize];
  afterCheckpoint = start;
  uint64_t at = start;
  while (end - at >= kRecordHeaderSize) {
    ReadExactly(file_, at, record);
    const uint32_t kind = LoadLE<uint32_t>(record);
    const uint64_t length = LoadLE<uint32_t>(record + 4);
    const uint64_t data = at + kRecordHeaderSize;
    if ((kind != kPreImage && kind != kCheckpoint) || length > end - data) break;  // torn
    uint32_t crc = Crc32(0, std::span<const uint8_t>(record, 16));
    for (uint64_t done = 0; done < length;) {
      const auto take = static_cast<size_t>(std::min<uint64_t>(length - done, piece.size()));
      ReadExactly(file_, data + done, std::span<uint8_t>(piece.data(), take));
      crc = Crc32(crc, std::span<const uint8_t>(piece.data(), take));
      done += take;
    }
    if (crc != LoadLE<uint32_t>(record + 16)) break;  // torn
    at = data + length;
    if (kind == kCheckpoint) {
      afterCheckpoint = at;
      size = LoadLE<uint64_t>(record + 8);
      std::vector<uint8_t> list(static_cast<size_t>(length));
      ReadExactly(file_, data, list);
      pendingPages.resize(list.size() / sizeof(int32_t));
      for (size_t i = 0; i < pendingPages.size(); ++i)
        pendingPages[i] = LoadLE<int32_t>(list.data() + i * sizeof(int32_t));
    }
  }
  return at;
}

void TDUDRollbackJournal::RestorePreImages(os::File& database, uint64_t from, uint64_t to) {
  std::vector<uint8_t> piece(kRollBackPiece);
  uint8_t record[kRecordHeaderSize];
  for (uint64_t at = from; at < to;) {
    ReadExactly(file_, at, record);
    const uint64_t length = LoadLE<uint32_t>(record + 4);
    const uint64_t offset = LoadLE<uint64_t>(record + 8);
    const uint64_t data = at + kRecordHeaderSize;
    for (uint64_t done = 0; done < length;) {
      const auto take = static_cast<size_t>(std::min<uint64_t>(length - done, piece.size()));
      const std::span<uint8_t> bytes(piece.data(), take);
      ReadExactly(file_, data + done, bytes);
      WriteExactly(database, offset + done, bytes);
      done += take;
    }
    at = data + length;
  }
}

bool TDUDRollbackJournal::RollBack(os::File& database, std::vector<int32_t>& pendingPages,
                                   const TDUDJournalOwner& owner) {
  pendingPages.clear();
  if (!live_ && !NeedsRollBack()) return false;
  OpenFile();
  if (!file_.Lock(0, 1, os::LockKind::Exclusive)) return false;
  // Another survivor may have rolled it back between the question and the lock.
  const std::optional<Start> start = ReadStart(file_);
  if (!start) {
    file_.Unlock(0, 1);
    return false;
  }
  if (start->owner && !owner.Accepts(*start->owner)) {
    if (!live_) file_.Unlock(0, 1);
    RaiseError(31060, name_, database.Name());
  }
  // Two passes: the first finds where the intact records end and which checkpoint is the last
  // (everything before it is void), the second writes back the pre-images after it. Checking
  // first means no pre-image is written from a record that turns out torn.
  uint64_t size = start->databaseSize;
  uint64_t afterCheckpoint = 0;
  const uint64_t end = ScanRecords(start->headerSize, afterCheckpoint, size, pendingPages);
  RestorePreImages(database, afterCheckpoint, end);
  database.SetSize(size);
  database.Flush();
  live_ = true;
  return true;
}

void TDUDRollbackJournal::Discard(bool remove) {
  if (!file_.IsOpen()) return;
  // Emptied durably before the name goes: a journal that reappeared would roll back good work.
  file_.SetSize(0);
  file_.Flush();
  file_.Unlock(0, 1);
  if (remove) {
    file_.Close();
    os::DeleteFile(name_);
    nameDurable_ = false;
  }
  live_ = false;
  pending_.clear();
  protected_.clear();
}

}  // namespace dud
