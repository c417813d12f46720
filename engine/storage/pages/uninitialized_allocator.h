// An allocator whose containers grow without zero-filling the new elements: for buffers where
// every byte added is written right after (a journal's pending records, read straight into place),
// filling them first costs as much as writing them.
#pragma once

#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace dud {

template <class T>
struct TDUDUninitializedAllocator : std::allocator<T> {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = TDUDUninitializedAllocator<U>;
  };

  TDUDUninitializedAllocator() = default;
  template <class U>
  TDUDUninitializedAllocator(const TDUDUninitializedAllocator<U>&) noexcept {}

  // Value-initialisation (what resize asks for) becomes default-initialisation: nothing for bytes.
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

}  // namespace dud
