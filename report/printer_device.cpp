/*
 * Picks the operating system's printer for a job and puts the job's paper size, orientation, copy
 * count, duplex and paper source on it. A job's output bin is translated to the printer's paper
 * source through a fixed table.
 */
#include "report/printer_device.h"

#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <array>

namespace rep {
namespace {

QPrinter::PaperSource PaperSource(TRepOutputBin bin) {
  // Indexed by TRepOutputBin; the first bin is the upper one and the last the cassette.
  static constexpr std::array<QPrinter::PaperSource, 14> kSources{
      QPrinter::Upper,     QPrinter::Upper,       QPrinter::Lower,  QPrinter::Middle,      QPrinter::Manual,
      QPrinter::Envelope,  QPrinter::EnvelopeManual, QPrinter::Auto, QPrinter::Tractor,    QPrinter::SmallFormat,
      QPrinter::LargeFormat, QPrinter::LargeCapacity, QPrinter::Cassette, QPrinter::Cassette,
  };
  const auto index = static_cast<std::size_t>(bin);
  // A bin outside the table falls back to automatic selection.
  return index < kSources.size() ? kSources[index] : QPrinter::Auto;
}

}  // namespace

std::unique_ptr<QPrinter> MakeInstalledPrinter(int printerIndex) {
  const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
  if (printers.isEmpty()) return nullptr;
  // The default printer is used unless the index names an installed one; if the default is
  // unknown, the first installed printer is chosen.
  QPrinterInfo chosen = QPrinterInfo::defaultPrinter();
  if (printerIndex >= 0 && printerIndex < printers.size()) chosen = printers[printerIndex];
  if (chosen.isNull()) chosen = printers.front();
  return std::make_unique<QPrinter>(chosen, QPrinter::HighResolution);
}

void ApplyPrinterSettings(QPrinter& printer, QSizeF portraitPaper, TRepOrientation orientation,
                          const TRepPrinterSettings& settings) {
  if (!portraitPaper.isEmpty()) {
    // Native units divided by 10 give millimetres, and fuzzy matching lets a near-standard size
    // count as that size; an empty size leaves the printer's paper unchanged.
    printer.setPageSize(QPageSize(portraitPaper / 10, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch));
  }
  printer.setPageOrientation(orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  // A copy count below 1 still prints once.
  printer.setCopyCount(std::max(1, settings.Copies()));
  printer.setDuplex(settings.Duplex() ? QPrinter::DuplexAuto : QPrinter::DuplexNone);
  printer.setPaperSource(PaperSource(settings.OutputBin()));
}

}  // namespace rep
