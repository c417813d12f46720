#include "engine/storage/pages/disk_page_manager.h"

#include <algorithm>
#include <cstring>

#include "engine/core/errors.h"
#include "engine/crypto/block_cipher.h"
#include "engine/crypto/secure_random.h"
#include "engine/storage/pages/crc32.h"
#include "engine/storage/pages/file_io.h"
#include "engine/storage/pages/page_cipher.h"
#include "engine/storage/pages/page_seal.h"
#include "platform/os/clock.h"
#include "platform/os/file_system.h"
#include "platform/os/memory.h"
#include "platform/os/random.h"

namespace dud {

using namespace file_layout;

namespace {

// The key under which the journal keeps the database header (pages use their numbers).
constexpr int64_t kHeaderKey = -1;
// The code of the file errors File::Lock raises for failures other than a conflict.
constexpr int32_t kLockFailureCode = 30378;

}  // namespace

class TDUDDiskPageManager::DatabaseLock {
 public:
  explicit DatabaseLock(TDUDDiskPageManager& manager) : manager_(manager), held_(manager.TryLockDatabase()) {}
  // Never throws: a lock that cannot be released leaves the file to be reopened, which releases
  // every lock of this process on it.
  ~DatabaseLock() {
    if (!held_) return;
    try {
      manager_.UnlockDatabase();
    } catch (...) {
      manager_.mustReopen_ = true;
    }
  }
  DatabaseLock(const DatabaseLock&) = delete;
  DatabaseLock& operator=(const DatabaseLock&) = delete;
  bool Held() const { return held_; }

 private:
  TDUDDiskPageManager& manager_;
  bool held_;
};

TDUDDiskPageManager::TDUDDiskPageManager() : TDUDPageManager(4096, kPageHeaderSize) {
  // A transaction of any size fits in memory: its changed pages spill beyond the cache's size.
  SetSpillChanges(true);
}

TDUDDiskPageManager::~TDUDDiskPageManager() {
  try {
    CloseDatabaseFile();
  } catch (...) {
    // A journal left behind is rolled back when the file is next opened.
  }
}

void TDUDDiskPageManager::SetDurable(bool durable) {
  durable_ = durable;
  if (journal_) journal_->SetDurable(durable);
}

void TDUDDiskPageManager::SetLockRetry(int attempts, uint32_t intervalMs) {
  lockAttempts_ = std::max(attempts, 1);
  lockIntervalMs_ = intervalMs;
}

void TDUDDiskPageManager::RequireOpen() const {
  if (!IsOpen()) RaiseError(10459);
  if (mustReopen_) RaiseError(10478, fileName_);
}

void TDUDDiskPageManager::RequireWritable() const {
  RequireOpen();
  if (halfWritten_) RaiseError(31061, fileName_);
  if (readOnly_) RaiseError(10467, fileName_);
}

// ---- byte locks ----

bool TDUDDiskPageManager::AcquireByte(uint64_t offset, int attempts) {
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (lockingUnavailable_) return true;
    try {
      if (file_.Lock(offset, 1, os::LockKind::Exclusive)) return true;
    } catch (const EDUDException& e) {
      // Shared use depends on the locks; a single user can go on without them.
      if (multiUser_ || e.NativeError() != kLockFailureCode) throw;
      lockingUnavailable_ = true;
      return true;
    }
    if (attempt + 1 < attempts) os::Sleep(lockIntervalMs_);
  }
  return false;
}

void TDUDDiskPageManager::ReleaseByte(uint64_t offset) {
  if (!lockingUnavailable_) file_.Unlock(offset, 1);
}

bool TDUDDiskPageManager::TryLockDatabase() {
  RequireOpen();
  if (databaseLockCount_ > 0) {
    ++databaseLockCount_;
    return true;
  }
  uint64_t offset = base_ + kDatabaseLockOffset;
  if (!AcquireByte(offset, lockAttempts_)) return false;
  databaseLockOffset_ = offset;
  databaseLockCount_ = 1;
  return true;
}

void TDUDDiskPageManager::UnlockDatabase() {
  if (databaseLockCount_ == 0) return;
  if (--databaseLockCount_ == 0) ReleaseByte(databaseLockOffset_);
}

bool TDUDDiskPageManager::TryLockAllTables() {
  RequireOpen();
  return AcquireByte(base_ + kAllTablesLockOffset, lockAttempts_);
}

void TDUDDiskPageManager::UnlockAllTables() {
  RequireOpen();
  ReleaseByte(base_ + kAllTablesLockOffset);
}

