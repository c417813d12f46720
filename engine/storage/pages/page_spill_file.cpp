/*
 * Page images go into fixed-size slots of an unnamed temporary file, and freed slots are reused
 * newest first. A CRC-32 of each slot stays in memory so that Take can tell when the bytes read
 * back differ. The first Put after opening fixes the slot size until Clear.
 */
#include "engine/storage/pages/page_spill_file.h"

#include "engine/core/errors.h"
#include "engine/storage/pages/crc32.h"
#include "engine/storage/pages/file_io.h"

namespace dud {
namespace {

uint32_t ChecksumOf(std::span<const uint8_t> image) {
  return Crc32(0xFFFFFFFF, image);
}

}  // namespace

uint64_t TDUDPageSpillFile::Put(std::span<const uint8_t> image) {
  if (!file_.IsOpen()) {
    file_.CreateTemporary();
    slotSize_ = image.size();
  }
  uint64_t slot = nextSlot_;
  if (!freeSlots_.empty()) slot = freeSlots_.back();
  WriteExactly(file_, slot * slotSize_, image);
  // With no free slot, the slot is a new one at the end. For example, nextSlot_ 3 writes slot 3,
  // nextSlot_ becomes 4, and checksums_ grows to index 3.
  if (slot == nextSlot_) {
    ++nextSlot_;
    checksums_.emplace_back();
  } else {
    freeSlots_.pop_back();
  }
  checksums_[slot] = ChecksumOf(image);
  return slot;
}

void TDUDPageSpillFile::Take(uint64_t slot, std::span<uint8_t> image) {
  ReadExactly(file_, slot * slotSize_, image);
  // The slot is freed before the check, so it is released even when raising.
  freeSlots_.push_back(slot);
  if (ChecksumOf(image) != checksums_[slot]) RaiseError(31038, static_cast<int64_t>(slot));
}

void TDUDPageSpillFile::Clear() {
  if (file_.IsOpen()) file_.Close();
  slotSize_ = 0;
  nextSlot_ = 0;
  freeSlots_.clear();
  checksums_.clear();
}

}  // namespace dud
