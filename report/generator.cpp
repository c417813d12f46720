/*
 * Lays out one pass of a report onto a printer target. Run honours the report's BeforePrint veto,
 * opens the document, switches lengths to native units and resets page state. It then prepares
 * every group and control and lets a controller walk the data, and the controller calls back into
 * OpenFirstPage, NewColumn and NewPage. These keep the current position, column and page number,
 * and print page, column and group headers and page footers. Only a final pass draws page frames
 * and begins every page on the target, while a preparation pass begins page 1 only but still
 * counts pages; a run that is cancelled or throws aborts the document.
 */
#include "report/generator.h"

#include <QCoreApplication>
#include <cmath>

#include "report/controller.h"
#include "report/group.h"
#include "report/printable.h"
#include "report/report.h"

namespace rep {
namespace {

// Gives every control and group of the report its preparation for a run and always releases it.
class TPreparedControls {
 public:
  // Data sets go to the functions before anything is prepared, and groups are prepared before band
  // controls; the destructor releases them in the reverse order.
  explicit TPreparedControls(TRepReport& report) : report_(report) {
    report.Functions().SetDataSets(report.DataSets());
    for (TRepGroup* group : report.Groups()) group->Prepare();
    ForEach(&TRepPrintable::Prepare);
  }
  ~TPreparedControls() {
    ForEach(&TRepPrintable::Unprepare);
    for (TRepGroup* group : report_.Groups()) group->Unprepare();
  }
  TPreparedControls(const TPreparedControls&) = delete;
  TPreparedControls& operator=(const TPreparedControls&) = delete;

 private:
  // Calls the given member function on every control of every band, in band order.
  void ForEach(void (TRepPrintable::*step)()) const {
    for (const auto& band : report_.Bands()) {
      for (const auto& control : band->Controls()) (control.get()->*step)();
    }
  }
  TRepReport& report_;
};

// Shows the report's lengths in native units for the run and restores its units afterwards.
class TNativeUnits {
 public:
  // Remembers the caller's units so the destructor restores them even when the run throws.
  explicit TNativeUnits(TRepReport& report) : report_(report), saved_(report.Units()) {
    report.SetUnits(TRepUnits::Native);
  }
  ~TNativeUnits() { report_.SetUnits(saved_); }
  TNativeUnits(const TNativeUnits&) = delete;
  TNativeUnits& operator=(const TNativeUnits&) = delete;

