// One run of a report: walks the master dataset through its controller and prints the bands onto
// pages and columns, keeping the page and column numbers current. All positions are native units
// (0.1 mm) from the paper's top left corner.
#pragma once

#include <vector>

#include "report/band.h"
#include "report/printer_target.h"

namespace rep {

class TRepExpr;
class TRepReport;

class TRepGenerator {
 public:
  TRepGenerator(TRepReport& report, TRepPrinterTarget& target, bool finalPass);
  TRepGenerator(const TRepGenerator&) = delete;
  TRepGenerator& operator=(const TRepGenerator&) = delete;

  void Run();
  int PageCount() const { return pageCount_; }

  // --- For the controller
  TRepReport& Report() const { return report_; }
  bool HasPage() const { return pageCount_ > 0; }
  // Begins page 1 when no page has begun.
  void OpenFirstPage();
  // `asPageFooter`: a page footer's child band prints as a page footer.
  void PrintBand(TRepBand* band, bool asPageFooter = false);
  // Prints a controller's detail band. The computed texts registered with the controller take
  // their aggregate step just before the band's controls print, and also when the band is
  // disabled; not when its BeforePrint suppresses it.
  void PrintDetailBand(TRepBand* band, const std::vector<TRepExpr*>& registered);
  void SetNoForceNewPage() { noForceNewPage_ = true; }
  // Lets the user interface handle pending events (the Cancel button, the preview).
  void ProcessEvents() const;
  bool Cancelled() const { return target_.Cancelled(); }
  void Progress(int percent) { target_.Progress(percent); }

 private:
  class TBandArea;

  void RunController();
  double PageFooterSize() const;
  double ColumnWidth() const;
  double PageBottom() const;
  double SpaceLeft() const;
  double SpaceNeeded(const TRepBand& band, int depth = 0) const;

  // `registered`: the computed texts that take an aggregate step with this band (may be null).
  void PrintBand(TRepBand* band, bool asPageFooter, const std::vector<TRepExpr*>* registered);
  void PrintEnabledBand(TRepBand& band, bool asPageFooter, const std::vector<TRepExpr*>* registered);
  void MakeRoom(const TRepBand& band, bool asPageFooter);
  void ForcePageOrColumn(const TRepBand& band, bool asPageFooter);
  bool ExpandBand(double height, double& extraHeight, double lineHeight, bool firstGrowth) const;
  void ContinueUnfinished(TRepBand& band, double& extraHeight);

  void NewColumn();
  void NewPage();
  void EndPage();

  TRepReport& report_;
  TRepPrinterTarget& target_;
  bool finalPass_;

  int currentX_ = 0;
  int currentY_ = -1;
  int currentColumn_ = 1;
  int pageCount_ = 0;
  int columnTop_ = 0;
  double pageFooterSize_ = 0;
  bool noForceNewPage_ = false;
  bool newColumnForced_ = false;
  bool lastPage_ = false;
  // Bands printed in the current column after its headers. A band that does not fit an empty
  // column is printed where it stands, so an oversized band cannot begin pages without end.
  int bandsInColumn_ = 0;
};

}  // namespace rep