uint64_t TDUDDiskPageManager::PageByteOffset(int32_t pageNo, int32_t offset, int32_t length) {
  RequireOpen();
  if (offset < 0 || length < 0 || offset + int64_t{length} > PageSize()) RaiseError(10476, offset, PageSize());
  CheckPageNo(pageNo);
  return PageOffsetOf(pageNo) + static_cast<uint64_t>(offset);
}

bool TDUDDiskPageManager::TryLockPageByte(int32_t pageNo, int32_t offset) {
  return AcquireByte(PageByteOffset(pageNo, offset), lockAttempts_);
}

bool TDUDDiskPageManager::LockPageByteOnce(int32_t pageNo, int32_t offset) {
  return AcquireByte(PageByteOffset(pageNo, offset), 1);
}

void TDUDDiskPageManager::UnlockPageByte(int32_t pageNo, int32_t offset) {
  ReleaseByte(PageByteOffset(pageNo, offset));
}

bool TDUDDiskPageManager::IsPageByteLocked(int32_t pageNo, int32_t offset) {
  uint64_t at = PageByteOffset(pageNo, offset);
  return !lockingUnavailable_ && file_.IsRegionLocked(at, 1, os::LockKind::Exclusive);
}

bool TDUDDiskPageManager::IsPageRegionLocked(int32_t pageNo, int32_t offset, int32_t length) {
  uint64_t at = PageByteOffset(pageNo, offset, length);
  return length > 0 && !lockingUnavailable_ &&
         file_.IsRegionLocked(at, static_cast<uint64_t>(length), os::LockKind::Exclusive);
}

void TDUDDiskPageManager::ReadPageBytes(int32_t pageNo, int32_t offset, std::span<uint8_t> bytes) {
  ReadExactly(file_, PageByteOffset(pageNo, offset, static_cast<int32_t>(bytes.size())), bytes);
}

void TDUDDiskPageManager::WritePageBytes(int32_t pageNo, int32_t offset, std::span<const uint8_t> bytes) {
  RequireWritable();
  WriteExactly(file_, PageByteOffset(pageNo, offset, static_cast<int32_t>(bytes.size())), bytes);
}

// ---- creating, opening, closing ----

void TDUDDiskPageManager::CreateDatabaseFile(const std::string& fileName, const std::string& password,
                                             uint8_t algorithm, uint16_t pagesPerExtent, uint16_t pageSize,
                                             const TDUDFileFormat& format) {
  if (IsOpen()) RaiseError(10461, fileName);
  const int sealSize = format.Sealed ? kPageSealSize : 0;
  if (pageSize <= kPageHeaderSize + sealSize || pagesPerExtent == 0) RaiseError(10472, pageSize, pagesPerExtent);
  const bool encrypted = !password.empty();
  // A password with a code that names no cipher would protect nothing.
  if (encrypted && !IsEncryptionAlgorithm(algorithm)) RaiseError(10473, algorithm);
  if (format.Sealed && (format.KeyDerivationRounds == 0 || format.KeyDerivationRounds > kMaxKeyDerivationRounds))
    RaiseError(31030, static_cast<int64_t>(format.KeyDerivationRounds));
  if (os::FileExists(fileName)) {
    os::SetFileReadOnly(fileName, false);
    os::DeleteFile(fileName);
  }
  // A journal of an earlier file of this name must never be applied to the new one.
  os::DeleteFile(TDUDRollbackJournal::JournalName(fileName));
  file_.Create(fileName, os::FileShare::Exclusive);
  try {
    file_.MapForReading();
    fileName_ = fileName;
    base_ = 0;
    readOnly_ = false;
    multiUser_ = false;
    SetPageGeometry(pageSize, kPageHeaderSize, sealSize);
    header_ = TDUDDatabaseHeader::New(pageSize, pagesPerExtent, encrypted, format.Sealed);
    TDUDEncryptionBlock block;
    algorithm_ = algorithm;
    if (encrypted) block.algorithm = algorithm;
    if (format.Sealed) {
      if (encrypted) {
        block.keyDerivation = kPbkdf2HmacSha256;
        block.rounds = format.KeyDerivationRounds;
        SecureRandomBytes(block.salt);
      }
      StartSealing(password, block, true);
    } else if (encrypted) {
      cipher_ = std::make_unique<TDUDPageCipher>(password);
      for (uint8_t& b : block.checkBytes) b = static_cast<uint8_t>(os::RandomBelow(256));
      block.checkCrc = Crc32(0, block.checkBytes);
      block.nonce = TDUDPageCipher::RandomNonce();
      cipher_->Transform(algorithm, block.nonce, -1, block.checkBytes);
    }
    std::array<uint8_t, kPagesOffset> start{};
    block.Encode(std::span<uint8_t, kEncryptionBlockSize>(start.data() + kEncryptionBlockOffset, kEncryptionBlockSize),
                 format.Sealed);
    std::copy_n(start.begin() + kEncryptionBlockOffset, kEncryptionBlockSize, encryptionBlock_.begin());
    EncodeHeader(std::span<uint8_t, kHeaderSize>(start.data(), kHeaderSize));
    StoreLE<uint16_t>(start.data() + kLockBlockOffset, kLockBlockSize);
    StoreLE<int32_t>(start.data() + kNextObjectIDOffset, 0);
    WriteExactly(file_, 0, start);
    if (durable_) file_.Flush();
    map_ = std::make_unique<TDUDFreeSpaceMap>(static_cast<TDUDMapPageStore&>(*this), pageSize, DataSize(),
                                              pagesPerExtent, 0, -1);
    map_->SetDeferWrites(true);
    journal_ = std::make_unique<TDUDRollbackJournal>(fileName);
    journal_->SetDurable(durable_);
    SetCacheCapacity(std::min<uint64_t>(kMaxCachedPages, os::AvailablePhysicalMemory() / 65536));
  } catch (...) {
    ResetState();
    throw;
  }
}