 private:
  TRepReport& report_;
  TRepUnits saved_;
};

}  // namespace

TRepGenerator::TRepGenerator(TRepReport& report, TRepPrinterTarget& target, bool finalPass)
    : report_(report), target_(target), finalPass_(finalPass) {}

void TRepGenerator::Run() {
  bool print = true;
  if (report_.BeforePrint) report_.BeforePrint(report_, print);
  // A veto returns before BeginDocument, so the target sees no events at all.
  if (!print) return;

  const TRepPage& page = report_.Page();
  TRepDocumentSetup setup;
  setup.title = report_.ReportTitle();
  setup.paperSize = page.PaperSize();
  setup.orientation = page.Orientation();
  setup.paperWidth = page.PaperWidth();
  setup.paperLength = page.PaperLength();
  setup.printerSettings = report_.PrinterSettings();
  setup.compression = report_.HasOption(Compression);

  try {
    TNativeUnits nativeUnits(report_);
    // Bands are as wide as a column of the page.
    for (const auto& band : report_.Bands()) band->Size().SetNativeWidth(ColumnWidth());
    target_.BeginDocument(setup);
    currentY_ = -1;
    pageCount_ = 0;
    // Starting at the last column makes the first NewColumn wrap to column 1 and open page 1
    // through NewPage.
    currentColumn_ = page.Columns();
    // The footer height is fixed for the whole run, so SpaceLeft and EndPage reserve the same
    // space.
    pageFooterSize_ = PageFooterSize();
    TRepEvEnvironment& functions = report_.Functions();
    functions.SetValue("PAGENUMBER", int32_t{0});
    functions.SetValue("COLUMNNUMBER", int32_t{0});
    functions.SetValue("REPORTTITLE", report_.ReportTitle());
    {
      // The inner scope releases all controls and groups before EndDocument or AbortDocument, and
      // also when the controller throws.
      TPreparedControls prepared(report_);
      RunController();
      // Set before the last EndPage, so the final page gets its page footer only with
      // LastPageFooter.
      lastPage_ = true;
      if (!Cancelled() && HasPage()) EndPage();
    }
  } catch (...) {
    // Any exception aborts the document on the target and then reaches the caller.
    target_.AbortDocument();
    throw;
  }
  if (Cancelled()) {
    target_.AbortDocument();
  } else {
    target_.EndDocument();
  }
}

void TRepGenerator::RunController() {
  TRepController controller(*this, true);
  // The title and summary act as the controller's header and footer around the detail band, and
  // the registered expressions are copied as they stand at this point.
  controller.Header = report_.BandOfType(rbTitle);
  controller.Detail = report_.BandOfType(rbDetail);
  controller.Footer = report_.BandOfType(rbSummary);
  controller.DataSet = report_.DataSet();
  controller.Groups = report_.Groups();
  controller.Registered = report_.RegisteredExprs();
  controller.PrintIfEmpty = report_.PrintIfEmpty();
  if (report_.OnNeedData) controller.NeedData = [this](bool& moreData) { report_.OnNeedData(report_, moreData); };
  controller.Run();
}

double TRepGenerator::PageFooterSize() const {
  double size = 0;
  // Sums the enabled page footer and its chain of child bands: a footer 50 high with a child 20
  // high reserves 70.
  for (const TRepBand* band = report_.BandOfType(rbPageFooter); band != nullptr; band = band->ChildBand()) {
    if (band->Enabled()) size += band->Size().NativeHeight();
  }
  return size;
}

double TRepGenerator::ColumnWidth() const {
  const TRepPage& page = report_.Page();
  const int columns = page.Columns();
  const double usable = page.PaperWidth() - page.NativeLeftMargin() - page.NativeRightMargin() -
                        page.NativeColumnSpace() * (columns - 1);
  // Paper 700 wide with margins of 100 each gives 500 for one column; two columns with a space of
  // 20 give trunc(480 / 2) = 240.
  return std::trunc(usable / columns);
}

double TRepGenerator::PageBottom() const { return report_.Page().PaperLength() - report_.Page().NativeBottomMargin(); }

// Negative once the current position passes the top of the page footer area.
double TRepGenerator::SpaceLeft() const { return PageBottom() - pageFooterSize_ - currentY_; }

void TRepGenerator::ProcessEvents() const {
  // Events are processed only when a Qt application object exists, so runs without one do not
  // touch an event loop.
  if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
}

void TRepGenerator::OpenFirstPage() {
  if (!HasPage()) NewColumn();
}

void TRepGenerator::NewColumn() {
  const TRepPage& page = report_.Page();
  // Past the last column, layout goes back to column 1 at the left margin on a new page.
  if (currentColumn_ >= page.Columns()) {
    currentColumn_ = 1;
    currentX_ = static_cast<int>(std::lround(page.NativeLeftMargin()));
    NewPage();
  } else {
    const TRepBand* detail = report_.BandOfType(rbDetail);
    const double width = detail != nullptr ? detail->Size().NativeWidth() : ColumnWidth();
    // Moves right by one column space plus the detail band's width, and back up to the column top
    // saved by NewPage.
    currentX_ += static_cast<int>(std::lround(page.NativeColumnSpace() + width));
    currentY_ = columnTop_;
    ++currentColumn_;
  }
  report_.Functions().SetValue("COLUMNNUMBER", int32_t{currentColumn_});
  bandsInColumn_ = 0;
  // The column header, and each open group that asks for it, is reprinted in every column except
  // the first column of page 1.
  if (currentColumn_ != 1 || pageCount_ != 1) {
    PrintBand(report_.BandOfType(rbColumnHeader));
    for (TRepGroup* group : report_.Groups()) {
      if (group->IsOpen() && group->ReprintOnNewPage()) PrintBand(group);
    }
  }
  // Zeroed again after the headers, so the column's count starts after them.
  bandsInColumn_ = 0;
}

void TRepGenerator::NewPage() {
  if (HasPage()) EndPage();
  ++pageCount_;
  report_.Functions().SetValue("PAGENUMBER", int32_t{pageCount_});
  // In a preparation pass only page 1 is begun on the target; later pages are counted but not
  // started.
  if (finalPass_ || pageCount_ == 1) target_.NewPage();
  currentY_ = static_cast<int>(std::lround(report_.Page().NativeTopMargin()));
  // OnStartPage already sees the new PAGENUMBER.
  if (report_.OnStartPage) report_.OnStartPage(report_);
  // Page 1 gets the page header only with the FirstPageHeader option.
  if (pageCount_ > 1 || report_.HasOption(FirstPageHeader)) PrintBand(report_.BandOfType(rbPageHeader));
  columnTop_ = currentY_;
  const TRepBand* title = report_.BandOfType(rbTitle);
  if (pageCount_ == 1 && title != nullptr && title->Enabled()) {
    // On page 1 later columns start below the title: a header 60 high at top margin 100 and a
    // title of 219.6 give columnTop_ = 160 + 220 = 380.
    columnTop_ += static_cast<int>(std::lround(title->Size().NativeHeight()));
  }
}

void TRepGenerator::EndPage() {
  const TRepPage& page = report_.Page();
  // The footer prints at a fixed place: paper 2970 long, a bottom margin of 100 and a footer of 50
  // put it at 2820.
  currentY_ = static_cast<int>(std::lround(PageBottom() - pageFooterSize_));
  currentX_ = static_cast<int>(std::lround(page.NativeLeftMargin()));
  if (!lastPage_ || report_.HasOption(LastPageFooter)) PrintBand(report_.BandOfType(rbPageFooter), true);
  // Only the final pass draws the report frame, around the area inside the margins.
  if (finalPass_) {
    report_.Frame().Draw(target_, {page.NativeLeftMargin(), page.NativeTopMargin(),
                                   page.PaperWidth() - page.NativeLeftMargin() - page.NativeRightMargin(),
                                   PageBottom() - page.NativeTopMargin()});
  }
  if (report_.OnEndPage) report_.OnEndPage(report_);
}

}  // namespace rep
