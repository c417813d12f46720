/*
 * Stores lengths natively and converts each slot through its axis and the owner's units on Get and
 * Set; SetValues rejects a list of the wrong size.
 */
#include "report/length_list.h"

#include <stdexcept>

namespace rep {

TRepLengthList::TRepLengthList(std::initializer_list<TRepAxis> axes, std::initializer_list<double> defaults)
    : axes_(axes), values_(defaults) {}

void TRepLengthList::SetValues(const std::vector<double>& values) {
  // The size is fixed by the defaults the constructor received.
  if (values.size() != values_.size()) {
    throw std::invalid_argument("a stored length list needs " + std::to_string(values_.size()) + " values, not " +
                                std::to_string(values.size()));
  }
  values_ = values;
}

double TRepLengthList::Get(int slot) const {
  // With no owner values pass through unconverted, in native units; Set does the same.
  if (owner_ == nullptr) return values_[slot];
  return FromNative(values_[slot], owner_->Units(), axes_[slot], owner_->UnitContext());
}

void TRepLengthList::Set(int slot, double value) {
  values_[slot] = owner_ == nullptr ? value : ToNative(value, owner_->Units(), axes_[slot], owner_->UnitContext());
}

}  // namespace rep
