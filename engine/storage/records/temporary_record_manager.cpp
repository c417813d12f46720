/*
 * Implements the append-only store for temporary tables. InsertRecord first fills a growable
 * memory block, then stages later records in a small buffer that WriteOutBuffer appends to a
 * temporary file. ReadRecord serves a record number from either place and flushes the buffer
 * before any file read. GetRecord turns cursor moves into record numbers, and each number fixes
 * both the record's RecordID and its file offset.
 */
#include "engine/storage/records/temporary_record_manager.h"

#include <algorithm>
#include <cstring>

#include "engine/core/errors.h"
#include "engine/storage/memory_manager.h"

namespace dud {

TDUDTemporaryRecordManager::TDUDTemporaryRecordManager(int32_t recordSize, bool inMemory)
    : TDUDBaseRecordManager(recordSize), inMemory_(inMemory), maxInMemory_(0) {
  if (recordSize <= 0) RaiseError(10124);
  // The limit is a tenth of the available memory in whole records. With 1000000 bytes free and
  // 100-byte records, 1000 records stay in memory.
  maxInMemory_ = static_cast<int64_t>(MemoryManager().GetAvailableMemory() / 10 / static_cast<uint64_t>(recordSize));
  writeBuffer_.resize(static_cast<size_t>(kFileBlock * recordSize));
}

TDUDTemporaryRecordManager::~TDUDTemporaryRecordManager() {
  try {
    FreeArray();
  } catch (const EDUDException&) {
    // Released already; an overrun cannot be reported from a destructor.
  }
}

void TDUDTemporaryRecordManager::FreeArray() {
  capacity_ = used_ = 0;
  MemoryManager().Free(array_);
}

void TDUDTemporaryRecordManager::EmptyTable(int32_t) {
  file_.reset();
  buffered_ = 0;
  recordCount_ = 0;
  ++changeCounter_;
  FreeArray();
}

bool TDUDTemporaryRecordManager::InsertRecord(int32_t, const uint8_t* record, RecordID& newID) {
  const auto size = static_cast<size_t>(RecordSize());
  // The array takes the record while a slot is free, without bound in in-memory mode, or while it
  // may still grow. With a limit of 2500, it grows to 1000, then 2000, then 2500, and record 2501
  // goes to the file.
  if (used_ < capacity_ || inMemory_ || capacity_ < maxInMemory_) {
    if (used_ == capacity_) {
      const int64_t grown = inMemory_ ? capacity_ + kGrowthStep : std::min(capacity_ + kGrowthStep, maxInMemory_);
      MemoryManager().Reallocate(array_, static_cast<size_t>(grown) * size, false);
      capacity_ = grown;
    }
    std::memcpy(Slot(used_++), record, size);
  } else {
    if (!file_) file_ = TDUDFileStream::CreateTemporary();
    // A full buffer is flushed before the new record is added, so the buffer never holds more than
    // kFileBlock records.
    if (buffered_ == kFileBlock) WriteOutBuffer();
    std::memcpy(writeBuffer_.data() + buffered_++ * RecordSize(), record, size);
  }
  newID = IDOf(recordCount_++);
  ++changeCounter_;
  return true;
}

void TDUDTemporaryRecordManager::WriteOutBuffer() {
  if (buffered_ == 0) return;
  // The buffered records are the last ones inserted.
  const int64_t position = (recordCount_ - maxInMemory_ - buffered_) * RecordSize();
  if (file_->Seek(position, soBeginning) != position) RaiseError(10128, position, file_->Position(), file_->Size());
  const int64_t bytes = buffered_ * RecordSize();
  if (file_->Write(writeBuffer_.data(), bytes) != bytes) RaiseError(10125);
  buffered_ = 0;
}

bool TDUDTemporaryRecordManager::ReadRecord(int64_t n, uint8_t* buffer) {
  if (InArray(n)) {
    std::memcpy(buffer, Slot(n), static_cast<size_t>(RecordSize()));
    return true;
  }
  // Flushing first puts every record past the memory limit into the file, so the read below also
  // finds the newest ones.
  WriteOutBuffer();
  const int64_t position = (n - maxInMemory_) * RecordSize();
  file_->SetPosition(position);
  const int64_t read = file_->Read(buffer, RecordSize());
  if (read != RecordSize()) RaiseError(10130, position, file_->Size(), RecordSize(), read);
  return true;
}

void TDUDTemporaryRecordManager::GetRecord(int32_t, TDUDRecordRequest& request) {
  // The none ID maps to 2^48 - 1, which is above any record number. From it, Next gives grEOF,
  // Prior gives grBOF, and Current gives grNotFound.
  const int64_t current = SequenceOf(request.ID);
  int64_t found = -1;
  TDUDGetRecordResult result = grNotFound;
  if (recordCount_ == 0) {
    result = grEOF;
  } else if (request.AtBOF) {
    if (request.Mode == grmNext) found = 0;
    result = request.Mode == grmPrior ? grBOF : grNotFound;
  } else if (request.AtEOF) {
    if (request.Mode == grmPrior) found = recordCount_ - 1;
    result = request.Mode == grmNext ? grEOF : grNotFound;
  } else if (request.Mode == grmNext) {
    if (current + 1 < recordCount_) found = current + 1;
    result = grEOF;
  } else if (request.Mode == grmPrior) {
    // An ID one past the last record still lets Prior move onto the last one.
    if (current > 0 && current <= recordCount_) found = current - 1;
    result = grBOF;
  } else if (current < recordCount_) {
    found = current;
  }
  // Without a buffer, only the position is taken. ReadRecord either returns true or raises.
  if (found >= 0 && (!request.Buffer || ReadRecord(found, request.Buffer))) {
    result = grFound;
    request.ID = IDOf(found);
  }
  // The flags follow the outcome, so that a cursor that ran off one end comes back from there.
  request.AtBOF = result == grBOF;
  request.AtEOF = result == grEOF;
  if (result == grNotFound) request.AtBOF = request.AtEOF = false;
  request.Result = result;
}

int TDUDTemporaryRecordManager::CompareRecordIDs(RecordID a, RecordID b) const {
  const int64_t x = SequenceOf(a);
  const int64_t y = SequenceOf(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

int64_t TDUDTemporaryRecordManager::GetApproxPosition(int32_t, RecordID id) const {
  const int64_t n = SequenceOf(id);
  // Positions are 1-based, and an ID at or past the record count gives -1.
  return n < recordCount_ ? n + 1 : -1;
}

}  // namespace dud
