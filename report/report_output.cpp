/*
 * Drives the two output paths. Preview records pages into the printer for the standard preview
 * window and then waits for that window to close. Print copies the report's printer settings into
 * the printer and prints directly, with an optional progress dialog. During CreateReport, both
 * paths let only their own window take user input.
 */
#include "report/report_output.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>

#include "platform/print/preview.h"
#include "report/printer.h"
#include "report/report.h"
#include "report/user_input_guard.h"

namespace rep {
namespace {

// Deletes the window, if it still exists, when the scope ends.
class TWindowOwner {
 public:
  explicit TWindowOwner(QWidget* window) : window_(window) {}
  // The QPointer becomes null if the window was already deleted, and deleting null does nothing.
  ~TWindowOwner() { delete window_.data(); }
  TWindowOwner(const TWindowOwner&) = delete;
  TWindowOwner& operator=(const TWindowOwner&) = delete;
  QWidget* Window() const { return window_.data(); }

 private:
  QPointer<QWidget> window_;
};

void WaitUntilClosed(QWidget* window) {
  QEventLoop loop;
  // The wait ends when the window is destroyed or when the application is about to quit.
  QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

void Preview(TRepReport& report) {
  TRepPrinter printer;
  Preview(report, printer);
}

void Preview(TRepReport& report, TRepPrinter& printer) {
  // When OnPreview is set, the printer is not used at all.
  if (report.OnPreview) {
    report.OnPreview(report);
    return;
  }
  printer.SetDestination(qrdMetafile);
  printer.SetTitle(report.ReportTitle());
  auto* preview = new print::TRepStandardPreview(printer);
  TWindowOwner owner(preview);
  preview->showMaximized();
  {
    // The guard's scope ends before the wait, so other windows take input again as soon as the run
    // ends.
    TUserInputGuard inputToThePreviewOnly(preview);
    report.CreateReport(printer);
  }
  // On a cancelled or declined run there is no wait, and the owner deletes the window.
  if (printer.Status() != mpFinished) return;
  if (owner.Window() != nullptr) WaitUntilClosed(owner.Window());
  if (report.AfterPreview) report.AfterPreview(report);
}

void Print(TRepReport& report) {
  TRepPrinter printer;
  Print(report, printer);
}

void Print(TRepReport& report, TRepPrinter& printer) {
  // The settings are copied even when no device is present.
  printer.Settings() = report.PrinterSettings();
  if (printer.PrinterDevice() == nullptr) return;
  printer.SetDestination(qrdPrinter);
  std::unique_ptr<QProgressDialog> progress;
  if (report.ShowProgress()) {
    progress = std::make_unique<QProgressDialog>(QString(), "Cancel", 0, 100);
    progress->setWindowTitle("Printing progress");
    // With auto reset and auto close off, reaching 100 neither resets nor hides the dialog.
    progress->setAutoReset(false);
    progress->setAutoClose(false);
    // Cancel marks the printer as cancelled, and the run stops at its next record.
    QObject::connect(progress.get(), &QProgressDialog::canceled, [&printer] { printer.Cancel(); });
    printer.OnProgress = [bar = progress.get()](int percent) { bar->setValue(percent); };
    progress->show();
  }
  // This object is declared after the dialog, so it is destroyed first, and the callback is
  // detached before the dialog it writes to is deleted.
  struct TDetach {
    TRepPrinter& printer;
    ~TDetach() { printer.OnProgress = nullptr; }
  } detach{printer};
  TUserInputGuard inputToTheProgressOnly(progress.get());
  report.CreateReport(printer);
}

}  // namespace rep
