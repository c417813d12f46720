// The printer object's document and drawing side: what a report run calls.
#include "report/printer.h"

#include <QCoreApplication>
#include <QPrinter>
#include <cmath>

#include "report/printer_device.h"
#include "report/text_metrics.h"

namespace rep {

TRepPrinter::TRepPrinter() : pages_(std::make_unique<print::TPageList>()) { UseScreenFactors(); }

// A device document still open at destruction is closed so the painter does not outlive its use of
// the printer.
TRepPrinter::~TRepPrinter() {
  if (devicePainter_.isActive()) devicePainter_.end();
}

void TRepPrinter::UseScreenFactors() {
  // Native units are 0.1 mm, 254 to the inch; at 96 screen pixels per inch the factor is about
  // 0.378 pixels per unit.
  xFactor_ = yFactor_ = ScreenPixelsPerInch() / 254;
  leftWaste_ = topWaste_ = 0;
}

QPrinter* TRepPrinter::PrinterDevice() {
  if (printer_ == nullptr) {
    // Created only on first use; with no printer installed this stays null and the next call tries
    // again.
    installedPrinter_ = MakeInstalledPrinter(settings_.PrinterIndex());
    printer_ = installedPrinter_.get();
  }
  return printer_;
}

QSizeF TRepPrinter::PortraitPaper() const {
  // The stored paper lies as the pages do, so landscape swaps it back to its portrait dimensions
  // for the printer.
  return orientation_ == poLandscape ? QSizeF(paperLength_, paperWidth_) : QSizeF(paperWidth_, paperLength_);
}

void TRepPrinter::BeginDocument(const TRepDocumentSetup& setup) {
  // Only a ready printer starts a document; a finished one must be aborted first to become ready
  // again.
  if (status_ != mpReady) throw ERepPrinterError("RepPrinter not ready");
  title_ = setup.title;
  paperSize_ = setup.paperSize;
  orientation_ = setup.orientation;
  paperWidth_ = setup.paperWidth;
  paperLength_ = setup.paperLength;
  settings_ = setup.printerSettings;
  cancelled_ = false;
  pageNumber_ = 0;
  if (destination_ == qrdPrinter) {
    QPrinter* printer = PrinterDevice();
    if (printer == nullptr) throw ERepPrinterError("No printer installed");
    ApplyPrinterSettings(*printer, PortraitPaper(), orientation_, settings_);
    printer->setDocName(QString::fromStdString(title_));
    const QPointF printable = printer->pageLayout().paintRect(QPageLayout::Millimeter).topLeft();
    // The unprintable edge comes in millimetres and becomes native units, so that XPos and YPos
    // measure from the printable corner.
    leftWaste_ = printable.x() * 10;
    topWaste_ = printable.y() * 10;
    // At 600 printer dpi the factor is 600 / 254, about 2.362 pixels per native unit.
    xFactor_ = printer->logicalDpiX() / 254.0;
    yFactor_ = printer->logicalDpiY() / 254.0;
  } else {
    // A fresh page list replaces any earlier pages, and metafile pages use the screen's
    // resolution.
    pages_ = std::make_unique<print::TPageList>(setup.compression);
    UseScreenFactors();
  }
  status_ = mpBusy;
  PagesChanged();
}

void TRepPrinter::NewPage() {
  if (status_ != mpBusy) throw ERepPrinterError("Illegal call to NewPage");
  // The previous page is handed on before the next begins; pageNumber_ counts pages begun, so it
  // is 1 while drawing the first.
  FinishPage();
  ++pageNumber_;
  QSize size;
  if (destination_ == qrdPrinter) {
    size = QSize(PrinterDevice()->width(), PrinterDevice()->height());
  } else {
    size = PaperPixels();
  }
  page_.emplace(size, PixelsPerInchX(), PixelsPerInchY());
}

void TRepPrinter::FinishPage() {
  if (!page_) return;
  // page_ is emptied before the page is printed, so a throw from the device leaves no half-open
  // page behind.
  const print::TPagePicture picture = std::move(*page_);
  page_.reset();
  if (destination_ == qrdPrinter) {
    PrintDevicePage(picture);
  } else {
    pages_->AddPage(picture.ToBytes());
    PagesChanged();
  }
}

void TRepPrinter::PrintDevicePage(const print::TPagePicture& picture) {
  const int first = settings_.FirstPage();
  const int last = settings_.LastPage();
  // A range bound of 0 leaves that end open; with 3 to 5, pages 2 and 6 are drawn but never reach
  // the printer.
  if ((first > 0 && pageNumber_ < first) || (last > 0 && pageNumber_ > last)) return;
  QPrinter& printer = *PrinterDevice();
  // The first page printed opens the device document and later ones start a new sheet, so skipped
  // pages leave no blank sheets.
  if (devicePainter_.isActive()) {
    printer.newPage();
  } else if (!devicePainter_.begin(&printer)) {
    throw ERepPrinterError("The printer cannot start the document");
  }
  // The picture was recorded at the printer's own pixels: played one to one.
  picture.Play(devicePainter_, QRectF(QPointF(0, 0), QSizeF(picture.Size())));
}

void TRepPrinter::EndDocument() {
  // Does nothing unless a document is in progress, so a second call is harmless.
  if (status_ != mpBusy) return;
  FinishPage();
  if (devicePainter_.isActive()) devicePainter_.end();
  if (destination_ == qrdMetafile) pages_->Finish();
  status_ = mpFinished;
  PagesChanged();
  QCoreApplication::processEvents();
}

void TRepPrinter::AbortDocument() {
  // The page being drawn is dropped without being printed or recorded.
  page_.reset();
  if (devicePainter_.isActive()) {
    PrinterDevice()->abort();
    devicePainter_.end();
  }
  // Recorded pages are discarded and the printer returns to ready, so BeginDocument can run again.
  if (destination_ == qrdMetafile) pages_ = std::make_unique<print::TPageList>();
  status_ = mpReady;
  PagesChanged();
}

void TRepPrinter::Progress(int percent) {
  if (OnProgress) OnProgress(percent);
}

void TRepPrinter::PagesChanged() const {
  if (OnPagesChanged) OnPagesChanged();
}

// --- Conversions

int TRepPrinter::XPos(double x) const { return static_cast<int>(std::lround((x - leftWaste_) * xFactor_)); }
// Native 300 with a top waste of 50 and factor 2.362 gives round(250 × 2.362) = 591; sizes take no
// waste.
int TRepPrinter::YPos(double y) const { return static_cast<int>(std::lround((y - topWaste_) * yFactor_)); }
int TRepPrinter::XSize(double width) const { return static_cast<int>(std::lround(width * xFactor_)); }
int TRepPrinter::YSize(double height) const { return static_cast<int>(std::lround(height * yFactor_)); }

QRectF TRepPrinter::DeviceRect(const TRepRect& rect) const {
  return {static_cast<double>(XPos(rect.left)), static_cast<double>(YPos(rect.top)),
          static_cast<double>(XSize(rect.width)), static_cast<double>(YSize(rect.height))};
}

// --- Drawing

print::TPagePicture& TRepPrinter::CurrentPage() {
  // Drawing is only valid between NewPage and the next NewPage, EndDocument or AbortDocument.
  if (!page_) throw std::logic_error("drawing outside a page");
  return *page_;
}

void TRepPrinter::FillRect(const TRepRect& rect, const QColor& color) { CurrentPage().FillRect(DeviceRect(rect), color); }

void TRepPrinter::TextOut(double x, double y, const QFont& font, const QColor& color, const std::string& text) {
  CurrentPage().DrawText(QPointF(XPos(x), YPos(y)), font, color, QString::fromStdString(text));
}

void TRepPrinter::FrameStrip(const TRepRect& rect, TRepSide side, int pixels, const QColor& color) {
  // The strip lies inside the converted box along one edge, `pixels` device pixels thick.
  const QRectF box = DeviceRect(rect);
  QRectF strip = box;
  switch (side) {
    case TRepSide::Top:
      strip.setHeight(pixels);
      break;
    case TRepSide::Bottom:
      strip.setTop(box.bottom() - pixels);
      break;
    case TRepSide::Left:
      strip.setWidth(pixels);
      break;
    case TRepSide::Right:
      strip.setLeft(box.right() - pixels);
      break;
  }
  CurrentPage().FillRect(strip, color);
}

void TRepPrinter::DrawShape(TRepShapeType shape, const TRepRect& rect, const QPen& pen, const QBrush& brush) {
  print::TPagePicture& page = CurrentPage();
  const QRectF box = DeviceRect(rect);
  // A pen's width is in screen pixels, so that a printed line is as thick as the previewed one.
  const print::TPicturePen stroke{pen.color(), pen.widthF() * PixelsPerInchX() / ScreenPixelsPerInch(), pen.style()};
  const print::TPictureBrush fill{brush.color(), brush.style()};
  // Single lines run through the box's middle, so a line control is centred in its rectangle.
  const double middleX = box.left() + box.width() / 2;
  const double middleY = box.top() + box.height() / 2;
  switch (shape) {
    case qrsRectangle:
      page.DrawRectangle(box, stroke, fill);
      break;
    case qrsCircle:
      page.DrawEllipse(box, stroke, fill);
      break;
    case qrsVertLine:
      page.DrawLine({middleX, box.top()}, {middleX, box.bottom()}, stroke);
      break;
    case qrsHorLine:
      page.DrawLine({box.left(), middleY}, {box.right(), middleY}, stroke);
      break;
    case qrsTopAndBottom:
      page.DrawLine(box.topLeft(), box.topRight(), stroke);
      page.DrawLine(box.bottomLeft(), box.bottomRight(), stroke);
      break;
    case qrsRightAndLeft:
      page.DrawLine(box.topLeft(), box.bottomLeft(), stroke);
      page.DrawLine(box.topRight(), box.bottomRight(), stroke);
      break;
  }
}

}  // namespace rep
