// Lengths of a report object kept as a fixed list of native values (0.1 mm), the form in which a
// report definition stores them, and read or written in the units of the owning report.
#pragma once

#include <initializer_list>
#include <vector>

#include "report/units.h"

namespace rep {

class TRepLengthList {
 public:
  // The values in their stored order; SetValues takes a list of exactly that many (else
  // std::invalid_argument), so a damaged definition cannot shift every length.
  const std::vector<double>& Values() const { return values_; }
  void SetValues(const std::vector<double>& values);

  // Without an owner lengths are shown in native units.
  void SetOwner(const TRepUnitOwner* owner) { owner_ = owner; }

 protected:
  TRepLengthList(std::initializer_list<TRepAxis> axes, std::initializer_list<double> defaults);

  double Get(int slot) const;
  void Set(int slot, double value);
  double Native(int slot) const { return values_[slot]; }
  void SetNative(int slot, double value) { values_[slot] = value; }

 private:
  const TRepUnitOwner* owner_ = nullptr;
  std::vector<TRepAxis> axes_;
  std::vector<double> values_;
};

// A band's lengths, stored as Height, Width.
class TRepBandSize : public TRepLengthList {
 public:
  TRepBandSize() : TRepLengthList({TRepAxis::Vertical, TRepAxis::Horizontal}, {0, 0}) {}
  double Height() const { return Get(0); }
  void SetHeight(double value) { Set(0, value); }
  double Width() const { return Get(1); }
  void SetWidth(double value) { Set(1, value); }
  double NativeHeight() const { return Native(0); }
  void SetNativeHeight(double value) { SetNative(0, value); }
  double NativeWidth() const { return Native(1); }
  void SetNativeWidth(double value) { SetNative(1, value); }
};

// A printable control's lengths relative to its band, stored as Height, Left, Top, Width.
class TRepControlSize : public TRepLengthList {
 public:
  TRepControlSize()
      : TRepLengthList({TRepAxis::Vertical, TRepAxis::Horizontal, TRepAxis::Vertical, TRepAxis::Horizontal},
                       {0, 0, 0, 0}) {}
  double Height() const { return Get(0); }
  void SetHeight(double value) { Set(0, value); }
  double Left() const { return Get(1); }
  void SetLeft(double value) { Set(1, value); }
  double Top() const { return Get(2); }
  void SetTop(double value) { Set(2, value); }
  double Width() const { return Get(3); }
  void SetWidth(double value) { Set(3, value); }
  double NativeHeight() const { return Native(0); }
  void SetNativeHeight(double value) { SetNative(0, value); }
  double NativeLeft() const { return Native(1); }
  void SetNativeLeft(double value) { SetNative(1, value); }
  double NativeTop() const { return Native(2); }
  double NativeWidth() const { return Native(3); }
  void SetNativeWidth(double value) { SetNative(3, value); }
};

}  // namespace rep
