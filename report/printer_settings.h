// How a report's pages go to the printer: copies, duplex, print range and paper source.
#pragma once

namespace rep {

enum class TRepOutputBin {
  First, Upper, Lower, Middle, Manual, Envelope, EnvManual, Auto, Tractor, SmallFormat, LargeFormat, LargeCapacity,
  Cassette, Last,
};

class TRepPrinterSettings {
 public:
  int Copies() const { return copies_; }
  void SetCopies(int copies) { copies_ = copies; }
  bool Duplex() const { return duplex_; }
  void SetDuplex(bool duplex) { duplex_ = duplex; }
  // The print range; 0 means no limit.
  int FirstPage() const { return firstPage_; }
  void SetFirstPage(int page) { firstPage_ = page; }
  int LastPage() const { return lastPage_; }
  void SetLastPage(int page) { lastPage_ = page; }
  TRepOutputBin OutputBin() const { return outputBin_; }
  void SetOutputBin(TRepOutputBin bin) { outputBin_ = bin; }
  // -1: the selected printer.
  int PrinterIndex() const { return printerIndex_; }
  void SetPrinterIndex(int index) { printerIndex_ = index; }

 private:
  int copies_ = 1;
  bool duplex_ = false;
  int firstPage_ = 0;
  int lastPage_ = 0;
  TRepOutputBin outputBin_ = TRepOutputBin::First;
  int printerIndex_ = -1;
};

}  // namespace rep
