// The report's paper and layout. Lengths are stored as BottomMargin, Length, TopMargin, Width,
// LeftMargin, RightMargin, ColumnSpace (native values).
#pragma once

#include "report/length_list.h"
#include "report/paper.h"

namespace rep {

class TRepPage : public TRepLengthList {
 public:
  TRepPage();

  TRepPaperSize PaperSize() const { return paperSize_; }
  void SetPaperSize(TRepPaperSize size) { paperSize_ = size; }
  TRepOrientation Orientation() const { return orientation_; }
  void SetOrientation(TRepOrientation orientation) { orientation_ = orientation; }
  // At least 1.
  int Columns() const { return columns_; }
  void SetColumns(int columns);

  // Width and Length are the page's own dimensions, used with Custom and Default.
  double BottomMargin() const { return Get(0); }
  void SetBottomMargin(double value) { Set(0, value); }
  double Length() const { return Get(1); }
  void SetLength(double value) { Set(1, value); }
  double TopMargin() const { return Get(2); }
  void SetTopMargin(double value) { Set(2, value); }
  double Width() const { return Get(3); }
  void SetWidth(double value) { Set(3, value); }
  double LeftMargin() const { return Get(4); }
  void SetLeftMargin(double value) { Set(4, value); }
  double RightMargin() const { return Get(5); }
  void SetRightMargin(double value) { Set(5, value); }
  double ColumnSpace() const { return Get(6); }
  void SetColumnSpace(double value) { Set(6, value); }

  // The same in native units, as generation uses them.
  double NativeBottomMargin() const { return Native(0); }
  double NativeTopMargin() const { return Native(2); }
  double NativeLeftMargin() const { return Native(4); }
  double NativeRightMargin() const { return Native(5); }
  double NativeColumnSpace() const { return Native(6); }
  // The paper as it lies for printing: a standard size's dimensions swapped in landscape; the
  // page's own Width and Length with Custom and Default.
  double PaperWidth() const;
  double PaperLength() const;

 private:
  TRepPaperSize paperSize_ = TRepPaperSize::A4;
  TRepOrientation orientation_ = poPortrait;
  int columns_ = 1;
};

}  // namespace rep
