#include "platform/ui/error_display.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>

#include "platform/db/errors.h"

namespace ui {
namespace {

void ShowMessageBox(const std::string& message) {
  QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationDisplayName(),
                        QString::fromStdString(message));
}

TErrorSink& Sink() {
  static TErrorSink sink = ShowMessageBox;
  return sink;
}

}  // namespace

TErrorSink SetErrorSink(TErrorSink sink) {
  TErrorSink previous = std::move(Sink());
  Sink() = sink ? std::move(sink) : TErrorSink(ShowMessageBox);
  return previous;
}

void ShowError(const std::string& message) { Sink()(message); }

void HandleCurrentException() noexcept {
  try {
    try {
      throw;
    } catch (const db::EAbort&) {
    } catch (const std::exception& e) {
      ShowError(e.what());
    } catch (...) {
      ShowError("Onbekende fout");
    }
  } catch (...) {
    // Showing the failure failed as well (no memory for the box): nothing is left to tell it with.
  }
}

}  // namespace ui