void TDUDDiskPageManager::OpenFile(const std::string& fileName, bool& multiUser, bool exclusive, bool& readOnly) {
  if (exclusive) multiUser = false;
  if (!readOnly && os::IsFileReadOnly(fileName)) {
    readOnly = true;
    multiUser = false;
  }
  if (!readOnly) {
    try {
      file_.Open(fileName, os::FileAccess::ReadWrite, exclusive ? os::FileShare::Exclusive : os::FileShare::DenyNone);
      return;
    } catch (const EDUDException&) {
      readOnly = true;  // not writable for us: read it
    }
  }
  file_.Open(fileName, os::FileAccess::Read, os::FileShare::DenyNone);
}

void TDUDDiskPageManager::OpenDatabaseFile(const std::string& fileName, const std::string& password,
                                           uint8_t /*algorithm*/, bool& multiUser, bool exclusive, bool& needsRepair,
                                           bool& readOnly) {
  if (IsOpen()) RaiseError(10462, fileName);
  OpenFile(fileName, multiUser, exclusive, readOnly);
  try {
    // Read through a mapping of the file (see os::File::MapForReading), in every mode.
    file_.MapForReading();
    fileName_ = fileName;
    readOnly_ = readOnly;
    multiUser_ = multiUser;
    base_ = 0;
    journal_ = std::make_unique<TDUDRollbackJournal>(fileName);
    journal_->SetDurable(durable_);
    DatabaseLock lock(*this);
    if (!lock.Held()) RaiseError(20230);
    std::vector<int32_t> uncommitted;
    bool rolledBack = false;
    if (journal_->NeedsRollBack()) {
      if (readOnly_) RaiseError(10468, fileName);
      const TDUDJournalOwner owner = TDUDJournalOwner::Read(file_, FindDatabaseBase(file_));
      rolledBack = journal_->RollBack(file_, uncommitted, owner);
    }
    ReadDatabase(password, needsRepair);
    if (rolledBack) ReleaseUncommittedPages(uncommitted);
    // Still marked as being written after any rollback: a commit died with nothing left to undo
    // it. Building further commits on that file would bury the damage; it is read (so that it
    // can be repaired) and not written.
    halfWritten_ = header_.state == kStateCommitting;
    if (halfWritten_) readOnly = readOnly_ = true;
  } catch (...) {
    ResetState();
    throw;
  }
}

