#include "engine/storage/pages/page_spill_file.h"

#include "engine/storage/pages/file_io.h"

namespace dud {

uint64_t TDUDPageSpillFile::Put(std::span<const uint8_t> image) {
  if (!file_.IsOpen()) {
    file_.CreateTemporary();
    slotSize_ = image.size();
  }
  uint64_t slot = nextSlot_;
  if (!freeSlots_.empty()) slot = freeSlots_.back();
  WriteExactly(file_, slot * slotSize_, image);
  if (slot == nextSlot_)
    ++nextSlot_;
  else
    freeSlots_.pop_back();
  return slot;
}

void TDUDPageSpillFile::Take(uint64_t slot, std::span<uint8_t> image) {
  ReadExactly(file_, slot * slotSize_, image);
  freeSlots_.push_back(slot);
}

void TDUDPageSpillFile::Clear() {
  if (file_.IsOpen()) file_.Close();
  slotSize_ = 0;
  nextSlot_ = 0;
  freeSlots_.clear();
}

}  // namespace dud
