// The operating system's printers as a report job uses them: finding the installed printer and
// putting a job's paper, orientation, copies, duplex and paper source on it.
#pragma once

#include <QSizeF>
#include <memory>

#include "report/paper.h"
#include "report/printer_settings.h"

class QPrinter;

namespace rep {

// The installed printer at `printerIndex` (-1 or an index out of range: the default printer);
// null when no printer is installed.
std::unique_ptr<QPrinter> MakeInstalledPrinter(int printerIndex);

// `portraitPaper` in 0.1 mm, as the paper lies in portrait.
void ApplyPrinterSettings(QPrinter& printer, QSizeF portraitPaper, TRepOrientation orientation,
                          const TRepPrinterSettings& settings);

}  // namespace rep