void TDUDDiskPageManager::ReadDatabase(const std::string& password, bool& needsRepair) {
  base_ = FindDatabaseBase(file_);
  // A file too short for the header reads as zeros and fails on the signature below.
  std::array<uint8_t, kPagesOffset> start{};
  file_.ReadAt(base_, start);
  const std::span<const uint8_t, kHeaderSize> headerBytes(start.data(), kHeaderSize);
  const std::span<const uint8_t, kEncryptionBlockSize> blockBytes(start.data() + kEncryptionBlockOffset,
                                                                  kEncryptionBlockSize);
  header_ = TDUDDatabaseHeader::Decode(headerBytes);
  if (header_.Signature() != kSignature) RaiseError(10470, header_.PrintableSignature(), kSignature);
  const bool sealed = header_.Sealed();
  // Checked before anything else is taken from the header: a damaged round count must not make
  // the key derivation below run for hours.
  if (sealed && !TDUDPageSeal::HeaderChecksumIntact(headerBytes, blockBytes)) RaiseError(31031, fileName_);
  if (sealed && header_.version != kSealedFormatVersion)
    RaiseError(31032, fileName_, std::to_string(header_.version));
  needsRepair = header_.state != kStateConsistent || !(header_.version >= kOldestCurrentVersion);
  TDUDEncryptionBlock block = TDUDEncryptionBlock::Decode(blockBytes, sealed);
  // The lock block must start where the encryption block ends, and the pages where it ends.
  if (block.size != kEncryptionBlockSize || LoadLE<uint16_t>(start.data() + kLockBlockOffset) != kLockBlockSize)
    RaiseError(20237);
  if (std::string defect = HeaderDefect(header_, block, base_, file_.Size()); !defect.empty())
    RaiseError(10465, defect);
  SetPageGeometry(header_.pageSize, kPageHeaderSize, sealed ? kPageSealSize : 0);
  algorithm_ = block.algorithm;
  std::copy(blockBytes.begin(), blockBytes.end(), encryptionBlock_.begin());
  bool passwordRight = true;
  if (sealed) {
    passwordRight = StartSealing(password, block, false);
  } else if (header_.encrypted != 0) {
    cipher_ = std::make_unique<TDUDPageCipher>(password);
    auto check = block.checkBytes;
    cipher_->Transform(block.algorithm, block.nonce, -1, check);
    passwordRight = Crc32(0, check) == block.checkCrc;
  }
  // One error for a wrong password in both formats: callers ask for another on this code.
  if (!passwordRight) RaiseError(30445);
  if (sealed && !seal_->HeaderTagIntact(headerBytes, blockBytes)) RaiseError(31034, fileName_);
  map_ = std::make_unique<TDUDFreeSpaceMap>(static_cast<TDUDMapPageStore&>(*this), header_.pageSize, DataSize(),
                                            header_.pagesPerExtent, header_.totalPageCount, header_.highestUsedPage);
  // Other processes read the maps of a shared file as soon as an allocation gives up the lock.
  map_->SetDeferWrites(!multiUser_);
  SetCacheCapacity(std::min<uint64_t>(kMaxCachedPages, os::AvailablePhysicalMemory() / 65536));
}

void TDUDDiskPageManager::ReleaseUncommittedPages(const std::vector<int32_t>& pages) {
  // Runs while the journal still holds the rollback: a crash here repeats the whole recovery,
  // which is why these writes are not journaled and why the release may be done twice.
  recovering_ = true;
  try {
    map_->ReleaseUncommitted(pages);
    map_->WriteChanges();
    SyncCountsToHeader();
    WriteHeader();
    file_.Flush();
    recovering_ = false;
  } catch (...) {
    recovering_ = false;
    throw;
  }
  journal_->Discard(!multiUser_);
}

void TDUDDiskPageManager::CloseDatabaseFile() {
  if (!IsOpen()) return;
  if (journal_->IsLive() && mustReopen_) {
    // A failed commit could not be undone: the journal stays for the next open.
    ResetState();
    return;
  }
  try {
    // Allocations nobody applied or cancelled: back to the last commit.
    RollBackToLastCommit();
    journal_->Close(!multiUser_);
    file_.Close();
  } catch (...) {
    ResetState();
    throw;
  }
  ResetState();
}

void TDUDDiskPageManager::ResetState() {
  DropAllPages();
  // A journal still in use keeps its contents: the next open rolls it back.
  journal_.reset();
  if (file_.IsOpen()) {
    try {
      file_.Close();
    } catch (const EDUDException&) {
      // The descriptor is gone whatever close reported.
    }
  }
  map_.reset();
  cipher_.reset();
  seal_.reset();
  databaseLockCount_ = 0;
  headerCurrent_ = true;
  lockingUnavailable_ = false;
  recovering_ = false;
  mustReopen_ = false;
  halfWritten_ = false;
  droppedSessions_.clear();
  readOnly_ = false;
  multiUser_ = false;
}

// ---- header ----

