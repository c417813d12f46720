// A scratch file for page images a session changed that do not fit in memory. Each image takes a
// slot of one page; the slot of an image taken back is used again. The file has no name and goes
// when closed or when the process ends: its contents never outlive the changes they belong to.
// Each slot's checksum stays in memory, so that an image the disk damaged raises when it is taken
// back instead of being committed.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/os/file.h"

namespace dud {

class TDUDPageSpillFile {
 public:
  // Stores the image; returns its slot.
  uint64_t Put(std::span<const uint8_t> image);
  // Reads the image of the slot back into `image` (of the size it was put with) and frees the slot;
  // raises 31038 when the image is not the one put there.
  void Take(uint64_t slot, std::span<uint8_t> image);
  // Frees the slot without reading it.
  void Drop(uint64_t slot) { freeSlots_.push_back(slot); }
  // Forgets every image and closes the file.
  void Clear();

 private:
  os::File file_;
  size_t slotSize_ = 0;
  uint64_t nextSlot_ = 0;
  std::vector<uint64_t> freeSlots_;
  std::vector<uint32_t> checksums_;
};

}  // namespace dud
