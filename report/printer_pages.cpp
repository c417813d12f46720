// The printer object's recorded pages: showing, printing, saving and loading them.
#include <QFileInfo>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <cmath>
#include <stdexcept>

#include "platform/print/print_pages.h"
#include "report/printer.h"
#include "report/printer_device.h"

namespace rep {
namespace {

// Paper sizes are compared in steps of 4 mm, which absorbs the rounding of a page's pixels.
int Coarse(double native) { return static_cast<int>(std::lround(native / 40)); }

}  // namespace

std::optional<print::TPagePicture> TRepPrinter::Page(int number) const {
  // Page numbers are 1-based, and a number outside the list gives nothing rather than throwing.
  if (number < 1 || number > PageCount()) return std::nullopt;
  return print::TPagePicture::FromBytes(pages_->Page(number));
}

QSize TRepPrinter::PaperPixels() const {
  // A4 at about 0.378 screen pixels per unit gives 2100 × 0.378 ≈ 794 pixels wide.
  return {static_cast<int>(std::lround(paperWidth_ * xFactor_)), static_cast<int>(std::lround(paperLength_ * yFactor_))};
}

void TRepPrinter::PrinterSetup(QWidget* parent) {
  QPrinter* printer = PrinterDevice();
  // The setup dialog opens only for a finished document, with the page range bounded by the
  // recorded page count.
  if (printer == nullptr || !Finished()) return;
  ApplyPrinterSettings(*printer, PortraitPaper(), orientation_, settings_);
  QPrintDialog dialog(printer, parent);
  dialog.setMinMax(1, PageCount());
  // A stored range is shown in the dialog, with an open end (0) filled in as page 1 or the last
  // page.
  if (settings_.FirstPage() > 0 || settings_.LastPage() > 0) {
    dialog.setPrintRange(QAbstractPrintDialog::PageRange);
    dialog.setFromTo(std::max(1, settings_.FirstPage()), settings_.LastPage() > 0 ? settings_.LastPage() : PageCount());
  }
  if (dialog.exec() != QDialog::Accepted) return;
  // Choosing all pages in the dialog stores 0 for both ends, which means no limit.
  if (dialog.printRange() == QAbstractPrintDialog::PageRange) {
    settings_.SetFirstPage(dialog.fromPage());
    settings_.SetLastPage(dialog.toPage());
  } else {
    settings_.SetFirstPage(0);
    settings_.SetLastPage(0);
  }
  settings_.SetCopies(printer->copyCount());
  // The orientation chosen in the dialog is taken back, so later printing and PortraitPaper use
  // it.
  orientation_ = printer->pageLayout().orientation() == QPageLayout::Landscape ? poLandscape : poPortrait;
}

void TRepPrinter::Print() {
  QPrinter* printer = Finished() ? PrinterDevice() : nullptr;
  if (printer == nullptr) return;
  ApplyPrinterSettings(*printer, PortraitPaper(), orientation_, settings_);
  printer->setDocName(QString::fromStdString(title_));
  // The flag is cleared so that a cancel from an earlier job does not stop this one; Cancel during
  // printing stops it.
  cancelled_ = false;
  print::PrintPages(*printer, *pages_, {settings_.FirstPage(), settings_.LastPage()}, [this] { return cancelled_; });
}

void TRepPrinter::Save(const std::string& fileName) { pages_->SaveToFile(fileName); }

void TRepPrinter::SavePdf(const std::string& fileName) {
  if (!Finished()) return;
  QPdfWriter writer(QString::fromStdString(fileName));
  writer.setTitle(QString::fromStdString(title_));
  // The pages lie as recorded: their paper, in millimetres, with nothing unprintable.
  writer.setPageSize(QPageSize(QSizeF(paperWidth_ / 10, paperLength_ / 10), QPageSize::Millimeter));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  print::PrintPages(writer, *pages_, {}, nullptr);
  // Failure to write is noticed only by the file being absent afterwards.
  if (!QFileInfo(QString::fromStdString(fileName)).exists())
    throw std::runtime_error("Cannot write the PDF file " + fileName);
}

void TRepPrinter::Load(const std::string& fileName) {
  // Loading during a run is refused; a loaded file is shown as a finished metafile at screen
  // resolution.
  if (status_ == mpBusy) throw ERepPrinterError("RepPrinter not ready");
  pages_->LoadFromFile(fileName);
  destination_ = qrdMetafile;
  UseScreenFactors();
  paperSize_ = TRepPaperSize::Custom;
  orientation_ = poPortrait;
  if (const std::optional<print::TPagePicture> first = Page(1)) {
    const QSizeF native = first->NativeSize();
    paperWidth_ = native.width();
    paperLength_ = native.height();
    // The first standard size matching either way round wins; a page recorded at 2970 × 2100 has
    // coarse values 74 and 53, which match A4 landscape.
    for (int code = 0; code <= static_cast<int>(TRepPaperSize::Custom); ++code) {
      const auto size = static_cast<TRepPaperSize>(code);
      const std::optional<TRepPaperDimensions> standard = StandardPaperDimensions(size);
      if (!standard) continue;
      const bool portrait = Coarse(standard->width) == Coarse(native.width()) && Coarse(standard->length) == Coarse(native.height());
      const bool landscape = Coarse(standard->length) == Coarse(native.width()) && Coarse(standard->width) == Coarse(native.height());
      if (portrait || landscape) {
        paperSize_ = size;
        orientation_ = portrait ? poPortrait : poLandscape;
        break;
      }
    }
  }
  status_ = mpFinished;
  PagesChanged();
}

void TRepPrinter::PreviewClosed() {
  if (status_ == mpBusy) Cancel();
}

}  // namespace rep