void TDUDDiskPageManager::ReadHeaderFromFile() {
  std::array<uint8_t, kHeaderSize> bytes;
  ReadExactly(file_, base_, bytes);
  if (seal_ && !(TDUDPageSeal::HeaderChecksumIntact(bytes, encryptionBlock_) &&
                 seal_->HeaderTagIntact(bytes, encryptionBlock_)))
    RaiseError(31035, fileName_);
  header_ = TDUDDatabaseHeader::Decode(bytes);
  const TDUDEncryptionBlock block = TDUDEncryptionBlock::Decode(encryptionBlock_, header_.Sealed());
  if (std::string defect = HeaderDefect(header_, block, base_, file_.Size()); !defect.empty())
    RaiseError(10474, defect);
  map_->Reload(header_.totalPageCount, header_.highestUsedPage);
  headerCurrent_ = true;
}

void TDUDDiskPageManager::CheckPageNo(int32_t pageNo) {
  if (!IsOrdinaryPage(pageNo)) map_->CheckOrdinaryPage(pageNo);
}

void TDUDDiskPageManager::RefreshSharedState() {
  if (!multiUser_) return;
  // Another process may have allocated, freed or committed since, or died half-way through a
  // commit. The header is read under the database lock: between its writes it may disagree with
  // the file's size.
  DatabaseLock lock(*this);
  if (!lock.Held()) RaiseError(30987);
  RollBackAbandonedCommit();
  ReadHeaderFromFile();
}

void TDUDDiskPageManager::RollBackAbandonedCommit() {
  RequireOpen();
  // A journal of our own in use means no other process is writing, nor died writing.
  if (!multiUser_ || readOnly_ || journal_->IsLive() || !journal_->NeedsRollBack()) return;
  DatabaseLock lock(*this);
  if (!lock.Held()) RaiseError(30988);
  std::vector<int32_t> uncommitted;
  // False when another survivor got there first.
  if (!journal_->RollBack(file_, uncommitted, TDUDJournalOwner::Read(file_, base_))) return;
  ReadHeaderFromFile();
  ReleaseUncommittedPages(uncommitted);
  // Cached pages need no dropping: each is checked against the change stamp in the file, and the
  // rolled-back pages carry their stamps from before the commit.
  NotePagesChanged();
}

int32_t TDUDDiskPageManager::RereadTotalPageCount() {
  RequireOpen();
  RefreshSharedState();
  return map_->TotalPageCount();
}

bool TDUDDiskPageManager::SyncCountsToHeader() {
  bool changed = header_.totalPageCount != map_->TotalPageCount() || header_.highestUsedPage != map_->HighestUsedPage();
  header_.totalPageCount = map_->TotalPageCount();
  header_.highestUsedPage = map_->HighestUsedPage();
  return changed;
}

void TDUDDiskPageManager::EncodeHeader(std::span<uint8_t, kHeaderSize> bytes) {
  header_.Encode(bytes);
  if (seal_) seal_->SealHeader(bytes, encryptionBlock_);
}

void TDUDDiskPageManager::WriteHeader() {
  std::array<uint8_t, kHeaderSize> bytes;
  EncodeHeader(bytes);
  WriteRegion(kHeaderKey, base_, kHeaderSize, base_, bytes);
  headerCurrent_ = true;
}

void TDUDDiskPageManager::NoteMapChange() {
  if (!SyncCountsToHeader()) return;
  if (multiUser_)
    WriteHeader();
  else
    headerCurrent_ = false;
}

void TDUDDiskPageManager::WriteMapChanges() {
  map_->WriteChanges();
  if (SyncCountsToHeader() || !headerCurrent_) WriteHeader();
}

// ---- journaled writes ----

void TDUDDiskPageManager::BeginJournal() {
  if (!journal_->IsLive()) journal_->Begin(file_.Size(), TDUDJournalOwner::Read(file_, base_));
}

void TDUDDiskPageManager::ProtectPage(int32_t pageNo) {
  journal_->Protect(pageNo, file_, PageOffsetOf(pageNo), static_cast<uint32_t>(PageSize()));
}

void TDUDDiskPageManager::WriteRegion(int64_t key, uint64_t regionOffset, uint32_t regionLength, uint64_t offset,
                                      std::span<const uint8_t> bytes) {
  RequireWritable();
  if (!recovering_) {
    BeginJournal();
    journal_->Protect(key, file_, regionOffset, regionLength);
    journal_->Sync();
  }
  WriteExactly(file_, offset, bytes);
}

void TDUDDiskPageManager::SettleJournal(bool checkpointPending) {
  if (!journal_->IsLive()) return;
  std::vector<int32_t> pending = PendingAllocations();
  if (!pending.empty() && !checkpointPending) return;
  // What the journal stops guarding must be in the file.
  WriteMapChanges();
  if (durable_) file_.Flush();
  if (pending.empty())
    journal_->End();
  else
    journal_->Checkpoint(file_.Size(), pending);
}

