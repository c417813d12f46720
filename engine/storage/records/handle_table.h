// Handles: 32-bit references to objects, for the 4-byte reference fields of record buffers that
// cannot hold a pointer. A handle is the slot number + 1 in its low 24 bits and the slot's
// generation in its high 8 bits, so 0 is never a handle and a stale copy of a released handle
// finds nothing instead of the slot's next occupant (until the generation comes round again).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/errors.h"

namespace dud {

template <class T>
class TDUDHandleTable {
 public:
  static constexpr uint32_t kNoHandle = 0;
  static constexpr uint32_t kMaxSlots = (1u << 24) - 1;

  // Raises 10501 when every slot is taken.
  uint32_t Add(T value) {
    uint32_t slot;
    if (!free_.empty()) {
      slot = free_.back();
      free_.pop_back();
    } else {
      if (slots_.size() >= kMaxSlots) RaiseError(10501, kMaxSlots);
      slot = static_cast<uint32_t>(slots_.size());
      slots_.emplace_back();
    }
    Slot& s = slots_[slot];
    s.value = std::move(value);
    s.used = true;
    ++count_;
    return (uint32_t{s.generation} << 24) | (slot + 1);
  }

  // The object of a live handle, or nullptr.
  T* Find(uint32_t handle) {
    Slot* s = SlotOf(handle);
    return s ? &s->value : nullptr;
  }

  // Takes the object out; the handle becomes stale.
  std::optional<T> Take(uint32_t handle) {
    Slot* s = SlotOf(handle);
    if (!s) return std::nullopt;
    std::optional<T> value(std::move(s->value));
    s->value = T();
    s->used = false;
    ++s->generation;
    free_.push_back((handle & 0xFFFFFF) - 1);
    --count_;
    return value;
  }

  // Calls f(handle, object) for every live handle.
  template <class F>
  void ForEach(F f) {
    for (uint32_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].used) f((uint32_t{slots_[i].generation} << 24) | (i + 1), slots_[i].value);
  }

  size_t Count() const { return count_; }

 private:
  struct Slot {
    T value{};
    uint8_t generation = 0;
    bool used = false;
  };

  Slot* SlotOf(uint32_t handle) {
    const uint32_t number = handle & 0xFFFFFF;
    if (number == 0 || number > slots_.size()) return nullptr;
    Slot& s = slots_[number - 1];
    return s.used && s.generation == handle >> 24 ? &s : nullptr;
  }

  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
  size_t count_ = 0;
};

}  // namespace dud
