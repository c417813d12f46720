// The printer object a report run draws through. With destination metafile every page is
// recorded as a picture at the screen's resolution and kept in a page list, which the preview
// shows, prints, saves and loads; with destination printer every page goes straight onto the
// printer's pages, within the print range.
//
// Native units (0.1 mm) become device pixels as x = round((x - left waste) * x factor),
// y = round((y - top waste) * y factor) and sizes = round(size * factor), the factors being the
// device's pixels per inch / 254. The wastes (the printer's unprintable left and top edges) are 0
// for the metafile.
//
// Status: ready -> BeginDocument -> busy (NewPage, ...) -> EndDocument -> finished. A loaded page
// file is finished too.
#pragma once

#include <QPainter>
#include <QSizeF>
#include <memory>
#include <optional>
#include <stdexcept>

#include "platform/print/page_list.h"
#include "platform/print/preview_document.h"
#include "report/printer_target.h"

class QPrinter;

namespace rep {

enum TRepPrinterDestination { qrdMetafile, qrdPrinter };
enum TRepPrinterStatus { mpReady, mpBusy, mpFinished };

class ERepPrinterError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TRepPrinter : public TRepPrinterTarget, public print::TPreviewDocument {
 public:
  TRepPrinter();
  ~TRepPrinter() override;
  TRepPrinter(const TRepPrinter&) = delete;
  TRepPrinter& operator=(const TRepPrinter&) = delete;

  TRepPrinterDestination Destination() const { return destination_; }
  void SetDestination(TRepPrinterDestination destination) { destination_ = destination; }
  TRepPrinterStatus Status() const { return status_; }
  // Copies, print range, paper source and printer index; a run takes them from its report.
  TRepPrinterSettings& Settings() { return settings_; }
  void SetTitle(std::string title) { title_ = std::move(title); }
  // The paper as the pages lie, in 0.1 mm, and its size and orientation.
  double PaperWidth() const { return paperWidth_; }
  double PaperLength() const { return paperLength_; }
  TRepPaperSize PaperSize() const { return paperSize_; }
  TRepOrientation Orientation() const { return orientation_; }
  double XFactor() const { return xFactor_; }
  double YFactor() const { return yFactor_; }
  double LeftWaste() const { return leftWaste_; }
  double TopWaste() const { return topWaste_; }
  // Pages begun in this document.
  int PageNumber() const { return pageNumber_; }

  // The printer used for destination printer and for printing recorded pages: the one given to
  // SetPrinterDevice, else the installed printer at the settings' index; null without printers.
  QPrinter* PrinterDevice();
  // Uses `printer` (owned by the caller) instead of an installed printer.
  void SetPrinterDevice(QPrinter* printer) { printer_ = printer; }

  void Cancel() { cancelled_ = true; }

  // --- What a report run draws through
  void BeginDocument(const TRepDocumentSetup& setup) override;
  void NewPage() override;
  void EndDocument() override;
  void AbortDocument() override;
  bool Cancelled() const override { return cancelled_; }
  void Progress(int percent) override;
  double PixelsPerInchX() const override { return xFactor_ * 254; }
  double PixelsPerInchY() const override { return yFactor_ * 254; }
  void FillRect(const TRepRect& rect, const QColor& color) override;
  void TextOut(double x, double y, const QFont& font, const QColor& color, const std::string& text) override;
  void FrameStrip(const TRepRect& rect, TRepSide side, int pixels, const QColor& color) override;
  void DrawShape(TRepShapeType shape, const TRepRect& rect, const QPen& pen, const QBrush& brush) override;

  // --- What the preview shows and does
  std::string Title() const override { return title_; }
  bool Finished() const override { return status_ == mpFinished; }
  int PageCount() const override { return pages_->PageCount(); }
  std::optional<print::TPagePicture> Page(int number) const override;
  QSize PaperPixels() const override;
  void PrinterSetup(QWidget* parent) override;
  void SavePdf(const std::string& fileName) override;
  // Prints the recorded pages within the print range, once the document is finished.
  void Print() override;
  void Save(const std::string& fileName) override;
  // Loads a page file; the paper is the standard size matching the first page, else custom.
  void Load(const std::string& fileName) override;
  // A preview gone while the pages are still being produced cancels the run.
  void PreviewClosed() override;

 private:
  void UseScreenFactors();
  int XPos(double x) const;
  int YPos(double y) const;
  int XSize(double width) const;
  int YSize(double height) const;
  QRectF DeviceRect(const TRepRect& rect) const;
  print::TPagePicture& CurrentPage();
  void FinishPage();
  void PrintDevicePage(const print::TPagePicture& picture);
  QSizeF PortraitPaper() const;
  void PagesChanged() const;

  TRepPrinterDestination destination_ = qrdMetafile;
  TRepPrinterStatus status_ = mpReady;
  TRepPrinterSettings settings_;
  std::string title_;
  TRepPaperSize paperSize_ = TRepPaperSize::A4;
  TRepOrientation orientation_ = poPortrait;
  double paperWidth_ = 0;
  double paperLength_ = 0;
  double xFactor_ = 0;
  double yFactor_ = 0;
  double leftWaste_ = 0;
  double topWaste_ = 0;
  int pageNumber_ = 0;
  bool cancelled_ = false;

  std::unique_ptr<print::TPageList> pages_;
  std::optional<print::TPagePicture> page_;  // the page being drawn
  std::unique_ptr<QPrinter> installedPrinter_;
  QPrinter* printer_ = nullptr;
  QPainter devicePainter_;  // active while the device document is open
};

}  // namespace rep