// ---- the free-space map's file access ----

void TDUDDiskPageManager::ReadMapPage(int32_t pageNo, std::span<uint8_t> page) {
  ReadExactly(file_, PageOffsetOf(pageNo), page);
  if (seal_ && !OpenSealedPage(pageNo, page)) RaiseError(31037, pageNo, fileName_);
}

void TDUDDiskPageManager::WriteMapPage(int32_t pageNo, std::span<const uint8_t> page) {
  if (!seal_) {
    WriteRegion(pageNo, PageOffsetOf(pageNo), static_cast<uint32_t>(PageSize()), PageOffsetOf(pageNo), page);
    return;
  }
  std::vector<uint8_t> image(page.begin(), page.end());
  SealPageImage(pageNo, image);
  WriteRegion(pageNo, PageOffsetOf(pageNo), static_cast<uint32_t>(PageSize()), PageOffsetOf(pageNo), image);
}

void TDUDDiskPageManager::MarkPageFree(int32_t pageNo) {
  uint8_t stamp[4];
  StoreLE(stamp, kUnknownStamp);
  WriteRegion(pageNo, PageOffsetOf(pageNo), static_cast<uint32_t>(PageSize()), PageOffsetOf(pageNo) + page_header::kStamp,
              stamp);
}

void TDUDDiskPageManager::SetPageCount(int32_t totalPageCount) {
  RequireWritable();
  // The journal starts before the size changes: it keeps the size to return to.
  BeginJournal();
  if (totalPageCount < header_.totalPageCount) {
    // Map pages cut off go to the journal first. Ordinary pages need not: a page in use when the
    // journal began was journaled when it was freed, and the bytes of a page that was free then
    // do not matter (rolling back restores the size with zeros and the maps that call it free).
    for (int32_t pageNo = totalPageCount; pageNo < header_.totalPageCount; ++pageNo)
      if (map_->IsMapPage(pageNo)) ProtectPage(pageNo);
    journal_->Sync();
  }
  file_.SetSize(PageOffsetOf(totalPageCount));
}

// ---- the page store ----

int32_t TDUDDiskPageManager::GetTotalPageCount() {
  RequireOpen();
  return map_->TotalPageCount();
}

bool TDUDDiskPageManager::IsOrdinaryPage(int32_t pageNo) {
  RequireOpen();
  // Another process may have grown the file since this one last read the header.
  if (multiUser_ && pageNo >= map_->TotalPageCount()) RefreshSharedState();
  return pageNo >= 0 && pageNo < map_->TotalPageCount() && !map_->IsMapPage(pageNo);
}

void TDUDDiskPageManager::AllocatePageNo(TDUDPage& page) {
  RequireWritable();
  DatabaseLock lock(*this);
  if (!lock.Held()) RaiseError(20231);
  RefreshSharedState();
  int32_t pageNo = map_->Allocate();
  NoteMapChange();
  page.SetPageNo(pageNo);
  page.InitHeader();
}

void TDUDDiskPageManager::FreePageNo(int32_t pageNo) {
  RequireWritable();
  DatabaseLock lock(*this);
  if (!lock.Held()) RaiseError(20232);
  RefreshSharedState();
  map_->Free(pageNo);
  NoteMapChange();
}

bool TDUDDiskPageManager::ReadPage(TDUDPage& page) {
  RequireOpen();
  const int32_t pageNo = page.PageNo();
  CheckPageNo(pageNo);
  page.EnsureBuffer();
  std::span<uint8_t> bytes(page.Buffer(), static_cast<size_t>(PageSize()));
  const os::IoResult read = file_.ReadAt(PageOffsetOf(pageNo), bytes);
  // A read the system failed is tried once more, and raises when it fails again: taken for a
  // missing page, a passing failure would become lost data (a repair copies around such pages).
  if (read.error != 0) {
    ReadExactly(file_, PageOffsetOf(pageNo), bytes);
  } else if (read.transferred != bytes.size()) {
    page.SetStamp(kUnknownStamp);
    return false;
  }
  if (seal_) {
    if (!OpenSealedPage(pageNo, bytes)) RaiseError(31036, pageNo, fileName_);
  } else if (TDUDPageCipher::IsStoredEncrypted(bytes)) {
    if (!cipher_ || !cipher_->DecryptPage(pageNo, bytes)) RaiseError(30446, pageNo);
    TDUDPageCipher::MarkPlain(bytes);  // cached copies are plain and say so
  }
  page.ReadFromFile = true;
  return true;
}

void TDUDDiskPageManager::WritePage(TDUDPage& page) {
  RequireWritable();
  const int32_t pageNo = page.PageNo();
  map_->CheckOrdinaryPage(pageNo);
  page.SetStamp(NextChangeStamp(page.Stamp()));
  const uint64_t offset = PageOffsetOf(pageNo);
  const auto size = static_cast<uint32_t>(PageSize());
  std::span<uint8_t> bytes(page.Buffer(), size);
  if (seal_) {
    scratch_.assign(bytes.begin(), bytes.end());
    // A page kept out of encryption is a direct-access page: only its header can be sealed.
    if (!page.Encryptable) scratch_[page_header::kDataUnsealed] = 1;
    SealPageImage(pageNo, scratch_);
    WriteRegion(pageNo, offset, size, offset, scratch_);
    return;
  }
  if (cipher_ && page.Encryptable) {
    scratch_.assign(bytes.begin(), bytes.end());
    if (cipher_->EncryptPage(pageNo, algorithm_, scratch_)) {
      WriteRegion(pageNo, offset, size, offset, scratch_);
      return;
    }
  }
  // Stored as it is cached: plain, and saying so.
  TDUDPageCipher::MarkPlain(bytes);
  WriteRegion(pageNo, offset, size, offset, bytes);
}

bool TDUDDiskPageManager::StartSealing(const std::string& password, TDUDEncryptionBlock& block, bool created) {
  std::optional<DerivedKey> sealKey;
  if (header_.encrypted != 0) {
    const TDUDSealedFileKeys keys = TDUDSealedFileKeys::Derive(password, block);
    if (created)
      block.keyCheck = keys.Check;
    else if (!TagsEqual(keys.Check, block.keyCheck))
      return false;
    cipher_ = std::make_unique<TDUDPageCipher>(keys.Cipher, kPageSealSize);
    sealKey = keys.Seal;
  }
  seal_ = std::make_unique<TDUDPageSeal>(header_.fileID, sealKey);
  return true;
}

void TDUDDiskPageManager::SealPageImage(int32_t pageNo, std::span<uint8_t> image) {
  const bool dataSealed = image[page_header::kDataUnsealed] != 1;
  if (!(cipher_ && dataSealed && cipher_->EncryptPage(pageNo, algorithm_, image))) TDUDPageCipher::MarkPlain(image);
  seal_->SealPage(pageNo, image);
}

bool TDUDDiskPageManager::OpenSealedPage(int32_t pageNo, std::span<uint8_t> image) {
  if (!seal_->PageIntact(pageNo, image)) return TDUDPageSeal::NeverWritten(image);
  // Sealed by this file's key or checksum: still, an encrypted file stores every page whose data
  // is sealed encrypted with its own algorithm, and a plain file none.
  const bool dataSealed = image[page_header::kDataUnsealed] != 1;
  const bool storedEncrypted = TDUDPageCipher::IsStoredEncrypted(image);
  if (storedEncrypted != (cipher_ != nullptr && dataSealed)) return false;
  if (storedEncrypted && (image[page_header::kAlgorithm] != algorithm_ || !cipher_->DecryptPage(pageNo, image)))
    return false;
  TDUDPageCipher::MarkPlain(image);
  return true;
}

void TDUDDiskPageManager::RefreshCachedPage(TDUDPage& page) {
  if (!multiUser_) return;
  uint8_t stamp[4];
  if (file_.ReadAt(PageOffsetOf(page.PageNo()) + page_header::kStamp, stamp).transferred != sizeof stamp) {
    page.SetStamp(kUnknownStamp);
    return;
  }
  if (LoadLE<int32_t>(stamp) == page.Stamp()) return;
  // Changed by another process: read it again, keeping the old copy if that fails.
  NotePagesChanged();
  TDUDPage fresh(*this, page.PageNo(), PageSize(), HeaderSize());
  if (ReadPage(fresh))
    std::memcpy(page.Buffer(), fresh.Buffer(), static_cast<size_t>(PageSize()));
  else
    page.SetStamp(kUnknownStamp);
}

void TDUDDiskPageManager::ApplyChanges(int32_t sessionID) {
  // Its changes went with another commit's failure: committing what is left would store half.
  if (droppedSessions_.count(sessionID) > 0) RaiseError(30986, fileName_);
  if (!HasChanges(sessionID)) {
    TDUDPageManager::ApplyChanges(sessionID);
    return;
  }
  RequireWritable();
  CheckChangesApplicable(sessionID);
  DatabaseLock lock(*this);
  if (!lock.Held()) RaiseError(20213);
  RefreshSharedState();
  // Everything the commit overwrites goes to the journal in one write: the header, the pages, the
  // freed pages and the map pages that allocations changed and that freeing them will change.
  BeginJournal();
  journal_->Protect(kHeaderKey, file_, base_, kHeaderSize);
  for (int32_t pageNo : PrivatePageNumbers(sessionID)) ProtectPage(pageNo);
  for (int32_t pageNo : FreedPageNumbers(sessionID)) {
    ProtectPage(pageNo);
    for (int64_t mapPageNo : map_->MapPagesOf(pageNo)) ProtectPage(static_cast<int32_t>(mapPageNo));
  }
  for (int64_t mapPageNo : map_->ChangedPages()) ProtectPage(static_cast<int32_t>(mapPageNo));
  try {
    header_.state = kStateCommitting;
    WriteHeader();
    TDUDPageManager::ApplyChanges(sessionID);
    map_->WriteChanges();
    SyncCountsToHeader();
    ++header_.commitCounter;
    header_.state = kStateConsistent;
    WriteHeader();
    SettleJournal(true);
  } catch (...) {
    AbandonFailedCommit();
    throw;
  }
}

void TDUDDiskPageManager::RollBackToLastCommit() {
  if (!journal_->IsLive()) return;
  journal_->Sync();
  std::vector<int32_t> uncommitted;
  journal_->RollBack(file_, uncommitted, TDUDJournalOwner::Read(file_, base_));
  ReadHeaderFromFile();
  ReleaseUncommittedPages(uncommitted);
}

void TDUDDiskPageManager::AbandonFailedCommit() {
  // The file holds part of the commit: put it back as the last commit left it. Every session's
  // changes are lost with it, since their allocations were undone too; the sessions that had any
  // can commit nothing more until they cancel (roll back), and then go on. Whatever fails here,
  // out of memory included, leaves the file refusing work: a later commit would otherwise end the
  // journal over a half-written file.
  try {
    for (int32_t sessionID : SessionsWithChanges()) droppedSessions_.insert(sessionID);
    RollBackToLastCommit();
  } catch (...) {
    // Undone from the journal by a later cancel (RetryFailedRollBack) or the next opening.
    mustReopen_ = true;
  }
  try {
    DropAllPages();
  } catch (...) {
    mustReopen_ = true;
  }
}

void TDUDDiskPageManager::RetryFailedRollBack() {
  if (!mustReopen_ || !journal_ || !journal_->IsLive()) return;
  // The rollback writes the same pre-images however often it runs.
  mustReopen_ = false;
  try {
    RollBackToLastCommit();
    DropAllPages();
  } catch (...) {
    mustReopen_ = true;
    throw;
  }
}

void TDUDDiskPageManager::CancelChanges(int32_t sessionID) {
  if (IsOpen()) RetryFailedRollBack();
  droppedSessions_.erase(sessionID);
  TDUDPageManager::CancelChanges(sessionID);
  if (IsOpen() && !readOnly_) SettleJournal(false);
}

void TDUDDiskPageManager::TruncateFreeTail() {
  RequireWritable();
  DatabaseLock lock(*this);
  if (!lock.Held()) RaiseError(10475);
  RefreshSharedState();
  map_->TruncateFreeTail();
  if (SyncCountsToHeader()) {
    headerCurrent_ = false;
    WriteMapChanges();
    SettleJournal(true);
  }
}

void TDUDDiskPageManager::FlushFileBuffers() {
  RequireOpen();
  file_.Flush();
}

// ---- object ids ----

int32_t TDUDDiskPageManager::GetNextObjectID() {
  RequireOpen();
  const uint64_t offset = base_ + kNextObjectIDOffset;
  if (!AcquireByte(offset, lockAttempts_)) RaiseError(30401);
  int32_t id;
  try {
    uint8_t bytes[4];
    ReadExactly(file_, offset, bytes);
    id = LoadLE<int32_t>(bytes) + 1;
    if (readOnly_) {
      // The counter cannot advance: a random distance keeps ids of read-only users apart.
      id += static_cast<int32_t>(os::RandomBelow(10000));
    } else {
      // Not journaled: ids only ever move up, so a rolled-back commit merely skips some.
      StoreLE(bytes, id);
      WriteExactly(file_, offset, bytes);
    }
  } catch (...) {
    ReleaseByte(offset);
    throw;
  }
  ReleaseByte(offset);
  return id;
}

}  // namespace dud
